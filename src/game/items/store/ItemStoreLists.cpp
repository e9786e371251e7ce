/*
 * Turns a main tab, one of its sub-tabs and a filter mode into the list the store screen shows.
 * Build asks itemRows for the items of the sub-tab's category: the main tab decides the filter,
 * the items that pass are sorted, and rows are made from them last. Build then puts the header and
 * the caller's leading rows in front and works out which bulk actions the list offers. Level,
 * inventory and bonuses are read at the moment of building, so a list goes stale when they change.
 */
#include "game/items/store/ItemStoreLists.h"

#include "base/Sort.h"
#include "base/Strings.h"
#include "framework/engine/Localizator.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/events/EmpireTeamEventType.h"
#include "game/items/EmpireInventory.h"
#include "game/items/catalogue/costs/ItemCosts.h"
#include "game/items/catalogue/definition/ItemOrder.h"
#include "game/items/catalogue/definition/ItemTypes.h"
#include "game/items/catalogue/use/ItemUse.h"
#include "game/items/currency/LegacyCurrency.h"
#include "game/store/RecentPurchases.h"

#include <algorithm>

namespace veldrane {

ItemStoreRow::ItemStoreRow(const FavorItem& item) : ItemCellRecord(&item) {
    is_item_store = true;
}

// The name is localized and lowered at the first call and then kept for the row's life, so that
// repeated searches over the same rows stay cheap.
bool ItemStoreRow::nameContains(std::string_view text) {
    if (!_localizedName)
        _localizedName = strings::lower(def->localizedName());
    return strings::contains(*_localizedName, text);
}

namespace ItemStoreLists {

namespace {

using Rows = std::vector<Ref<ItemStoreRow>>;
using Filter = bool (*)(const FavorItem& item, int level);

struct KeyedItem {
    ItemOrder::SortEntry key;
    const FavorItem* item;
};

// A `max_level` of 0 means no limit. The limit itself is already too high a level: with 10, the
// item stays at level 9 and goes at level 10.
bool isOutgrown(const FavorItem& item, int level) {
    const int limit = item.integer("max_level"_k);
    return limit != 0 && limit <= level;
}

bool store_filter(const FavorItem& item, int level) {
    return item.isPurchasable() && item.hideUntilLevel() <= level && !isOutgrown(item, level);
}

bool favor_filter(const FavorItem& item, int level) {
    return store_filter(item, level) && item.isForStore(FavorItem::kFavorStore);
}

bool alliance_filter(const FavorItem& item, int level) {
    return store_filter(item, level) && item.isForAllianceStore();
}

bool isTokenOfActiveEvent(const FavorItem& token) {
    const EmpireTeamEventType* event = EmpireTeamEventType::GetActiveEvent();
    return event && event->uid() == token.refUid();
}

// Judges what the player holds, so neither isPurchasable nor hideUntilLevel is asked, unlike in
// store_filter. The null check has to come before the count and the expiry.
bool purchased_filter(const FavorItem& item, int level) {
    const Ref<EmpireInventory> owned = EmpireInventory::GetByItemId(item.id());
    if (!owned || owned->item_count() <= 0 || owned->isExpired() || isOutgrown(item, level))
        return false;
    if (!item.isForStore(FavorItem::kFavorStore) && !item.isForAllianceStore() && !item.isForStore("blackmarket"))
        return false;
    return item.type() != FavorItem::kTypeTeamEventToken || isTokenOfActiveEvent(item);
}

// Builds on purchased_filter, so an item that was bought lately but has since been used up is left
// out.
bool recently_bought_filter(const FavorItem& item, int level) {
    return purchased_filter(item, level) && RecentPurchases::contains(item.uid());
}

// `onlymine` is tested first because such a tab has no currency to go by. The filter mode matters
// to that kind of tab alone. Null means that itemRows keeps the whole category.
Filter filterOf(const MainTab& tab, std::string_view filterMode) {
    if (tab.onlymine)
        return filterMode == FavorItem::kFilterModeRecentlyBought ? recently_bought_filter : purchased_filter;
    if (tab.currency_uid == LegacyCurrency::FAVOR)
        return favor_filter;
    return tab.currency_uid == LegacyCurrency::LOYALTY ? alliance_filter : nullptr;
}

/// A speed-up needs a timer, which the store has not; an item that no use serves, such as a teleport, offers none.
bool isUsableInStore(const FavorItem& item) {
    return std::ranges::count(FavorItem::SpeedupTypes, item.type()) == 0 && ItemTypes::IsUsable(item) &&
           ItemUse::hasUse(item);
}

Ref<ItemStoreRow> makeRow(const FavorItem& item, const MainTab& tab, std::string_view category) {
    const auto row = make<ItemStoreRow>(item);
    row->purchase_only = !tab.onlymine;
    // The check runs when the row is asked, not while the list is built. It captures the item by
    // reference, so the definition must outlive the row.
    if (tab.onlymine)
        row->can_use = [&item] { return isUsableInStore(item); };
    if (category == FavorItem::kCategoryResources)
        ResourceItemPostProcess(*row);
    return row;
}

Rows itemRows(const MainTab& tab, std::string_view category, std::string_view filterMode) {
    Rows rows;
    // A sub-tab without a category, such as the search tab, has no items of its own.
    if (category.empty())
        return rows;
    const Filter keeps = filterOf(tab, filterMode);
    const int level = Empire::getLevel();
    std::vector<KeyedItem> keyed;
    for (const FavorItem* item : FavorItem::GetByCategory(category)) {
        if (!keeps || keeps(*item, level))
            keyed.push_back({ItemOrder::SortEntry::Of(*item), item});
    }

    // Sorting the small keys themselves, and making the rows only then, keeps a long list within the processor's
    // cache: a sort by position would reach for its keys all over memory.
    const ItemOrder::Comparer before = ItemOrder::sortFunction(ItemOrder::isCategoryReversed(category));
    stableSortValues(keyed, [&](const KeyedItem& a, const KeyedItem& b) { return before(a.key, b.key); });
    rows.reserve(keyed.size());
    for (const KeyedItem& entry : keyed)
        rows.push_back(makeRow(*entry.item, tab, category));
    return rows;
}

// Needs the city bonus and at least one row whose type is among the use-all types; a single match
// is enough.
bool offersUseAll(const Rows& rows) {
    if (City::current()->getCityBonus("use_all_rss") <= 0)
        return false;
    ItemTypes::TypeSet types;
    for (const auto& [resource, type] : ItemTypes::GetResourceUseAllTypes())
        types.insert(type);
    return std::ranges::any_of(rows, [&](const auto& row) { return types.contains(row->def->type()); });
}

} // namespace

List Build(const MainTab& mainTab, const SubTab& subTab, std::string_view filterMode,
           const std::vector<Value>& leadingRows) {
    const Rows rows = itemRows(mainTab, subTab.cat, filterMode);
    const auto items = make<Watcher>();
    items->append({{"template_id", kHeaderTemplate}, {"tip", subTab.tip}});
    for (const Value& row : leadingRows)
        items->append(row);
    for (const Ref<ItemStoreRow>& row : rows)
        items->append(row);
    // The header is in by now, so a size of 1 means that nothing followed it. One leading row and
    // no items make 2, and the empty row is left out.
    if (items->size() == 1)
        items->append(EmptyRow());

    // The sub-tab's flags come first, so bonuses and inventory are not asked where a tab has no
    // such action. `open_all_enabled` does not depend on the bonus and can be true while
    // `can_open_all` is false.
    return {.items = items,
            .can_use_all = subTab.can_use_all && offersUseAll(rows),
            .can_open_all = subTab.can_open_all && Empire::current()->getBonus("open_all_all_chests") > 0,
            .open_all_enabled = subTab.can_open_all && EmpireInventory::HasOpenAllChestsItems(),
            .can_star = mainTab.can_star};
}

Value EmptyRow() {
    return {{"template_id", kEmptyTemplate}};
}

// The function captures nothing and works on the cell it is handed, so it does not tie itself to
// this row.
void ResourceItemPostProcess(ItemCellRecord& row) {
    row.get_description = [](const ItemCellRecord& cell) {
        return ItemCosts::GetBoostDescFromCurrencyItem(*cell.def, localize(cell.def->description()));
    };
}

} // namespace ItemStoreLists

} // namespace veldrane
