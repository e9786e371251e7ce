/*
 * Decides which popup a building slot gets and starts the unlocking or buying that follows.
 * ShowDocument is the way in: a locked slot leads to its reason, several unlock items to a popup
 * that lists them, and a single item to offerUnlock. There the stock decides whether confirming
 * unlocks the slot, goes to the store or first explains which item is missing. Callbacks carry
 * uids and slot numbers, not pointers, and look definitions up again when they run.
 */
#include "base/Log.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "framework/ui/widgets/Popup.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/BuildingSlot.h"
#include "game/buildings/model/ExtraBuildingSlot.h"
#include "game/buildings/popups/BuildingPopups.h"
#include "game/diagnostics/BIClientController.h"
#include "game/items/EmpireInventory.h"
#include "game/store/FavorView.h"
#include "game/store/PromotionController.h"

namespace veldrane {

namespace {

/// The store page of an unlock item, by the beginning of its uid.
constexpr std::pair<std::string_view, std::string_view> kStorePages[] = {
    {"pi_hephaestus_shovel", FavorView::PAGE_URBAN_PLOT},
    {"pi_hephaestus_sickle", FavorView::PAGE_RURAL_PLOT},
    {"pi_enchanters_blueprint", FavorView::PAGE_UNLOCK_ENCHANTERS_HALL},
    {"pi_officer_training_school_blueprint", FavorView::PAGE_UNLOCK_OFFICER_TRAIN},
};

std::string storePageOf(const std::string& itemUid) {
    for (const auto& [prefix, page] : kStorePages) {
        // Compares beginnings, so a uid with something added after the prefix gets the same page.
        // No prefix in the table begins another, so their order does not matter.
        if (itemUid.starts_with(prefix))
            return std::string(page);
    }
    return std::string(FavorView::PAGE_UNLOCK_BUILDING_BASE) + itemUid;
}

void buyItem(const std::string& itemUid) {
    if (GameFeatureProvince::isActive("StoreFrontSearchFeature"))
        PromotionController::ShowSalesByUid(itemUid, BIClientController::kReferrerNotEnoughItem);
    else
        PromotionController::showContextualSale(storePageOf(itemUid), BIClientController::kReferrerNotEnoughItem);
}

/// Popups hold the item by its uid, since the sheets may be read again while they are open.
void loadGetItem(const std::string& itemUid) {
    const StaticData* item = StaticData::FetchByUID(itemUid);
    if (!item)
        return log::warning("The item %s has gone from the sheets", itemUid);
    const Value values = {{"item_name", localize(item->getName())}};
    CommonPopups::Message({
        .title = "getitempopup_title",
        .description = {"getitempopup_desc_1", values},
        .description_2 = {"getitempopup_desc_2", values},
        .buttons = {{"getitempopup_goldstore_btn", "gold_btn", [itemUid] { buyItem(itemUid); }}},
    });
}

/// What the texts call the slot: the building that comes with it, or else its kind of plot.
std::string typeNameOf(const BuildingSlot& slot) {
    // value_or takes a finished fallback, so the plot's title is localized even if the building
    // has a name.
    return Building::GetLocalizedName(slot.auto_build_uid().value_or(""))
        .value_or(localize(slot.location() + "_title"));
}

std::string plotTitleOf(const BuildingSlot& slot) {
    return localize("unlock_plot", {{"type", typeNameOf(slot)}});
}

// May open nothing at all: if CanShowComingSoon refuses, callers that end here leave the player
// without a popup.
void showComingSoon() {
    if (BuildingSlot::CanShowComingSoon())
        CommonPopups::Message(
            {.title = "coming_soon", .description = "build_university_comingsoon", .buttons = {{"btn_ok"}}});
}

void showWhyLocked(const BuildingSlot& slot) {
    const CountMap requirements = slot.unlockable_requirements();
    // Names only the first requirement. An empty list and a uid that is no building both give null
    // and end in the coming-soon message.
    const Building* needed = requirements.empty() ? nullptr : Building::GetByUID(requirements.begin()->first);
    if (!needed)
        return showComingSoon();
    const Value values = {
        {"type", typeNameOf(slot)}, {"building", needed->localizedName()}, {"level", requirements.begin()->second}};
    CommonPopups::Message(
        {.title = plotTitleOf(slot), .description = {"plot_unlockable_requirements", values}, .buttons = {{"btn_ok"}}});
}

void addBanner(Value& params, const BuildingSlot& slot) {
    const StaticData* banner = StaticData::FindClass("BuildingSlotPopup")->GetByUID(slot.popup_ref_uid());
    if (!banner)
        return;
    // The image is handed over as found, while the bottom text is a key that must be localized
    // first and is set only if there is one.
    params.set("banner_image"_k, banner->nonEmptyText("banner_image"_k));
    if (const std::optional<std::string> text = banner->nonEmptyText("banner_bottom_text"_k))
        params.set("banner_bottom_text"_k, localize(*text));
}

// The request needs the item's id, so the uid is resolved at this moment. If the definition has
// gone, a warning is logged and nothing is sent.
void unlockWith(int slotId, const std::string& itemUid, double count) {
    if (const StaticData* item = StaticData::FetchByUID(itemUid))
        ExtraBuildingSlot::UnlockSlotWith(slotId, item->id(), count);
    else
        log::warning("The item %s has gone from the sheets", itemUid);
}

void offerUnlock(const BuildingSlot& slot, const StaticData& item, double count) {
    // Owning exactly the count is enough: with a count of 3, a stock of 2 means buying and a stock
    // of 3 means unlocking. The answer is captured below, so it stays as it was when the popup
    // opened, in step with the button's text.
    const bool mustBuy = EmpireInventory::CountItem(item.uid()) < count;
    const bool bringsBuilding = slot.auto_build_uid().has_value();
    // Copies everything it needs, because `slot` and `item` are references that the callback could
    // outlive.
    const auto confirm = [itemUid = item.uid(), mustBuy, bringsBuilding, count, slotId = slot.id()] {
        if (!mustBuy)
            unlockWith(slotId, itemUid, count);
        else if (bringsBuilding)
            buyItem(itemUid);
        else
            loadGetItem(itemUid);
    };

    const Value values = {{"type", typeNameOf(slot)}, {"count", count}, {"item_name", localize(item.getName())}};
    Value params = {
        {"item_id", item.id()},
        {"title", localize(bringsBuilding ? "unlock_building" : "unlock_plot", values)},
        {"description", localize(bringsBuilding ? "unlock_building_single_desc" : "unlock_plot_single_desc", values)},
        {"confirm_callback", Value::function(confirm)},
    };
    addBanner(params, slot);

    // Follows the branches of `confirm`: whatever must be bought reads "get_item", and otherwise
    // the text depends on whether a building comes with the plot.
    const char* accept = mustBuy ? "get_item" : bringsBuilding ? "unlock_building_plot" : "unlock_plot";
    const Ref<ViewModel> popup = PageView::LoadModal("single_item_popup", params);
    // The last argument is true in just the case where confirming goes straight to the store.
    popup->call("specialSetButtons", localize(accept, values), mustBuy && bringsBuilding);
    // Gives the accept button the same id as in the popup for several items, so that one lookup
    // finds either. The child is asked for only if the popup has its implementation.
    if (const Ref<rml::Element> button = popup->hasImpl() ? popup->child("accept").getImpl() : nullptr)
        button->SetId(BuildingPopups::kUnlockButton);
}

} // namespace

void BuildingSlot::ShowDocument(int slot_id) {
    const BuildingSlot* slot = Get(slot_id);
    if (!slot)
        return log::error("There is no building slot %s", slot_id);
    if (!slot->isUnlockable())
        return showWhyLocked(*slot);

    const CountMap items = ExtraBuildingSlot::GetNextUnlockReqs(slot_id).value_or(CountMap());
    // No answer and an empty list are treated alike. The test also makes items.begin() valid
    // further down.
    if (items.empty())
        return showComingSoon();
    if (items.size() > 1) {
        // The title is finished text and the description a key, which is how loadUnlockPlot reads
        // them.
        Popup::LoadModal(BuildingPopups::kUnlockPlot, {{"title", plotTitleOf(*slot)},
                                                       {"desc", "unlock_plot_desc_" + slot->location()},
                                                       {"slot_id", slot_id},
                                                       {"location", slot->location()},
                                                       {"requirements", Counts::toValue(items)}});
        return;
    }

    // These refer into the local `items`, which lives until the function returns; offerUnlock
    // copies the count for its callback.
    const auto& [uid, count] = *items.begin();
    if (const StaticData* item = FetchByUID(uid))
        offerUnlock(*slot, *item, count);
    else
        log::critical("Unlock requirements for slot %s, location %s, include the FavorItem %s which does not exist.",
                      slot_id, slot->location(), uid);
}

} // namespace veldrane
