/*
 * Works out the CSS classes that show, hide or disable the buttons of an item cell. For the use
 * and get buttons, one test decides between visible and hidden and a separate one adds the
 * disabled classes, so a hidden button can be disabled too. Market cells take their price from the
 * formatter that the page supplies, and other cells go by the record, its item and the owned
 * count. Nothing here changes the record, so the classes have to be asked for again after its
 * state changes.
 */
#include "framework/data/GameFeatureProvince.h"
#include "game/items/EmpireInventory.h"
#include "game/items/catalogue/costs/ItemCosts.h"
#include "game/items/catalogue/costs/ItemPurchase.h"
#include "game/items/cells/ItemCellHelper.h"
#include "game/items/currency/Currency.h"
#include "game/items/markets/MarketStoreData.h"

#include <cmath>

namespace veldrane::ItemCellHelper {

namespace {

// Starts with a space because it is appended to a class list that already has an entry.
constexpr const char* kDisabled = " disabled_btn ignore-clicks";

std::string optionalClass(const std::string& name) {
    return name.empty() ? "" : " " + name;
}

std::optional<Price> marketPrice(const MarketItem& item, const UIDocument& document) {
    const Ref<MarketStoreData> market = MarketStoreData::Of(document.GetData());
    return market && market->format_price_callback ? std::optional(market->format_price_callback(item)) : std::nullopt;
}

/// What disables both buttons: the screen's own reason, or a gem too good for this saver.
bool isRuledOut(const ItemCellRecord& record, const UIDocument& document) {
    const std::optional<double> gemQuality = document.GetData()["gem_quality"_k].optionalNumber();
    // A gem of quality 5 is ruled out for a saver whose value is 4, while one of quality 4 passes.
    // Without a gem_quality on the page this check does not apply.
    return record.should_disable_btn ||
           (record.def && record.is_gem_saver && gemQuality && *gemQuality > record.def->value());
}

bool showsUseButton(const ItemCellRecord& record, const UIDocument& document) {
    const Value store = document.GetData()["store"_k];
    const bool splits = record.def && (store == kSplitSelectStore || store == kSplitConfirmStore);
    // The order of the tests matters: a market cell ends here whatever is owned, and an item store
    // cell asks its own can_use, which may be unset. Only the remaining cells go by the owned
    // count.
    if (record.black_market_item_info)
        return splits;
    if (record.is_item_store)
        return !record.locked && record.can_use && record.can_use();
    return splits || record.ownedCount() > 0;
}

bool showsGetButton(const ItemCellRecord& record) {
    if (!record.def)
        return record.purchase_only && !record.locked;
    if (!record.def->isPurchasableByTier())
        return false;
    if (record.black_market_item_info)
        return true;
    // In an item store, or without an inventory, purchase_only decides. Elsewhere the button shows
    // at a count of 0 and is hidden from 1 on, when the use button takes over.
    return record.is_item_store || !record.inventory() ? record.purchase_only : record.ownedCount() <= 0;
}

bool canBuyOnMarket(const MarketItem& item, const UIDocument& document) {
    const IDisplayable* currency = GetBlackMarketCurrencyOwned(item, document);
    // A currency that cannot be found counts as a balance of 0, so a price of 10 in it fails.
    return item.remaining_count > 0 &&
           GetBlackMarketSalePrice(item, document).value_or(0) <= (currency ? currency->getCount() : 0);
}

} // namespace

std::string GetUseBtnClass(const ItemCellRecord& record, const UIDocument& document) {
    std::string classes = showsUseButton(record, document) ? "enable_btn use_btn buy_btn" : "hide";
    const Ref<EmpireInventory> owned = record.inventory();
    if (record.requesting() || (owned && owned->isExpired()) || isRuledOut(record, document))
        classes += kDisabled;
    return classes;
}

std::string GetGetBtnClass(const ItemCellRecord& record, const UIDocument& document) {
    // The special class stays on a disabled button, while buy_btn and get_btn_class go only to an
    // enabled one.
    return (showsGetButton(record) ? "enable_btn" : "hide") + optionalClass(record.special_btn_class) +
           (ShouldDisableGetBtn(record, document) ? kDisabled : " buy_btn" + optionalClass(record.get_btn_class));
}

bool ShouldDisableGetBtn(const ItemCellRecord& record, const UIDocument& document) {
    if (record.requesting_buy() || (record.def && !record.def->isPurchasableByTier()))
        return true;
    // Past the tests above, a market cell is judged by stock and price alone; isRuledOut is not
    // asked.
    if (record.black_market_item_info)
        return !canBuyOnMarket(*record.black_market_item_info, document);
    return isRuledOut(record, document);
}

std::string GetMiniUseBtnClass(const ItemCellRecord& record) {
    // Without both flags the element is no button, so it gets neither navigation nor the disabled
    // classes.
    const bool isButton = record.purchase_only && record.usable;
    std::string classes = record.hide_count ? "hide " : "";
    classes += isButton ? "navigation own_use_btn" : "own_use_btn";
    if (isButton && (record.ownedCount() == 0 || record.requesting()))
        classes += kDisabled;
    return classes;
}

std::string GetMultiBuyBtnClass(const ItemCellRecord& record) {
    const std::string classes = "rewards_btn buy_btn";
    const Price cost =
        record.def ? ItemCosts::GetSingleCurrencyCost(ItemPurchase::getChargedCosts(*record.def)) : Price();
    const IDisplayable* currency = Currency::GetByUID(cost.currency);
    if (!GameFeatureProvince::isActive("GoldStoreMultiBuyFeature") || !currency || !record.purchase_only ||
        !record.is_item_store)
        return classes + " hide";
    // With 250 owned and a cost of 100 this is 2, which enables the button; with 150 it is 1, too
    // few for a multiple purchase. A cost of 0 skips the division and gives 0, which disables it.
    const double affordable = cost.amount > 0 ? std::floor(currency->getCount() / cost.amount) : 0;
    return affordable > 1 && record.def->isPurchasableByTier() ? classes : classes + kDisabled;
}

std::optional<double> GetBlackMarketSalePrice(const MarketItem& item, const UIDocument& document) {
    const std::optional<Price> price = marketPrice(item, document);
    return price ? std::optional(price->amount) : std::nullopt;
}

const IDisplayable* GetBlackMarketCurrencyOwned(const MarketItem& item, const UIDocument& document) {
    const std::optional<Price> price = marketPrice(item, document);
    return price ? Currency::GetByUID(price->currency) : nullptr;
}

} // namespace veldrane::ItemCellHelper
