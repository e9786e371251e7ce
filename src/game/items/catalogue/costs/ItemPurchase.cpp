/*
 * Buys items for the player or as a gift for someone else, and shows the toasts for both and for
 * gifts received. A purchase looks the item up, passes the cost check for its store and goes out
 * through send; the answer reaches the caller's callback first and then a toast. A gift puts a
 * confirmation popup between the cost check and the request. PurchaseData is copied into each
 * step, as popups and the network can finish after the caller has returned.
 */
#include "game/items/catalogue/costs/ItemPurchase.h"

#include "base/Log.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/net/NetController.h"
#include "framework/net/RTE.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/city/empire/SyncedUserVip.h"
#include "game/items/catalogue/costs/CostGate.h"
#include "game/items/catalogue/costs/StoreController.h"
#include "platform/rml/Document.h"

namespace veldrane {

namespace {

using ItemPurchase::PurchaseData;

/// An item that the catalogue lacks gets a toast without a picture.
void toastItem(std::string_view title, DisplayText text, const FavorItem* item) {
    Toasts::pushToast(title, std::move(text), item ? item->getImage() : "", Sounds::itemBuy, {},
                      item ? item->uid() : "");
}

void toastPurchase(std::string_view title, std::string_view textKey, const Value& response, Value values = {}) {
    // Item and quantity are read from the server's answer, not from what was asked for.
    const FavorItem* item = FavorItem::Get(response["item_id"_k].integer());
    values.set("purchase_quantity"_k, response["item_count"_k]);
    values.set("item_name"_k, item ? item->localizedName() : localize("unknown_item"));
    toastItem(title, {textKey, values}, item);
}

void PurchaseItemAsGiftResponse(const Value& response, const PurchaseData& data) {
    toastPurchase("title_success", "gift_store_purchase_toast", response, {{"empire_name", data.empire_name}});
}

// A null result means that _onError has already run, so callers just return.
const FavorItem* findOrFail(int itemId, const PurchaseData& data) {
    const FavorItem* item = FavorItem::Get(itemId);
    if (!item) {
        log::warning("Cannot buy the unknown item %s", itemId);
        data._onError();
    }
    return item;
}

void passCostGate(const FavorItem& item, const PurchaseData& data, CostGate::Callback action) {
    // The total for the whole count, so that the player confirms what the purchase charges and not
    // the price of one item.
    const CountMap costs = ItemPurchase::getChargedCosts(item, data.count);
    CostGate::ConfirmActionCosts(costs, CostGate::kNotEnoughMessage, item.localizedName(), std::move(action),
                                 {.no_func = data._onError, .count = data.count});
}

void send(std::string action, const FavorItem& item, const PurchaseData& data, Value params, NetCallback toast) {
    params.set("item_id"_k, item.id());
    params.set("item_uid"_k, item.uid());
    params.set("item_count"_k, data.count);
    NetController::GetInstance().netRequest(
        {.controller = "inventory",
         .action = std::move(action),
         .params = params,
         .callback =
             [data, toast](const Value& response) {
                 data.callback(response);
                 toast(response);
             },
         ._onError = [data](const NetError& error) { data._onError(error.payload); },
         ._noqueue = true});
}

// Carries a gift from the cost check through the popup to the request. The item is a plain pointer
// to what FavorItem::Get returned, and is not owned.
struct Gift {
    std::int64_t userId;
    int empireId;
    const FavorItem* item;
    PurchaseData data;
};

void purchaseItemAsGiftHelper(const Gift& gift) {
    // The popup may have stood open for a while since passCostGate ran, so the cost is checked
    // again just before the request.
    if (!CostGate::checkFavorCost(*gift.item, gift.data._onError))
        return;
    send("purchase_item_as_gift", *gift.item, gift.data,
         {{"recipient_user_id", gift.userId}, {"recipient_empire_id", gift.empireId}},
         [data = gift.data](const Value& response) { PurchaseItemAsGiftResponse(response, data); });
}

void showConfirmationPopupAsGift(const Gift& gift) {
    const Value values = {{"empire_name", gift.data.empire_name},
                          {"item_name", gift.item->localizedName()},
                          {"item_count", gift.data.count}};
    const auto popup = CommonPopups::Confirm(
        {.title = CommonPopups::kNoticeTitle,
         .content = {gift.data.count > 1 ? "confirm_gift_selection_multiple" : "confirm_gift_selection", values},
         .cancel_title = "popup_cancel",
         .ok_title = "btn_gift",
         .ok_func = [gift] { purchaseItemAsGiftHelper(gift); },
         .cancel_func = gift.data._onError});
    // Without a popup there is no button that could report back, so the purchase is ended here.
    if (!popup)
        gift.data._onError();
}

} // namespace

CountMap ItemPurchase::getChargedCosts(const FavorItem& item, double count) {
    // In the premium store a count below 1 is priced as 1, so 0 and 1 cost the same. Elsewhere the
    // count is used as it stands.
    return item.isForStore(FavorItem::kFavorStore) ? item.getFavorCostsWithBonus(std::max(count, 1.0))
                                                   : item.getMultipliedCosts(count);
}

void ItemPurchase::purchaseItem(int itemId, const PurchaseData& data) {
    const FavorItem* item = findOrFail(itemId, data);
    if (!item)
        return;
    // Comes before the cost checks, so a player with permanent VIP is not asked to confirm the
    // price of a subscription that is then refused.
    if (item->type() == FavorItem::kTypeVipSubscription && SyncedUserVip::isPermanentVip()) {
        CommonPopups::Error({.description = "vip_permanent_cannot_purchase_subscription"});
        return data._onError();
    }
    // Both stores end in this one request. The item pointer and the data are copied in, because
    // the cost gate is handed the lambda to run on its own terms.
    const auto buy = [item, data] { send("purchase_item", *item, data, {}, purchaseItemResponse); };
    // The premium store is asked first, which settles the case of an item that both stores sell.
    // An item that neither sells ends in _onError without a request.
    if (item->isForStore(FavorItem::kFavorStore))
        passCostGate(*item, data, buy);
    else if (!item->isForAllianceStore())
        data._onError();
    else if (CostGate::checkLoyaltyCost(*item, data._onError, data.count))
        buy();
}

void ItemPurchase::PurchaseItemAsGift(std::int64_t userId, int empireId, int itemId, const PurchaseData& data) {
    if (const FavorItem* item = findOrFail(itemId, data))
        passCostGate(*item, data, [gift = Gift{userId, empireId, item, data}] { showConfirmationPopupAsGift(gift); });
}

void ItemPurchase::purchaseItemResponse(const Value& response) {
    toastPurchase("toasts_purchase_title", "toasts_purchase_description", response);
}

void StoreController::addRTEObserver() {
    _giftObserver = RTE::addObserver("EVENT_RECEIVED_GIFTED_ITEM", processRTE);
}

void StoreController::processRTE(const std::string&, const Value& payload) {
    // The payload has a text key for the item's name but the empire's name as plain text. Neither
    // depends on the catalogue, so a gift that the catalogue lacks is still named.
    const Value values = {{"item_name", localize(payload["item_name"_k])},
                          {"empire_name", payload["empire_name"_k].text()}};
    toastItem("gift_received_toast_title", {"gift_received_body_text", values},
              FavorItem::Get(payload["item_id"_k].integer()));
}

} // namespace veldrane
