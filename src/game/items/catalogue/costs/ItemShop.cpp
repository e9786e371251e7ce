/*
 * Finds the items that would meet a need and opens the place to get them. GetItemsToShop does the
 * choosing: fits drops what does not match the request, ItemOrder narrows the rest by value, and
 * sorting comes last. CanShopItems and PopupItemShop both rely on it, so they agree on whether
 * there is anything to offer. The number of items found then decides between an error, a popup for
 * one item and the table. The premium currency store and the gift store have entry points of their
 * own, which may put another popup first or refuse.
 */
#include "game/items/catalogue/costs/ItemShop.h"

#include "base/Sort.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/User.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/documents/UIDocument.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "framework/ui/widgets/Popup.h"
#include "game/app/GameUtils.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/hud/PopupController.h"
#include "game/items/catalogue/definition/ItemOrder.h"
#include "game/items/catalogue/definition/ItemTypes.h"
#include "game/military/heroes/Hero.h"
#include "game/store/SalesGotoDestination.h"

namespace veldrane::ItemShop {

namespace {

/// Random chests are also asked for by the finer display type that says what they hold, as the crafting stores do.
bool isOfType(const FavorItem& item, std::string_view type) {
    return item.type() == type || (item.type() == FavorItem::kTypeRandomChest && item.displayType() == type);
}

bool fits(const FavorItem& item, const ShopRequest& request) {
    if (!isOfType(item, request.favor_type) || (request.favor_sub_type && item.subType() != request.favor_sub_type))
        return false;
    // A buff is dropped by no_buffs and any other item by buffs_only, so a request with both set
    // finds nothing.
    if (item.isBuff() ? request.no_buffs : request.buffs_only)
        return false;
    // A request for the premium store also takes what the alliance store sells, but one for the
    // alliance store does not take premium items in return.
    const bool isSoldHere =
        item.isForStore(request.store) || (request.store == FavorItem::kFavorStore && item.isForAllianceStore());
    // Items that the player already owns fit wherever they are sold, even if they cannot be
    // bought.
    return item.getCount() > 0 || (isSoldHere && item.isPurchasable());
}

void showNoItems(std::string_view type) {
    const FavorItem* sample = FavorItem::getItem(type);
    // With no item of the type to borrow a name from, the message shows the type itself.
    const std::string name = sample ? sample->localizedName() : std::string(type);
    CommonPopups::Error({.title = "error_title", .description = {"favoritem_no_items", {{"type", name}}}});
}

Ref<rml::Document> openStore(const Value& params) {
    const Ref<rml::Document> store = SalesGotoDestination::OpenGoldStore(params);
    // The scrolling is asked of the opened document, so it is skipped when the store gave none.
    if (const Value sale = params["scroll_to_sale"_k]; sale && store)
        callScript(store, "scrollTo", sale);
    return store;
}

} // namespace

ShopRequest ShopRequest::FromValue(const Value& params) {
    return {.favor_type = params["favor_type"_k].text(),
            .favor_sub_type =
                params["match_sub_type"_k] ? std::optional(params["favor_sub_type"_k].text()) : std::nullopt,
            .buffs_only = params["buffs_only"_k].truthy(),
            .no_buffs = params["no_buffs"_k].truthy(),
            .store = params["store"_k].text(FavorItem::kFavorStore),
            .filter_data = params["filter_data"_k].optionalNumber(),
            .filter_nolessthan = params["filter_nolessthan"_k].optionalNumber(),
            .filter_upperbound = params["filter_upperbound"_k].optionalNumber(),
            .params = params};
}

Value ShopRequest::toValue() const {
    const auto whenSet = [](bool flag) { return flag ? Value(true) : Value(); };
    const Value own = {{"favor_type", favor_type},
                       {"match_sub_type", whenSet(favor_sub_type.has_value())},
                       {"favor_sub_type", favor_sub_type},
                       {"buffs_only", whenSet(buffs_only)},
                       {"no_buffs", whenSet(no_buffs)},
                       {"store", store},
                       {"filter_data", filter_data},
                       {"filter_nolessthan", filter_nolessthan},
                       {"filter_upperbound", filter_upperbound}};
    // The copy keeps the merge from changing the request's own parameters. When those are no
    // table, the fields go into a fresh map.
    const Value all = params.isTable() ? Value(params.table()->copy()) : Value::map();
    all.table()->merge(*own.table());
    return all;
}

ItemList GetItemsToShop(const ShopRequest& request) {
    ItemList items = FavorItem::GetAll();
    std::erase_if(items, [&](const FavorItem* item) { return !fits(*item, request); });
    items = ItemOrder::filterList(std::move(items), request.filter_data);
    items = ItemOrder::filterNoLessThan(std::move(items), request.filter_nolessthan);
    items = ItemOrder::filterUpperBound(std::move(items), request.filter_upperbound);
    if (ItemTypes::IsHeroPresetItemType(request.favor_type)) {
        // For these types only items that refer to the current custom hero definition stay.
        // Without such a definition the list ends up empty.
        const auto* kind = Hero::GetCustomDefinition();
        std::erase_if(items, [&](const FavorItem* item) { return !kind || item->refUid() != kind->uid(); });
    }
    // Sorting is stable, so items that compare equal keep the order they had.
    stableSort(items, ItemOrder::sortFunction(ItemOrder::isCategoryReversed(request.favor_type)));
    return items;
}

bool CanShopItems(const ShopRequest& request) {
    // Runs the full selection, sorting included, so it costs as much as GetItemsToShop itself.
    return !GetItemsToShop(request).empty();
}

void PopupItemShop(const ShopRequest& request) {
    const ItemList items = GetItemsToShop(request);
    if (items.empty())
        return showNoItems(request.favor_type);
    Value params = request.toValue();
    if (items.size() > 1) {
        loadStorePopup(params);
    } else {
        // A single match needs no table: its id joins the request's parameters and tells the popup
        // which item to show.
        params.set("item_id"_k, items.front()->id());
        PageView::LoadModal("single_item_popup", params);
    }
}

Ref<rml::Document> OpenGoldStore(Value params, std::optional<int> referrer) {
    // The referrer can only be set on a table, so anything else is replaced by an empty map.
    if (!params.isTable())
        params = Value::map();
    if (referrer)
        params.set("referrer"_k, *referrer);
    // On true the store is left to the callback, and the caller gets no document. The referrer has
    // to be set before this point, since the lambda copies the parameters as they are now.
    if (PopupController::showCoppa([params] { openStore(params); }, true))
        return {};
    return openStore(params);
}

void OpenGiftStore(const GiftRecipient& recipient) {
    const Ref<Empire> empire = Empire::current();
    // The first refusal wins: a gift to oneself, then gift mode being off, then a different home
    // province, which counts only while its feature is active.
    if (empire->user_id() == recipient.user_id) {
        CommonPopups::Error({.title = "error_title", .description = "cannot_gift_to_yourself"});
    } else if (!User::current()->hasGiftMode()) {
        Popup::LoadModal("gift_mode_popup.rml");
    } else if (GameFeatureProvince::isActive("DisallowNonHomeProvinceGift") &&
               empire->home_province_id() != recipient.home_province_id) {
        CommonPopups::Error({.title = "error_title", .description = "gift_mode_home_province_notice"});
    } else {
        pushDocument("gift_store.rml", {{"user_id", recipient.user_id},
                                        {"empire_id", recipient.empire_id},
                                        {"empire_name", recipient.empire_name},
                                        {"tag", recipient.tag}});
    }
}

bool IsRecentlyBoughtSearchActive() {
    // The feature has to be on in either case. After that, a bonus above 0 or a special event in
    // the city is enough.
    return GameFeatureProvince::isActive("RecentlyBoughtSearchFeature") &&
           (Empire::current()->getBonus("item_store_search_bonus") > 0 || City::current()->inSpecialEvent(false));
}

} // namespace veldrane::ItemShop
