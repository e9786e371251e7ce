/*
 * Builds the speed-up list for the selection popup and opens the popup for a locked treasury
 * deposit. The list is narrowed as catalogue items, first by the caller's filter and then by the
 * time bound, and is turned into plain entries only after sorting.
 */
#include "base/Sort.h"
#include "framework/ui/widgets/Popup.h"
#include "game/diagnostics/BIClientController.h"
#include "game/items/EmpireInventory.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/definition/ItemOrder.h"
#include "game/store/FavorView.h"
#include "game/store/PromotionController.h"
#include "game/store/chests/treasury/TreasuryVariant.h"

namespace veldrane {

namespace TreasuryUtils {

std::vector<Value> GetSortedSpeedUps(const std::vector<std::string>& types,
                                     const std::function<bool(const Value&)>& filter, const Value& totalAwardTime) {
    ItemList items = FavorItem::itemsInType(types);
    const auto entryOf = [](const FavorItem& item) {
        const Ref<EmpireInventory> owned = EmpireInventory::GetByItemId(item.id());
        // Items the player does not own stay in the list with a count of 0; only the caller's
        // filter can drop them for that.
        const double count = owned && owned->item_count() > 0 ? owned->item_count() : 0;
        return Value{{"item", Value(&item)},         {"id", item.id()},          {"uid", item.uid()},
                     {"name", item.getName()},       {"image", item.getImage()}, {"item_count", count},
                     {"type", item.type()},          {"value", item.value()},    {"priority", item.priority()},
                     {"release", item.releaseDate()}};
    };
    if (filter)
        std::erase_if(items, [&](const FavorItem* item) { return !filter(entryOf(*item)); });
    if (const std::optional<double> bound = totalAwardTime.optionalNumber()) {
        items = ItemOrder::filterUpperBound(items, *bound);
        // Only the last item is checked, so this depends on the order filterUpperBound leaves and
        // has to run before the display sort. With a bound of 3600, a last item of 3600 goes and
        // one of 3000 stays.
        if (!items.empty() && items.back()->value() >= *bound)
            items.pop_back();
    }
    // The direction is that of kTypeSpeedUp, whichever types were asked for.
    stableSort(items, ItemOrder::sortFunction(ItemOrder::isDisplayReversed(FavorItem::kTypeSpeedUp)));
    std::vector<Value> sorted;
    for (const FavorItem* item : items)
        sorted.push_back(entryOf(*item));
    return sorted;
}

} // namespace TreasuryUtils

namespace TreasuryHelper {

void showUnlockPopup(Value data) {
    // A caller may pass nothing; an empty map then takes its place so that the click handler has
    // somewhere to go.
    if (!data.isTable())
        data = Value::map();
    // Replaces any "on_click" the caller supplied, and must be set before the popup is loaded with
    // this data.
    data.set("on_click"_k, Value::function([] {
                 PromotionController::showContextualSale(FavorView::PAGE_UPGRADE_TREASURY,
                                                         BIClientController::kReferrerPageTreasuryUpgrade);
             }));
    Popup::LoadModal("unlock_popup.rml", data);
}

} // namespace TreasuryHelper

} // namespace veldrane
