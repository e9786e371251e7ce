#pragma once

#include "framework/core/containers/Counts.h"
#include "game/items/catalogue/OutcomeCallback.h"

namespace veldrane {
class FavorItem;
}

/// Buying items without using them.
namespace veldrane::ItemPurchase {

struct PurchaseData {
    double count = 1;
    /// Gets the server's answer.
    OutcomeCallback callback;
    /// Runs for every other end: refused, too dear, cancelled, or the server's error, which it then gets.
    OutcomeCallback _onError;
    /// The recipient of a gift.
    std::string empire_name;
};

/// What buying that many charges. An item that both stores sell is paid for in premium currency.
CountMap getChargedCosts(const FavorItem& item, double count = 1);

void purchaseItem(int itemId, const PurchaseData& data = {});
void PurchaseItemAsGift(std::int64_t userId, int empireId, int itemId, const PurchaseData& data = {});
/// The toast of a purchase.
void purchaseItemResponse(const Value& response);

} // namespace veldrane::ItemPurchase
