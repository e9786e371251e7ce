/*
 * Carries one purchase at a time from the sale to its rewards. `purchase` records the sale in
 * `_pending`, then goes straight to `redeem` for a free sale or to the device's store for a paid
 * one. The store's answer comes back through `onStoreResult`, which redeems only a completed
 * purchase. `_pending` links these steps and blocks a second purchase until it is cleared. The
 * price methods look products up by the store id as text.
 */
#include "game/store/PurchasingController.h"

#include "base/Json.h"
#include "base/Log.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/net/NetSession.h"
#include "game/store/EmpireInAppSale.h"
#include "game/store/chests/EmpireInventorySpenderChest.h"
#include "game/store/formatter/SalesFormatter.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/device/ExternalServices.h"

namespace veldrane {

using platform::PurchaseResult;
using platform::PurchaseService;

PurchasingController::PurchasingController() {
    _storeListener = PurchaseService::GetInstance().purchaseFinished.connect(
        _lifetime.guard([this](const PurchaseResult& result) { onStoreResult(result); }));
}

std::string PurchasingController::getPriceFromStoreId(int storeId) const {
    if (storeId == EmpireInAppSale::FREE_STORE_ID)
        return localize("sale_price_free");
    const auto product = PurchaseService::GetInstance().findProduct(std::to_string(storeId));
    return product ? product->priceText : std::string();
}

double PurchasingController::getPriceAmount(int storeId) const {
    const auto product = PurchaseService::GetInstance().findProduct(std::to_string(storeId));
    return product ? product->price : 0;
}

// Zero or negative days count as no subscription, just like a product that the store does not know
// yet.
std::optional<int> PurchasingController::subscriptionDays(int storeId) const {
    const auto product = PurchaseService::GetInstance().findProduct(std::to_string(storeId));
    if (!product || product->subscriptionDays <= 0)
        return std::nullopt;
    return product->subscriptionDays;
}

void PurchasingController::requestProducts(const std::vector<int>& storeIds) {
    std::vector<std::string> missing;
    // Skips free sales, products already known and repeats: ids 5, 5 and 7, with 7 already known,
    // ask for "5" alone. If nothing is left, no request goes out.
    for (const int id : storeIds) {
        const std::string text = std::to_string(id);
        if (id != EmpireInAppSale::FREE_STORE_ID && !PurchaseService::GetInstance().findProduct(text) &&
            std::find(missing.begin(), missing.end(), text) == missing.end())
            missing.push_back(text);
    }
    if (!missing.empty())
        PurchaseService::GetInstance().requestProducts(std::move(missing));
}

void PurchasingController::purchase(std::int64_t fpId, const std::string& voucherVersion) {
    if (_pending)
        return log::info("A purchase is under way; sale %s waits", fpId);
    const Ref<EmpireInAppSale> sale = EmpireInAppSale::Get(fpId);
    if (!sale || !sale->isActive())
        return log::warning("Sale %s cannot be bought now", fpId);
    // Set before the store is called, because `onStoreResult` drops a result that has no pending
    // purchase to match.
    _pending = Pending{.fp_id = fpId, .voucher_version = voucherVersion, .store_id = sale->store_id()};
    if (sale->isFree())
        return redeem(*_pending, {}, {});
    const Value payload = {{"fp_id", fpId}, {"user_id", NetSession::GetCurrent().getUserId()}};
    PurchaseService::GetInstance().purchase(std::to_string(sale->store_id()), json::encode(payload),
                                            SalesFormatter::SaleTitle(*sale));
}

void PurchasingController::onStoreResult(const PurchaseResult& result) {
    if (!_pending || result.storeId != std::to_string(_pending->store_id))
        return;
    // Taken out first, so a cancelled or failed purchase leaves the way free for the next one
    // before observers hear of the failure.
    const Pending purchase = *std::exchange(_pending, std::nullopt);
    switch (result.status) {
    case PurchaseResult::Status::Purchased:
        // Put back because the purchase is not over: `isPurchasing` must stay true until the
        // server answers.
        _pending = purchase;
        return redeem(purchase, result.receipt, result.transactionId);
    case PurchaseResult::Status::Cancelled: return log::info("The purchase of sale %s was cancelled", purchase.fp_id);
    case PurchaseResult::Status::Failed:
        log::warning("The store could not sell sale %s", purchase.fp_id);
        ZRNotificationCenter::GetInstance().post("IAP.purchaseFailed", {{"sale_fp_id", purchase.fp_id}});
        return;
    }
}

void PurchasingController::redeem(const Pending& purchase, const std::string& receipt,
                                  const std::string& transactionId) {
    Value params = {{"fp_id", purchase.fp_id}, {"voucher_version", purchase.voucher_version}};
    // A free sale arrives with an empty receipt, so the server gets only the sale's id and voucher
    // version.
    if (!receipt.empty()) {
        params.set("store_id"_k, purchase.store_id);
        params.set("receipt"_k, receipt);
        params.set("transaction_id"_k, transactionId);
    }
    NetController::GetInstance().netRequest(
        {.controller = "purchase",
         .action = "redeem",
         .params = params,
         .callback = _lifetime.guard([this, fpId = purchase.fp_id](const Value& rewards) {
             // Cleared before the popups and the notification, so that a screen reacting to them
             // can start another purchase.
             _pending.reset();
             EmpireInventorySpenderChest::ShowChestUnlockedPopups(rewards);
             // Looked up again by id, since the sale may be gone by the time the server answers;
             // its contents are then sent as an empty list.
             const Ref<EmpireInAppSale> sale = EmpireInAppSale::Get(fpId);
             const Value contents = sale ? sale->contents() : Value::list();
             ZRNotificationCenter::GetInstance().post(kRedeemSuccess,
                                                      {{"sale_fp_id", fpId}, {"contents", json::encode(contents)}});
         }),
         ._onError = _lifetime.guard([this](const NetError&) { _pending.reset(); })});
}

} // namespace veldrane
