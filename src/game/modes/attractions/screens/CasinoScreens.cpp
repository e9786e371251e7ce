#include "game/modes/attractions/screens/CasinoScreens.h"

#include "base/Numbers.h"
#include "framework/data/StaticData.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/views/MVCView.h"
#include "framework/ui/views/View.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/screens/NetFeedback.h"
#include "framework/ui/widgets/timers/CountDownTimer.h"
#include "game/buildings/pages/BuildingPage.h"
#include "game/buildings/screens/BuildingDocuments.h"
#include "game/items/currency/Currency.h"
#include "game/modes/attractions/CasSpinLayout.h"
#include "game/modes/attractions/CasVariant.h"
#include "game/modes/attractions/CasinoGame.h"
#include "game/modes/attractions/CasinoHotKey.h"
#include "game/modes/attractions/CasinoRootVariant.h"
#include "game/modes/attractions/EmpireCas.h"
#include "platform/rml/Document.h"

// The casino's root screen with one cell for each offered layout, the spin screen of one layout, its rewards and the
// HUD's free-spin shortcut.

namespace veldrane {
namespace {

/// The text key of a prize's name, or its uid when no sheet knows it.
std::string prizeName(std::string_view uid) {
    const StaticData* prize = StaticData::FetchByUID(uid);
    return prize && !prize->getName().empty() ? prize->getName() : std::string(uid);
}

std::string prizeImage(std::string_view uid) {
    const StaticData* prize = StaticData::FetchByUID(uid);
    return prize && !prize->getImage().empty() ? prize->getImage() : std::string(CasVariant::prize_box_default);
}

Markup prizeCell(std::string_view id, const Fields& prize) {
    return markup("<div id='{}' class='casino_prize'><img class='casino_prize_icon' src='{}'/>"
                  "<val class='casino_prize_amount'>{}</val></div>",
                  id, prizeImage(prize.text("uid"_k)), comma_format(prize.number("amount"_k)));
}

Markup costMarkup(const CountMap& cost) {
    Markup shown;
    for (const auto& [uid, amount] : cost) {
        const IDisplayable* currency = Currency::GetByUID(uid);
        shown += markup("<img class='inline_icon' src='{}'/><val>{}</val>",
                        currency ? currency->getImage() : std::string("cas_cur_01.png"), comma_format(amount));
    }
    return shown;
}

/// The casino building's page: the building's own head, then one cell for each layout that the server offers.
class CasinoRootPage final : public GeneralBuildingPage {
    void setUp() override {
        GeneralBuildingPage::setUp();
        publish("EnterCasinoLayout", [](int layoutId, int eventId, int eventType) {
            pushDocument(CasinoScreens::kSpin,
                         {{"layout_id", layoutId}, {"event_id", eventId}, {"event_type", eventType}});
        });
        publish("LockEnterCasinoLayout", [] {
            Popup::LoadModal("error_popup.rml",
                             {{"title", "casino_locked_title"}, {"description", "casino_locked_notice"}});
        });
        publish("ShowRewards",
                [](int layoutId) { Popup::LoadModal(CasinoScreens::kRewards, {{"layout_id", layoutId}}); });
        onClick("casino_retry_btn", [this] { requestLayouts(); });
        requestLayouts();
    }

    void requestLayouts() {
        show("casino_loading");
        hide("casino_failed");
        hide("casino_hint");
        EmpireCas::RequestValidLayouts(guard([this](const Value& offered) { showLayouts(offered); }),
                                       guard([this](const NetError& error) { showFailure(error); }));
    }

    /// The page says why the boards did not come and offers another try; the way back leaves as always.
    void showFailure(const NetError& error) {
        hide("casino_loading");
        const Value reason = NetFeedback::Describe(error).toValue();
        const bool unexplained = reason.isAbsent() || (reason.isText() && reason.text().empty());
        setLocalizedText("casino_failed_reason", unexplained ? Value("error_request_failed") : reason);
        show("casino_failed");
    }

    /// Each offered layout: `layout_id`, and `event_id` and `event_type` for an event's layout.
    void showLayouts(const Value& offered) {
        hide("casino_loading");
        hide("casino_failed");
        removeChildren("casino_layouts");
        int shown = 0;
        for (const Value& entry : offered["layouts"_k].items()) {
            const CasSpinLayout* layout = CasSpinLayout::Get(entry["layout_id"_k].integer());
            const CasinoGame* game = layout ? CasinoGame::GetByLayout(*layout) : nullptr;
            if (!game || !game->meetStrongholdLevelRequirement(layout))
                continue;
            const int eventId = entry["event_id"_k].integer();
            const int eventType = entry["event_type"_k].integer();
            append("casino_layouts", CasinoRootVariant::GetLayoutRml(*layout, *game, eventId, eventType));
            startCountdown(layout->id(), EmpireCas::GetEventRemainingTime(eventId, eventType));
            ++shown;
        }
        setVisible("casino_empty", shown == 0);
        // A board's cell has no button of its own: its picture is the way in.
        setVisible("casino_hint", shown > 0);
    }

    void startCountdown(int layoutId, double remaining) {
        const Ref<rml::Element> timer = find(CasinoRootVariant::TimerId(layoutId));
        if (timer && remaining > 0)
            make<CountDownTimer>(timer, remaining, CountDownTimer::Callback(),
                                 CasinoRootVariant::TIMER_STRING_FORMAT());
    }
};

/// The board of one layout. The server decides each spin; the board only runs its lights until the answer names the
/// cell.
class CasinoSpinPage final : public DocumentController {
    static constexpr double kStep = 0.08;
    static constexpr double kLeastSpin = 1.2;

    void onLoad() override {
        _layout = CasSpinLayout::Get(param("layout_id"_k).integer());
        if (!_layout) {
            close();
            return;
        }
        publish("getTopTitle", [] { return "casino_spin_title"; });
        if (const CasinoGame* game = CasinoGame::GetByLayout(*_layout))
            setLocalizedText("casino_title", game->display_name());
        const std::vector<Fields> prizes = _layout->prizes();
        for (std::size_t index = 0; index < prizes.size(); ++index)
            append("casino_board", prizeCell(cellId(index), prizes[index]));
        _cells = prizes.size();
        onClick("casino_spin_btn", [this] { spin(); });
        onClick("casino_hr_btn", [this] { switchHighRoller(); });
        listenTo<EmpireCas>([this] { refreshPrice(); });
        onClose([this] { endSpin(); });
        refreshPrice();
        announceEventBoard(param("event_type"_k).integer(), param("event_id"_k).integer());
    }

    /// An event's board is introduced the first time the player opens it during that event.
    static void announceEventBoard(int eventType, int eventId) {
        if (EmpireCas::WasPopupDisplayedFor(eventType, eventId))
            return;
        EmpireCas::SetPopupDisplayedFor(eventType, eventId);
        CommonPopups::Ok({.title = "casino_event_board_title", .description = "casino_event_board_desc"});
    }

    /// The high-roller mode is the server's to switch; the record it sends back brings the price and the button along.
    void switchHighRoller() {
        if (_spinning || !EmpireCas::HasHighRoller())
            return;
        netRequest({.controller = "cas",
                    .action = "set_high_roller",
                    .params = {{"active", EmpireCas::HighRollerActive() ? 0 : 1}},
                    ._noqueue = true});
    }

    static std::string cellId(std::size_t index) { return "casino_prize_" + std::to_string(index + 1); }

    void refreshPrice() {
        const bool highRoller = EmpireCas::HighRollerActive();
        setVisible("casino_hr_btn", EmpireCas::HasHighRoller());
        setLocalizedText("casino_hr_btn", highRoller ? "casino_high_roller_on" : "casino_high_roller_off");
        setClass("casino_board", "casino_high_roller", highRoller);
        const bool free = EmpireCas::HasFreePlay();
        setVisible("casino_free", free);
        setVisible("casino_cost", !free);
        setMarkup("casino_cost", costMarkup(EmpireCas::GetCost(_layout->id()).value_or(CountMap())));
    }

    void spin() {
        if (_spinning || _cells == 0)
            return;
        _spinning = true;
        _answer.reset();
        _started = 0;
        hide("casino_result");
        setEnabled("casino_spin_btn", false);
        EmpireCas::StartSpinning();
        _lights = every(kStep, [this] { stepLights(); });
        netRequest({.controller = "cas",
                    .action = "spin",
                    .params = {{"layout_id", _layout->id()}},
                    .callback = [this](const Value& data) { _answer = data; },
                    ._onError = [this](const NetError&) { endSpin(); },
                    ._noqueue = true});
    }

    void stepLights() {
        _started += kStep;
        setClass(cellId(_lit), "casino_lit", false);
        _lit = (_lit + 1) % _cells;
        setClass(cellId(_lit), "casino_lit", true);
        if (!_answer || _started < kLeastSpin)
            return;
        const int won = (*_answer)["prize_index"_k].integer();
        // An answer that names no cell of the board would keep the lights, and whatever waits for the spin, going.
        if (won < 1 || static_cast<std::size_t>(won) > _cells) {
            _answer.reset();
            endSpin();
            return;
        }
        if (static_cast<std::size_t>(won) == _lit + 1)
            land();
    }

    /// The lights stand on the server's cell; by now the answer's records have been taken, so the price is current.
    void land() {
        const Value answer = *std::exchange(_answer, std::nullopt);
        endSpin();
        setClass(cellId(_lit), "casino_lit", true);
        const std::string uid = answer["uid"_k].text();
        setMarkup("casino_result", markup("<span>casino_you_won</span> <val>{}</val> <span>{}</span>",
                                          comma_format(answer["amount"_k].number()), prizeName(uid)));
        setVisible("casino_result", CasVariant::display_last_won_prize);
    }

    void endSpin() {
        if (_lights)
            _lights->cancel();
        _lights = {};
        if (!_spinning)
            return;
        _spinning = false;
        EmpireCas::StopSpinning();
        setEnabled("casino_spin_btn", true);
        refreshPrice();
    }

    const CasSpinLayout* _layout = nullptr;
    std::size_t _cells = 0;
    std::size_t _lit = 0;
    bool _spinning = false;
    double _started = 0;
    std::optional<Value> _answer;
    Ref<ZRTimer> _lights;
};

/// What a layout's board holds.
class CasinoRewardsPopup final : public DocumentController {
    void onLoad() override {
        closeOnClick("close");
        const CasSpinLayout* layout = CasSpinLayout::Get(param("layout_id"_k).integer());
        if (!layout)
            return;
        for (const Fields& prize : layout->prizes())
            append("casino_rewards", markup("<div class='row casino_reward_row'><img class='icon' src='{}'/>"
                                            "<div class='grow'>{}</div><val>{}</val></div>",
                                            prizeImage(prize.text("uid"_k)), prizeName(prize.text("uid"_k)),
                                            comma_format(prize.number("amount"_k))));
    }
};

/// The HUD's free-spin shortcut: a tap opens the casino.
class CacFreeSpinGift final : public View {
public:
    static ViewDeclaration Elements() { return {{"cac_free_spin_btn"}}; }

private:
    void onBind() override {
        child("cac_free_spin_btn").onClick([] { BuildingDocuments::TryShow("building_u_casino"); });
    }
};

} // namespace

void CasinoScreens::Register() {
    Documents::Register<CasinoRootPage>(kRoot);
    Documents::Register<CasinoSpinPage>(kSpin);
    Documents::Register<CasinoRewardsPopup>(kRewards);
    MVCView::Register<CacFreeSpinGift>(CasinoHotKey::kView);
}

} // namespace veldrane
