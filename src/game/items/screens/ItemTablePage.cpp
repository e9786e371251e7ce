/*
 * Lists the items that serve one need and keeps the page in step with the work they are for. The
 * document's parameters decide which items appear, which work is sped up and whether a click uses
 * an item or just chooses it. onLoad looks up the building, makes the list and fills it; after
 * that a timer and data listeners run showStatus. That method leaves the page once the work is
 * over, rebuilds the rows when the offer of a free speed-up or of help changes, and refreshes the
 * time left, the balance and the bulk buttons.
 */
#include "base/Sort.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/data/User.h"
#include "framework/engine/Localizator.h"
#include "framework/scene/navigation/UINavScene.h"
#include "framework/ui/documents/Documents.h"
#include "game/alliance/AllianceResearch.h"
#include "game/alliance/AllianceUtils.h"
#include "game/app/GameUtils.h"
#include "game/app/PlayerContext.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/crafting/SyncedCrafting.h"
#include "game/items/EmpireInventory.h"
#include "game/items/catalogue/costs/ItemShop.h"
#include "game/items/catalogue/definition/ItemOrder.h"
#include "game/items/catalogue/display/ChestOpening.h"
#include "game/items/catalogue/use/FavorTableViewPopupVariant.h"
#include "game/items/cells/DonateAllUseAllUtils.h"
#include "game/items/cells/ItemCellHelper.h"
#include "game/items/currency/Currency.h"
#include "game/items/currency/LegacyCurrency.h"
#include "game/items/screens/ItemCellList.h"
#include "game/items/screens/ItemScreens.h"
#include "game/items/store/ItemStoreLists.h"
#include "game/military/marches/Army.h"
#include "game/military/troops/TroopOrders.h"
#include "game/research/EmpireResearch.h"
#include "game/world/tiles/EmpireTileExpansion.h"
#include "platform/app/ServerTime.h"

#include <algorithm>
#include <utility>

namespace veldrane {

namespace {

/// The items that meet one need, such as speeding up a timer. Its parameters go along with each use. With `on_pick`,
/// the player only chooses an item, which that function gets.
class ItemTablePage final : public DocumentController {
    void onLoad() override {
        if (param("speedup_type"_k) == "Building")
            _building = City::current()->getBuildingAtSlot(param("speedup_target"_k).integer());
        _list = make<ItemCellList>(
            find("store_table"),
            ItemCellList::Behaviour{
                .use = [this](ItemCellRecord& cell) { use(cell); },
                .get = [this](ItemCellRecord& cell) { ItemCellHelper::BuyAndUseItem(cell, document()); },
                .useLabel = picksOnly() ? "btn_select" : "btn_use",
                .getLabel = "btn_buy_and_use",
                .sliderMax = [this](const ItemCellRecord& cell) { return sliderMax(cell); }});
        publish("getTopTitle",
                [this] { return localize(param("title"_k) ? param("title"_k) : "inventory_page_short_name"); });
        publish("scrollToElement", [this](std::string id) { ItemCellHelper::ScrollToElement(id, *_list); });
        publish("getActiveResearch", [this] { return Value{{"research_id", param("speedup_target"_k)}}; });
        onClick("use_all_big_btn", [this] { DonateAllUseAllUtils::useAll(document(), "use_all_big_btn"); });

        setVisible("vip_header", lists(FavorItem::kTypeVipPoints) || lists(FavorItem::kTypeVipSubscription));
        FavorTableViewPopupVariant::UpdateVipTimer(document());
        // The rows come before the timer and the listeners, because showStatus compares the
        // present offers with the flags that showRows records.
        showRows();
        every(1, [this] { showStatus(); });
        listenTo<EmpireInventory>([this] { showStatus(); });
        listenTo<User>([this] { showStatus(); });
        listenTo<SyncedBuilding>([this] { showStatus(); });
    }

    // The parameter holds either one type as text or a list of types; a single text becomes a list
    // of one, so that callers can loop over both alike.
    std::vector<std::string> types() const {
        const Value type = param("favor_type"_k);
        return type.isText() ? std::vector{type.text()} : Fields(data()).texts("favor_type"_k);
    }

    bool lists(std::string_view type) const { return std::ranges::count(types(), type) > 0; }
    bool isSpeedup() const { return param("speedup_type"_k).truthy(); }
    bool splits() const { return param("store"_k).view().starts_with("speedup_split"); }
    // When this is true, cells are not marked for purchase, get no slider and carry the select
    // label, and the end of the work alone does not close the page. A building that is no longer
    // in progress still does.
    bool picksOnly() const { return splits() || param("on_pick"_k); }

    // For a building this counts down: an end at 1000 gives 60 at time 940 and 0 from 1000 on. A
    // building without an end also gives 0. Other work uses the figure that the opener passed,
    // which does not change while the page is open.
    double timeLeft() const {
        return _building ? std::max(0.0, _building->ends().value_or(0) - serverTime())
                         : param("filter_data"_k).number();
    }

    /// When the work being sped up ends, where the page speeds up work whose end is known.
    std::optional<double> workEnds() const {
        if (_building)
            return _building->ends();
        // An army key takes precedence over the speed-up type, here and in workTiers; the two
        // methods must agree on which work the page is about.
        if (const Value armyKey = param("army_key"_k)) {
            const Ref<Army> army = Army::Get(armyKey.text());
            return army ? std::optional(army->dest_time()) : std::nullopt;
        }
        const Value type = param("speedup_type"_k);
        const Ref<City> city = City::current();
        const int target = param("speedup_target"_k).integer();
        if (type == "Training") {
            const Ref<SyncedTraining> order =
                city ? SyncedTraining::Get(city->id(), target, param("speedup_target_2"_k).integer()) : nullptr;
            return order ? order->ends() : std::nullopt;
        }
        if (type == "Healing") {
            const Ref<SyncedHealing> order = city ? SyncedHealing::Get(city->id()) : nullptr;
            return order ? order->ends() : std::nullopt;
        }
        if (type == "Crafting") {
            const Ref<SyncedCrafting> job = city ? SyncedCrafting::Get(city->id()) : nullptr;
            // A job can exist without crafting anything, so its end counts only while it is
            // crafting.
            return job && job->isCrafting() ? job->ends() : std::nullopt;
        }
        if (type == "Research") {
            const Ref<EmpireResearch> research = EmpireResearch::Get(target);
            return research ? research->ends() : std::nullopt;
        }
        if (type == "AllianceResearchV2") {
            const Ref<AllianceResearch> research = AllianceResearch::GetForAlliance(target);
            return research ? research->ends() : std::nullopt;
        }
        if (type == "TileExpansion") {
            const Ref<EmpireTileExpansion> expansion = EmpireTileExpansion::Get(target);
            return expansion && expansion->inProgress() ? expansion->ends() : std::nullopt;
        }
        if (type == "EmpireTileExpansionRepairing") {
            for (const Ref<EmpireTileExpansionRepairing>& repair : EmpireTileExpansionRepairing::GetAll())
                if (repair->speedupTarget() == target)
                    return repair->ends();
        }
        // No value means that no end is known. showStatus takes this as the end of the work only
        // if it has seen the work under way before.
        return std::nullopt;
    }

    ItemList listedItems() const {
        ItemList items;
        // Items given by the opener are shown as they are, in their order: the shop request, the
        // tier filter, the stock filter and the sorting below are all passed over.
        if (const Value given = param("items_override"_k)) {
            for (const Value& item : given.items())
                items.push_back(item.as<FavorItem>().get());
            return items;
        }
        // One request serves all types; the loop changes just its favor_type, so the other
        // settings from the parameters hold for each type.
        ItemShop::ShopRequest request = ItemShop::ShopRequest::FromValue(data());
        for (const std::string& type : types()) {
            request.favor_type = type;
            // A chest asked for both by its display type and by its type is offered once.
            for (const FavorItem* item : ItemShop::GetItemsToShop(request))
                if (std::ranges::find(items, item) == items.end())
                    items.push_back(item);
        }
        // A missing tier list leaves the items alone, but an empty one still filters. The two must
        // not be confused, or speed-ups that do not fit the work would be listed.
        if (const std::optional<std::vector<std::string>> tiers = workTiers())
            items = ItemOrder::filterByItemSpeedupTiers(std::move(items), *tiers);
        if (param("hide_purchaseables"_k))
            std::erase_if(items, [](const FavorItem* item) { return item->getCount() <= 0; });
        // What the player has comes first, since it costs nothing.
        sortBy(items, [](const FavorItem* item) { return item->getCount() <= 0; });
        // The sort key is false for owned items, and false sorts before true: counts of 0 and 3
        // come out as 3, then 0.
        return items;
    }

    /// The tiers of speed-ups that the work being sped up takes: only speed-ups of these tiers apply to it, and to work
    /// of no tier only the speed-ups of none. None where the page speeds nothing up.
    std::optional<std::vector<std::string>> workTiers() const {
        if (const Value armyKey = param("army_key"_k)) {
            const Ref<Army> army = Army::Get(armyKey.text());
            return army ? army->getItemSpeedupTiers() : std::vector<std::string>();
        }
        const Value type = param("speedup_type"_k);
        if (!type)
            return std::nullopt;
        const Ref<City> city = City::current();
        const int target = param("speedup_target"_k).integer();
        if (type == "Building")
            return _building ? _building->getItemSpeedupTiers() : std::vector<std::string>();
        if (type == "Training") {
            const Ref<SyncedTraining> order =
                city ? SyncedTraining::Get(city->id(), target, param("speedup_target_2"_k).integer()) : nullptr;
            return order ? order->getItemSpeedupTiers() : std::vector<std::string>();
        }
        if (type == "Healing") {
            const Ref<SyncedHealing> order = city ? SyncedHealing::Get(city->id()) : nullptr;
            return order ? order->getItemSpeedupTiers() : std::vector<std::string>();
        }
        if (type == "Research") {
            const Ref<EmpireResearch> research = EmpireResearch::Get(target);
            return research ? research->getItemSpeedupTiers() : std::vector<std::string>();
        }
        if (type == "AllianceResearchV2") {
            const Ref<AllianceResearch> research = AllianceResearch::GetForAlliance(target);
            return research ? research->getItemSpeedupTiers() : std::vector<std::string>();
        }
        if (type == "TileExpansion") {
            const Ref<EmpireTileExpansion> expansion = EmpireTileExpansion::Get(target);
            return expansion ? expansion->getItemSpeedupTiers() : std::vector<std::string>();
        }
        if (type == "EmpireTileExpansionRepairing") {
            // A repair without tiers of its own gives an empty list rather than no list, so that
            // the filter in listedItems still applies.
            for (const Ref<EmpireTileExpansionRepairing>& repair : EmpireTileExpansionRepairing::GetAll())
                if (repair->speedupTarget() == target)
                    return repair->getItemSpeedupTiers().value_or(std::vector<std::string>());
        }
        // Speed-up work that no branch above returned for ends up here, crafting among it, and
        // takes the speed-ups of no tier.
        return std::vector<std::string>();
    }

    Ref<ItemCellRecord> itemCell(const FavorItem& item) const {
        const auto cell = make<ItemCellRecord>(&item);
        cell->purchase_only = item.isPurchasable() && !picksOnly();
        // The record's function has four parameters and the popup variant's has three, so this
        // wrapper drops the third. Its timeLeft is the argument of the call, not this page's
        // method.
        cell->slider_info = {.get_number_of_items_useable =
                                 [](int id, double timeLeft, std::optional<double>, bool isFreeSpeedup) {
                                     return FavorTableViewPopupVariant::GetNumberOfItemsUseable(id, timeLeft,
                                                                                                isFreeSpeedup);
                                 },
                             .is_request_use_x_flow = isSpeedup() || item.type() == FavorItem::kTypeVipPoints ||
                                                      item.type() == FavorItem::kTypeHeroEnergy};
        if (item.category() == FavorItem::kCategoryResources)
            ItemStoreLists::ResourceItemPostProcess(*cell);
        return cell;
    }

    // Makes a row for an action instead of an item, so no item is set on the record and its texts
    // come from the uid: "help" reads its name from "favor_popup_help_title". Code that handles
    // such a row must not reach for its item.
    static Ref<ItemCellRecord> actionCell(std::string_view uid, std::string_view image) {
        const auto cell = make<ItemCellRecord>();
        cell->set("uid"_k, uid);
        cell->set("image"_k, image);
        cell->set("name"_k, formatText("favor_popup_%s_title", uid));
        cell->set("description"_k, formatText("favor_popup_%s_description", uid));
        cell->set("label"_k, formatText("favor_popup_%s_button", uid));
        return cell;
    }

    void showRows() {
        Value rows = Value::list();
        // The tip parameter wins over s_description; with neither, the list has no header row.
        if (const Value tip = param("tip"_k) ? param("tip"_k) : param("s_description"_k))
            rows.push({{"template_id", ItemStoreLists::kHeaderTemplate}, {"tip", tip}});
        _offersFreeSpeedup = _building && _building->hasFreeUpgrade();
        if (_offersFreeSpeedup) {
            const auto cell = actionCell(ItemCellRecord::kFreeSpeedupAction, "icon_speedup.svg");
            cell->action_type = ItemCellRecord::kFreeSpeedupAction;
            cell->city_building = _building;
            rows.push(cell);
        }
        // Help gives way to a free speed-up, so the list has at most one of the two action rows.
        // Both flags record what the rows offer, for showStatus to compare.
        _offersHelp = !_offersFreeSpeedup && offersHelp();
        if (_offersHelp) {
            const auto cell = actionCell("help", "icon_banner.svg");
            cell->help_type = param("can_help"_k)["type"_k].integer();
            rows.push(cell);
        }

        const ItemList items = listedItems();
        for (const FavorItem* item : items)
            rows.push(itemCell(*item));
        // Only the items count here, so the empty row can stand below a free speed-up or help row.
        if (items.empty())
            rows.push({{"template_id", ItemStoreLists::kEmptyTemplate}, {"tip", param("no_item_desc"_k)}});
        _list->show(rows);
    }

    void showStatus() {
        // This test comes first and also holds for pages that only pick an item.
        if (_building && !_building->isInProgress())
            return leave();
        // Once the work that the page speeds up is over, by a speed-up or by its own time, there is nothing left to use
        // an item on: the page goes, where it would stand with its last time left and its use buttons.
        const std::optional<double> ends = workEnds();
        // The work must have been seen running before its end closes the page, so a page opened
        // for work with no known end stays. With an end at 1000, a check at 999 notes the work and
        // one at 1000 leaves.
        if (ends && *ends > serverTime())
            _workSeen = true;
        else if (_workSeen && !picksOnly())
            return leave();
        // Rows are rebuilt only when an offer differs from what they show, not at each tick. Help
        // is not compared while a free speed-up is offered: showRows then keeps _offersHelp false,
        // and available help would cause a rebuild every second.
        if ((_building && _building->hasFreeUpgrade() != _offersFreeSpeedup) ||
            (!_offersFreeSpeedup && offersHelp() != _offersHelp))
            showRows();

        // The amount of this resource is shown only when no end of work is known.
        const IDisplayable* resource = Currency::GetByFavorItemType(param("favor_type"_k).view());
        // A speed-up says how long the work has left, whatever the work is.
        if (ends)
            setLocalizedText("need", "item_time_left",
                             {{"time", NumberFormatter::formatTimer(std::max(0.0, *ends - serverTime()))}});
        else if (resource)
            setMarkup("need", priceMarkup(resource->uid(), resource->getCount()));
        setMarkup("balance", priceMarkup(LegacyCurrency::FAVOR, static_cast<double>(User::current()->favor())));
        DonateAllUseAllUtils::updateDonateUseAllButtons(document(), true, picksOnly());
    }

    /// Later, so that the page is not taken away in the middle of its own load or of an answer.
    void leave() {
        // The exchange returns the old value, so the first call goes on and later ones stop here.
        // The timer and the listeners may all ask to leave before the page has gone, and it must
        // be closed once.
        if (std::exchange(_leaving, true))
            return;
        after(0, [this] { ItemCellHelper::ClosePage(&document()); });
    }

    /// The alliance's help is offered until it is asked for this timer. A player outside an alliance is offered it
    /// too, and told to find one.
    bool offersHelp() {
        const Value help = param("can_help"_k);
        if (!help["can_help"_k])
            return false;
        if (!PlayerContext::hasAlliance())
            return true;
        const int type = help["type"_k].integer();
        // With no target there is no timer to ask about, so help is not offered.
        const Value target = ItemCellHelper::GetHelpTarget(type, document());
        return target && AllianceUtils::canAllianceHelpTimer(type, target.integer());
    }

    double sliderMax(const ItemCellRecord& cell) const {
        // A result of 0 hides the slider. Otherwise the time left goes into the count of items
        // that can be used.
        if (picksOnly() || !ChestOpening::needToShowSliderForItem(cell.def->id(), isSpeedup()))
            return 0;
        return ItemCellHelper::GetNumberOfItemsUseable(cell, timeLeft());
    }

    void use(ItemCellRecord& cell) {
        // The order of these cases matters. Action rows come first, since they carry no item and
        // later cases read cell.def. The split stores come before on_pick, and picking comes
        // before the slider and the plain use, so that a page for choosing does not spend the
        // item.
        if (cell.city_building)
            ItemCellHelper::OnFreeSpeedup(cell, document());
        else if (cell.help_type)
            ItemCellHelper::OnHelp(cell, document());
        else if (param("store"_k) == ItemCellHelper::kSplitSelectStore)
            ItemCellHelper::ShowSpeedupSplitOptions(cell.def->id());
        else if (param("store"_k) == ItemCellHelper::kSplitConfirmStore)
            ItemCellHelper::ConfirmSpeedupSplit(cell.def->id(), document());
        else if (const Value onPick = param("on_pick"_k))
            pick(onPick, *cell.def);
        else if (cell.slider_max)
            ItemCellHelper::UseXFromSliderValue(cell, document());
        else
            ItemCellHelper::CheckUseItem(cell, document());
    }

    static void pick(const Value& onPick, const FavorItem& item) {
        // The page goes first, so that a document opened by the function is not the one popped.
        // The caller holds the function in a local value, so it does not depend on the page's
        // parameters.
        popDocument();
        onPick(&item);
    }

    Ref<ItemCellList> _list;
    // Set for building speed-ups only. Other work is looked up afresh whenever its end or its
    // tiers are needed.
    Ref<SyncedBuilding> _building;
    // This and the next flag tell what the rows on screen offer, as showRows last built them.
    bool _offersFreeSpeedup = false;
    bool _offersHelp = false;
    /// Whether the work that the page speeds up has been seen under way.
    bool _workSeen = false;
    bool _leaving = false;
};

} // namespace

void ItemScreens::RegisterItemTable() {
    // Both documents share this controller; what sets them apart is their markup and the
    // parameters they are opened with.
    Documents::Register<ItemTablePage>("favor_tableview_popup.rml");
    Documents::Register<ItemTablePage>("resource_selection_page.rml");
}

} // namespace veldrane
