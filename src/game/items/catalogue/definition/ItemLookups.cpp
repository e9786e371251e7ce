/*
 * Answers lookups of items by type, category or a split within one type, from indexes that are
 * built on first use and shared through one cache object. Lookups by one key group the full item
 * list once; those by two keys take a type's group, sort it by value and split it again. They
 * return references into the cache, so a result holds only until `Load` empties it, after which
 * the next lookup builds afresh.
 */
#include "game/items/catalogue/FavorItem.h"

#include "base/Log.h"
#include "base/Sort.h"
#include "framework/core/containers/Collections.h"

namespace veldrane {

namespace {

using Groups = std::map<std::string, ItemList, std::less<>>;
using GroupsByType = std::map<std::string, Groups, std::less<>>;

struct Caches {
    std::optional<Groups> _byType;
    std::optional<Groups> _byCategory;
    std::optional<Groups> _byCategoryUid;
    GroupsByType _byTypeSubType;
    GroupsByType _byTypeAndTierSorted;
    // Has to stay empty, as every lookup that misses returns a reference to it.
    ItemList none;
};

Caches& caches() {
    return Runtime::get<Caches>();
}

// Keeps the order of `items` within each group, which is why a list sorted beforehand gives sorted
// groups.
template <class KeyOf> Groups groupBy(const ItemList& items, KeyOf keyOf) {
    Groups groups;
    for (const FavorItem* item : items)
        groups[(item->*keyOf)()].push_back(item);
    return groups;
}

const ItemList& groupOf(const Groups& groups, std::string_view key) {
    const ItemList* items = collections::lookup(groups, key);
    return items ? *items : caches().none;
}

template <class KeyOf> const ItemList& indexed(std::optional<Groups>& index, KeyOf keyOf, std::string_view key) {
    if (!index) {
        index = groupBy(FavorItem::GetAll(), keyOf);
        // Items without a key are dropped, so an empty key finds nothing here, while `sortedSplit`
        // keeps such a group.
        index->erase("");
    }
    return groupOf(*index, key);
}

template <class KeyOf>
const ItemList& sortedSplit(GroupsByType& splits, KeyOf keyOf, std::string_view type, std::string_view key) {
    auto split = splits.find(type);
    if (split == splits.end()) {
        // Sorts a copy, since `GetByType` refers to the shared index.
        ItemList items = FavorItem::GetByType(type);
        sortBy(items, [](const FavorItem* item) { return item->value(); });
        split = splits.emplace(type, groupBy(items, keyOf)).first;
    }
    return groupOf(split->second, key);
}

} // namespace

const ItemList& FavorItem::GetByType(std::string_view displayType) {
    return indexed(caches()._byType, &FavorItem::displayType, displayType);
}

const ItemList& FavorItem::GetByCategory(std::string_view category) {
    return indexed(caches()._byCategory, &FavorItem::category, category);
}

const ItemList& FavorItem::GetByInventoryCategoryUID(std::string_view categoryUid) {
    if (categoryUid.empty()) {
        log::warning("category_uid is not specified, return empty");
        return caches().none;
    }
    return indexed(caches()._byCategoryUid, &FavorItem::categoryUid, categoryUid);
}

const ItemList& FavorItem::GetByTypeSubType(std::string_view displayType, std::string_view subType) {
    return sortedSplit(caches()._byTypeSubType, &FavorItem::subType, displayType, subType);
}

const ItemList& FavorItem::GetByTypeAndTierSorted(std::string_view displayType, std::string_view tierUid) {
    return sortedSplit(caches()._byTypeAndTierSorted, &FavorItem::itemTier, displayType, tierUid);
}

// Joins the groups in the order of `displayTypes`; a type named twice adds its items twice.
ItemList FavorItem::itemsInType(const std::vector<std::string>& displayTypes) {
    ItemList items;
    for (const std::string& type : displayTypes) {
        const ItemList& ofType = GetByType(type);
        items.insert(items.end(), ofType.begin(), ofType.end());
    }
    return items;
}

const FavorItem* FavorItem::getItem(std::string_view type) {
    // Compares `type()`, not the `displayType()` that `GetByType` groups by, and takes the first
    // match of a full scan.
    for (const FavorItem* item : GetAll()) {
        if (item->type() == type)
            return item;
    }
    return nullptr;
}

std::string FavorItem::GetItemUidByItemInfo(int itemId) {
    const FavorItem* item = Get(itemId);
    return item ? item->uid() : std::string();
}

void FavorItem::Load() {
    caches() = {};
}

} // namespace veldrane
