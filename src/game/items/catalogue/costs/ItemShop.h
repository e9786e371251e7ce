#pragma once

#include "game/items/catalogue/FavorItem.h"

namespace veldrane::rml {
class Document;
}

/// The ways to where items and premium currency are sold.
namespace veldrane::ItemShop {

/// A need, and the items that would meet it.
struct ShopRequest {
    static ShopRequest FromValue(const Value& params);
    /// The parameters of the popup that opens.
    Value toValue() const;

    std::string favor_type;
    /// Only items of this sub-type, which may be empty.
    std::optional<std::string> favor_sub_type;
    bool buffs_only = false;
    bool no_buffs = false;
    std::string store = "favor";
    /// Bounds on the value: see `filterList`, `filterNoLessThan` and `filterUpperBound` in ItemOrder.h.
    std::optional<double> filter_data;
    std::optional<double> filter_nolessthan;
    std::optional<double> filter_upperbound;
    /// Further parameters for the popup: `title`, and what `UseData::FromValue` reads.
    Value params;
};

ItemList GetItemsToShop(const ShopRequest& request);
bool CanShopItems(const ShopRequest& request);
/// Opens the item table, the popup of the one item that fits, or an error.
void PopupItemShop(const ShopRequest& request);

/// Empty when the store did not open at once. `scroll_to_sale` among the parameters names a sale to show.
Ref<rml::Document> OpenGoldStore(Value params = {}, std::optional<int> referrer = {});

struct GiftRecipient {
    std::int64_t user_id = 0;
    int empire_id = 0;
    int home_province_id = 0;
    std::string empire_name;
    std::string tag;
};
void OpenGiftStore(const GiftRecipient& recipient);

bool IsRecentlyBoughtSearchActive();

} // namespace veldrane::ItemShop
