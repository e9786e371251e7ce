/*
 * Runs the treasury building page, the deposit document it leads to and the popup that pays a
 * deposit with speed-ups. The page lists the deposits of one location and passes the clicked
 * deposit's id and the location on through the document's data. The deposit document reads them
 * back and loads them into BuildTreasuryShared, whose functions then handle the slider, the
 * buttons and the requests. Page and document both find the running investment through runningOf,
 * redraw when investment records change, and update their countdowns each second. The speed-up
 * popup hands its selection to a function supplied by its opener.
 */
#include "game/store/chests/screens/TreasuryScreens.h"

#include "base/Numbers.h"
#include "framework/core/format/TimeFormatter.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/Documents.h"
#include "game/app/GameUtils.h"
#include "game/buildings/pages/BuildingPage.h"
#include "game/city/City.h"
#include "game/city/production/CityInvestment.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/costs/ItemCosts.h"
#include "game/items/cells/ItemCellHelper.h"
#include "game/store/chests/CertificateDeposit.h"
#include "game/store/chests/treasury/BuildTreasuryShared.h"
#include "game/store/chests/treasury/TreasuryVariant.h"
#include "platform/app/ServerTime.h"
#include "platform/rml/Document.h"

namespace veldrane {

namespace {

/// The investment of that deposit. A treasury that runs one investment at a time answers with it for every deposit;
/// where the investment names the deposit that it was made in, only that deposit shows it.
Ref<Investment> runningOf(int location, int depositId) {
    const Ref<Investment> investment =
        CityInvestmentHelper::GetActiveInvestmentOnDepositId(City::current(), location, depositId);
    // If the lookup for deposit 5 answers with an investment made in deposit 3, the result is
    // null; if the investment names no deposit, it is returned for deposit 5 as for the others.
    const std::optional<double> madeIn = investment ? investment->depositId() : std::nullopt;
    return madeIn && *madeIn != depositId ? nullptr : investment;
}

/// The deposits of one treasury as cells, each with the state of its running investment.
class TreasuryPage final : public GeneralBuildingPage {
    void setUp() override {
        GeneralBuildingPage::setUp();
        // Chooses which treasury the page shows; the list, the running investments and the split
        // button all depend on it.
        _location = param("treasury_type"_k).integer(CertificateDeposit::kTreasury);
        publish("getTimerText", [] { return localize("treasury_vesting"); });
        publish("clickCell", [this](int depositId) { open(depositId); });
        publish("showUnlockPopup", [](int depositId) {
            const CertificateDeposit* deposit = CertificateDeposit::Get(depositId);
            TreasuryHelper::showUnlockPopup({{"title", localize("treasury_locked_title")},
                                             {"top_desc", localize(deposit ? deposit->getName() : "")},
                                             {"bottom_desc", localize("treasury_locked_message")}});
        });
        TreasuryVariant::BindOnclickEvents(&document());
        // The speed-up treasury also splits a large speed-up into smaller ones, by the options its level opens.
        const bool splits = _location == CertificateDeposit::kSpeedupTreasury && !splitOptionItems(level()).empty();
        setVisible("split_button", splits);
        onClick("split_button", [this] { showSplitOptions(level()); });
        listenTo<CityInvestment>([this] { fillCells(); });
        listenTo<CityInvestmentConcurrentTimer>([this] { fillCells(); });
        fillCells();
        every(1, [this] { tickTimers(); });
    }

    // Rebuilds the cells and _running together, so that the tick works on the deposits that are on
    // the page.
    void fillCells() {
        removeChildren("treasury_list");
        _running.clear();
        for (const CertificateDeposit* deposit : TreasuryVariant::getSortedDeposits(_location)) {
            const Ref<Investment> investment = runningOf(_location, deposit->id());
            append("treasury_list", TreasuryVariant::getCellRML(&document(), *deposit, investment));
            if (investment)
                _running.emplace_back(deposit->id(), investment);
        }
        // Shown only if the list element exists and got no cell.
        setVisible("no_deposits", find("treasury_list") && !find("treasury_list")->HasChildNodes());
        // Fills the new cells' timers at once; otherwise they would wait for the next one-second
        // tick.
        tickTimers();
    }

    void tickTimers() {
        for (const auto& [depositId, investment] : _running) {
            // Looked up on each tick and not kept, because fillCells replaces the cells. A deposit
            // whose cell or timer text is not there is skipped.
            const Ref<rml::Element> cell = find("cell_" + std::to_string(depositId));
            const Ref<rml::Element> text = cell ? cell->GetElementById("timerbar_text") : nullptr;
            if (!text)
                continue;
            const double left = investment->completion_ts() - serverTime();
            // Once the time is up, the cell goes to updateTimerBarUI on each tick, since no
            // countdown is left to write.
            if (left <= 0) {
                TreasuryVariant::updateTimerBarUI(text->GetFirstChild(), cell, cell->GetElementById("time_progress"));
                continue;
            }
            if (const Ref<rml::Element> line = text->GetFirstChild())
                line->SetInnerText(TimeFormatter::FormatTimerShort(left));
        }
    }

    void open(int depositId) {
        const CertificateDeposit* deposit = CertificateDeposit::Get(depositId);
        if (!deposit)
            return;
        // Starts from the page's present data, so its other parameters survive beside the two
        // added here.
        Value data = currentData();
        data.set("cd_id"_k, depositId);
        data.set("location"_k, _location);
        // Has to come before ShowDeposit, which receives just the document and whether an
        // investment is running, not the deposit's id.
        document().SetData(data);
        TreasuryVariant::ShowDeposit(&document(), bool(runningOf(_location, depositId)));
    }

    /// The item that each split option open at that level of the building makes, in the order of the levels.
    static std::vector<const FavorItem*> splitOptionItems(int buildingLevel) {
        std::vector<const FavorItem*> items;
        // Options add up over the levels: building level 3 collects those of levels 1, 2 and 3,
        // and level 0 gives an empty list. Options without a return item are left out, and an item
        // reached twice is listed twice.
        for (int level = 1; level <= buildingLevel; ++level) {
            for (const CertificateDeposit* option : CertificateDeposit::GetSpeedupSplitDataByBuildingLevel(level)) {
                if (const FavorItem* item = CertificateDeposit::GetFirstReturnFavorItem(*option))
                    items.push_back(item);
            }
        }
        return items;
    }

    static void showSplitOptions(int buildingLevel) {
        loadStorePopup({{"title", "favorpopup_speedup_convert_down"},
                        {"store", ItemCellHelper::kSplitSelectStore},
                        {"items_override", Value::listOf(splitOptionItems(buildingLevel))},
                        {"tip", localize("speedup_split_select_tip")}});
    }

    int _location = CertificateDeposit::kTreasury;
    // Deposit ids with their running investments, filled by fillCells and read by tickTimers.
    std::vector<std::pair<int, Ref<Investment>>> _running;
};

/// The new and the current deposit: the amount, its bounds and the requests.
class DepositDocument final : public DocumentController {
    void onLoad() override {
        const CertificateDeposit* deposit = CertificateDeposit::Get(param("cd_id"_k).integer());
        _location = param("location"_k).integer(CertificateDeposit::kTreasury);
        // An unknown deposit closes the document before any shared state is touched or any button
        // is bound.
        if (!deposit) {
            close();
            return;
        }
        const Ref<Investment> running = runningOf(_location, deposit->id());
        // The shared state is not held per document, so loading a deposit overwrites the one
        // before it. All of it must be set before the refresh at the end of onLoad draws from it.
        BuildTreasuryShared::InitDocument(&document());
        BuildTreasuryShared::SetCertificateDeposit(deposit);
        BuildTreasuryShared::SetDepositID(deposit->id());
        BuildTreasuryShared::SetDepositInProgress(bool(running));
        BuildTreasuryShared::SetLocation(_location);
        BuildTreasuryShared::SetAmountRequiredDeposit(deposit->getMinDeposit(City::current()));
        const CountMap deposited = running ? running->deposit_items() : CountMap{};
        // A running investment shows the amount that was put in; a new deposit, or one whose items
        // hold no cur_favor, starts at the minimum.
        BuildTreasuryShared::SetAmountToDeposit(deposited.contains("cur_favor") ? deposited.at("cur_favor")
                                                                                : BuildTreasuryShared::MinDeposit());
        setLocalizedText("deposit_name", deposit->getName());
        setLocalizedText("deposit_desc", deposit->description());

        on("slider", "change", [] { BuildTreasuryShared::SliderChanged(); });
        onClick("minus_btn", [] { BuildTreasuryShared::MinusClicked(); });
        onClick("plus_btn", [] { BuildTreasuryShared::PlusClicked(); });
        onClick("deposit_amount", [] { BuildTreasuryShared::InputChanged(); });
        onClick("get_btn", [] { BuildTreasuryShared::GetGoldClicked(); });
        onClick("deposit_button", [] { BuildTreasuryShared::DepositClicked(); });
        onClick("withdraw_button", [] { BuildTreasuryShared::WithdrawClicked(); });
        onClick("cancel_button", [] { BuildTreasuryShared::cancelClicked(); });
        closeOnClick("close");
        listenTo<CityInvestment>([this] { refresh(); });
        listenTo<CityInvestmentConcurrentTimer>([this] { refresh(); });
        refresh();
        every(1, [this] { showTimer(); });
    }

    void onUnload() override { BuildTreasuryShared::UnbindKeyboard(); }

    void refresh() {
        BuildTreasuryShared::RefreshUI();
        showTimer();
    }

    // Looks the investment up again each second, so the switch from cancelling to withdrawing
    // happens as the time runs out, without waiting for a record to change.
    void showTimer() {
        const CertificateDeposit* deposit = BuildTreasuryShared::GetCertificateDeposit();
        const Ref<Investment> running = deposit ? runningOf(_location, deposit->id()) : nullptr;
        setVisible("cert_timebar", bool(running));
        // While an investment runs, this and the next line are opposites: cancel until it has
        // finished, withdraw afterwards. Without one, both buttons are hidden.
        setVisible("withdraw_button", running && running->isFinished());
        setVisible("cancel_button", running && !running->isFinished());
        setClass("withdraw_button", "disabled_btn", !running || !running->isFinished());
        if (!running)
            return;
        const bool finished = running->isFinished();
        if (!finished)
            setText("cert_time", TimeFormatter::FormatTimerShort(running->completion_ts() - serverTime()));
        TreasuryCurrentDepositVariant::updateTimerStyle(&document(), finished);
    }

    int _location = CertificateDeposit::kTreasury;
};

/// Picks the speed-ups that a speed-up deposit takes; time that they do not cover is bought.
class SpeedupSelectionPopup final : public DocumentController {
    void onLoad() override {
        _required = param("required_time"_k).number();
        // The filter drops speed-ups the player has none of, so each row starts with at least
        // something to add.
        _entries = TreasuryUtils::GetSortedSpeedUps(
            {std::string(FavorItem::kTypeSpeedUp)},
            [](const Value& entry) { return entry["item_count"_k].number() > 0; }, param("total_award_time"_k));
        int row = 0;
        for (const Value& entry : _entries) {
            const std::string uid = entry["uid"_k].text();
            // The markup carries just the row number; names and counts are set afterwards through
            // the returned subtree.
            const Subtree line = append(
                "speedup_list",
                markup(
                    "<div class='speedup_row'><span id='speedup_name_{}'/><span id='speedup_owned_{}' class='muted'/>"
                    "<div id='speedup_add_{}' class='button compact'>+</div></div>",
                    row, row, row));
            line.setLocalizedText("speedup_name_" + std::to_string(row), entry["name"_k]);
            line.setText("speedup_owned_" + std::to_string(row), "x" + numberToText(entry["item_count"_k].number()));
            // uid and owned are captured by value because entry belongs to the loop. With 2 owned,
            // a third tap leaves the count at 2.
            line.onClick("speedup_add_" + std::to_string(row), [this, uid, owned = entry["item_count"_k].number()] {
                if (_chosen[uid] < owned)
                    ++_chosen[uid];
                show();
            });
            ++row;
        }
        setVisible("no_speedups", _entries.empty());
        onClick("clear_btn", [this] {
            _chosen.clear();
            show();
        });
        onClick("deposit_btn", [this] { deposit(); });
        onClick("close", [this] { close(); });
        // Closing without a deposit tells the opener so; after a deposit the request function has
        // that role and onClose is not called.
        onClose([this] {
            if (!_sent)
                callBack("onClose");
        });
        show();
    }

    // Sums value times count: two items of 300 and one of 3600 give 4200. A uid without a known
    // item adds nothing.
    double chosenTime() const {
        double total = 0;
        for (const auto& [uid, count] : _chosen) {
            if (const FavorItem* item = FavorItem::GetByUID(uid))
                total += item->value() * count;
        }
        return total;
    }

    double missingCost() const {
        // Clamped at 0: with 3600 required, choosing 3000 leaves 600 to buy, while choosing 4000
        // leaves nothing and earns nothing back.
        const double missing = std::max(0.0, _required - chosenTime());
        const CountMap costs = ItemCosts::GetSpeedupFavorCosts(missing).costs;
        return costs.contains("cur_favor") ? costs.at("cur_favor") : 0;
    }

    void show() {
        setText("required_time", TimeFormatter::LocalizeTimeFormat(_required));
        setText("chosen_time", TimeFormatter::LocalizeTimeFormat(chosenTime()));
        setText("missing_cost", numberToText(missingCost()));
    }

    void callBack(Key name) {
        if (const Value function = param(name); function.isFunction())
            function();
    }

    // Sends the chosen counts and the price of the uncovered time to the opener's function. With
    // nothing chosen, the map is empty and the price covers the whole required time.
    void deposit() {
        Value items = Value::map();
        for (const auto& [uid, count] : _chosen) {
            if (count > 0)
                items.set(uid, count);
        }
        // Must be set before close(), or the close handler would report the popup as abandoned.
        _sent = true;
        // The cost and the function are read while the popup is still open, so that nothing has to
        // be fetched from it after close().
        const double cost = missingCost();
        const Value request = param("request"_k);
        close();
        if (request.isFunction())
            request(items, cost);
    }

    double _required = 0;
    std::vector<Value> _entries;
    // Counts by uid, raised one tap at a time and never above what was owned when the popup
    // loaded.
    std::map<std::string, double> _chosen;
    bool _sent = false;
};

} // namespace

namespace TreasuryScreens {

// New and current deposits share one controller, which tells them apart by whether runningOf finds
// an investment and not by the document's name.
void Register() {
    Documents::Register<TreasuryPage>(kPage);
    Documents::Register<DepositDocument>(kNewDeposit);
    Documents::Register<DepositDocument>(kCurrentDeposit);
    Documents::Register<SpeedupSelectionPopup>(kSpeedupSelection);
}

} // namespace TreasuryScreens

} // namespace veldrane
