#pragma once

#include "base/Runtime.h"
#include "base/Signal.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veldrane {

namespace platform {
struct PurchaseResult;
}

/// The hand-over of a sale to the device's store and of its receipt to the game server, and the store's prices.
///
/// A free sale goes to the server at once. A paid one goes to the store first; only a purchase that the store reports
/// as made is redeemed, so that a cancelled or failed one changes nothing. Once the server has redeemed it,
/// "IAP.redeemSuccess" tells the screens, with `sale_fp_id` and the JSON text of the sale's `contents`.
class PurchasingController final : public Singleton<PurchasingController> {
public:
    static constexpr std::string_view kRedeemSuccess = "IAP.redeemSuccess";

    PurchasingController();

    /// As the store shows it; the localised "sale_price_free" for a sale without price, and empty while the store has
    /// not priced the product.
    std::string getPriceFromStoreId(int storeId) const;
    /// 0 while the store has not priced it.
    double getPriceAmount(int storeId) const;
    /// Days of a subscription product; absent for any other.
    std::optional<int> subscriptionDays(int storeId) const;
    /// Asks the store for the prices of these products; "IAP.productsLoaded" follows.
    void requestProducts(const std::vector<int>& storeIds);

    void purchase(std::int64_t fpId, const std::string& voucherVersion);
    /// From the hand-over to the store until the server's answer.
    bool isPurchasing() const { return _pending.has_value(); }

private:
    struct Pending {
        std::int64_t fp_id = 0;
        std::string voucher_version;
        int store_id = 0;
    };

    void onStoreResult(const platform::PurchaseResult& result);
    void redeem(const Pending& purchase, const std::string& receipt, const std::string& transactionId);

    std::optional<Pending> _pending;
    Connection _storeListener;
    Lifetime _lifetime;
};

} // namespace veldrane
