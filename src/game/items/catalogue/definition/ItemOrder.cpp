/*
 * Ranks items for display and trims lists to those that suit a need. A comparison starts from the
 * position of the item's type, taken from sheet data or else from the built-in tables, then weighs
 * value, priority, release and id. `SortEntry::Of` reads these keys from a record; the comparer
 * for records does so on each call, so long lists gain from preparing entries first. Player
 * settings decide whether a type or category is reversed, which `sortFunction` takes as a flag.
 */
#include "game/items/catalogue/definition/ItemOrder.h"

#include "base/Sort.h"
#include "framework/core/containers/Collections.h"
#include "framework/data/SheetConstants.h"
#include "framework/settings/GameSettings.h"
#include "game/items/catalogue/definition/ItemSheets.h"
#include "game/items/catalogue/definition/ItemTypes.h"

#include <algorithm>

namespace veldrane::ItemOrder {

namespace {

struct TypeOrder {
    std::string_view type;
    double order;
};

// clang-format off
constexpr TypeOrder SpeedupDisplayOrder[] = {
    {"SpeedUp", 1}, {"EmpireResearchSpeedup", 1}, {"EmpireDungeonSpeedup", 1}, {"EmpireConstructionSpeedup", 1},
    {"EmpireTroopsSpeedup", 1}, {"EmpireTrapsSpeedup", 1}, {"EmpireHealTroopsSpeedup", 1},
    {"EmpireHealTrapsSpeedup", 1}, {"EmpireCraftNormalSpeedup", 1}, {"EmpireCraftCoreSpeedup", 1},
    {"AllianceResearchV2SpeedUp", 1},
    {"March", 2}, {"Reinforce", 3}, {"MarchSpeed", 4},
    {"WarMarchSpeed", 5}, {"GroupWarMarchSpeed", 5}, {"WarMarchLimitedSpeed", 5}, {"TeleportCooldownSpeedUp", 5},
    {"TileExpansionRepairSpeedUp", 6},
};

// Serves every category but speed-ups. "SpeedUp" stands at 500 here and at 1 in the table above,
// so a position has meaning only within its own table.
constexpr TypeOrder DisplayOrder[] = {
    {"Favor", 1}, {"Glory", 3}, {"Loyalty", 5},
    {"Food", 10}, {"Wood", 20}, {"Stone", 30}, {"Ore", 40}, {"Coin", 50}, {"DarkEnergy", 60}, {"Chips", 70},
    {"Crown", 80}, {"Bread", 92}, {"Bricks", 94}, {"Steel", 96}, {"Ale", 98}, {"Lumber", 100},
    {"SpeedUp", 500}, {"March", 600}, {"Reinforce", 700}, {"MarchSpeed", 800}, {"WarMarchSpeed", 900},
    {"WarMarchLimitedSpeed", 1000}, {"EmpireResearchSpeedup", 1200}, {"EmpireDungeonSpeedup", 1300},
    {"EmpireConstructionSpeedup", 1400}, {"EmpireTroopsSpeedup", 1500}, {"EmpireTrapsSpeedup", 1600},
    {"EmpireHealTroopsSpeedup", 1700}, {"EmpireHealTrapsSpeedup", 1800}, {"EmpireCraftNormalSpeedup", 1900},
    {"EmpireCraftCoreSpeedup", 2000}, {"AllianceResearchV2SpeedUp", 2600},
};
// clang-format on

std::optional<double> orderIn(std::span<const TypeOrder> table, std::string_view type) {
    const auto row = std::ranges::find(table, type, &TypeOrder::type);
    return row == table.end() ? std::nullopt : std::optional(row->order);
}

bool goesBefore(const SortEntry& a, const SortEntry& b, bool reversed, bool priorityDescending) {
    if (a.order != b.order)
        return a.order < b.order;
    // One entry that puts value first is enough for the pair. With neither set, values 10 and 20
    // at priorities 2 and 1 are settled by ascending priority, so the 20 goes first; at equal
    // priorities the 10 does, unless reversed.
    const bool valueFirst = a.byValueFirst || b.byValueFirst;
    if (a.value != b.value && (valueFirst || a.priority == b.priority))
        return (a.value < b.value) != reversed;
    if (a.priority != b.priority)
        return (a.priority < b.priority) != priorityDescending;
    // The larger release goes first whatever `reversed` says; only value and id turn around.
    if (a.release != b.release)
        return a.release > b.release;
    return reversed ? a.id > b.id : a.id < b.id;
}

/// Sorts by value, and gives the position after the first item that covers the need.
ItemList::iterator sortUpTo(ItemList& items, double need) {
    sortBy(items, [](const FavorItem* item) { return item->value(); });
    const auto covering = std::ranges::find_if(items, [=](const FavorItem* item) { return item->value() >= need; });
    // With a need of 50 and values 10, 30, 60 and 100 this points at the 100. If nothing covers
    // the need it is the end, so the callers remove nothing.
    return covering == items.end() ? covering : covering + 1;
}

} // namespace

std::optional<double> GetDisplayOrder(std::string_view category, std::string_view type) {
    // Sheet data wins over both tables, even for a type that they list.
    if (const auto order = FIDisplayOrder::GetOrderByType(category, type))
        return order;
    return category == FavorItem::kCategorySpeedUp ? orderIn(SpeedupDisplayOrder, type) : orderIn(DisplayOrder, type);
}

SortEntry SortEntry::Of(const StaticData& record) {
    const Value category = record.field("category"_k);
    const Value type = record.field("type"_k);
    // A type without a position gets 0, ahead of the built-in rows, which start at 1.
    return {.id = record.id(),
            .order = GetDisplayOrder(category.view(), type.view()).value_or(0),
            .value = record.number("value"_k),
            .priority = record.number("priority"_k),
            .release = record.number("release"_k),
            .byValueFirst = category.view() == FavorItem::kCategoryResources ||
                            category.view() == FavorItem::kCategorySpeedUp ||
                            collections::contains(FavorItem::SpeedupTypes, type.view())};
}

bool Comparer::operator()(const SortEntry& a, const SortEntry& b) const {
    return goesBefore(a, b, reversed, false);
}

bool Comparer::operator()(const StaticData* a, const StaticData* b) const {
    return goesBefore(SortEntry::Of(*a), SortEntry::Of(*b), reversed, priorityDescending);
}

Comparer sortFunction(bool reversed) {
    return {.reversed = reversed, .priorityDescending = SheetConstants::GetNumber("MISC", "ITEM_DISPLAY_ORDER") > 0};
}

bool isDisplayReversed(std::string_view type) {
    if (GameSettings::IsBinaryOptionOn(kReverseSpeedupsOption) && collections::contains(FavorItem::SpeedupTypes, type))
        return true;
    // The option is tested first, which spares building the type list when it is off.
    return GameSettings::IsBinaryOptionOn(kReverseResourcesOption) &&
           collections::contains(ItemTypes::GetAllianceStoreBuffTypes(), type);
}

std::string_view reverseOptionOf(std::string_view category) {
    // Combat shares the speed-up option here, whereas `isDisplayReversed` goes by type alone.
    if (category == FavorItem::kCategorySpeedUp || category == FavorItem::kCategoryCombat)
        return kReverseSpeedupsOption;
    return category == FavorItem::kCategoryResources ? kReverseResourcesOption : std::string_view();
}

bool isCategoryReversed(std::string_view category) {
    const std::string_view option = reverseOptionOf(category);
    // An empty name marks a category that has no option, so the settings are not asked.
    return !option.empty() && GameSettings::IsBinaryOptionOn(option);
}

ItemList filterList(ItemList items, std::optional<double> need) {
    // Without a need the list stays unsorted as well as unfiltered; a need of 0 is still a need.
    if (need) {
        const auto larger = sortUpTo(items, *need);
        const auto isNotOwned = [](const FavorItem* item) { return item->getCount() <= 0; };
        // Of values 10, 30, 60 and 100 with a need of 50, the first three stay even if the player
        // has none of them; the 100 stays only when owned.
        items.erase(std::remove_if(larger, items.end(), isNotOwned), items.end());
    }
    return items;
}

ItemList filterUpperBound(ItemList items, std::optional<double> need) {
    if (need) {
        const auto larger = sortUpTo(items, *need);
        items.erase(larger, items.end());
    }
    return items;
}

// Keeps the incoming order, unlike the two filters above, and a value equal to `least` stays.
ItemList filterNoLessThan(ItemList items, std::optional<double> least) {
    if (least)
        std::erase_if(items, [&](const FavorItem* item) { return item->value() < *least; });
    return items;
}

bool checkItemSpeedupTier(const FavorItem& item, const std::vector<std::string>& tiers) {
    const std::string tier = item.itemTier();
    // A tiered item fails an empty list, and an untiered item fails any list that has tiers.
    return tier.empty() ? tiers.empty() : collections::contains(tiers, tier);
}

ItemList filterByItemSpeedupTiers(ItemList items, const std::vector<std::string>& tiers) {
    std::erase_if(items, [&](const FavorItem* item) { return !checkItemSpeedupTier(*item, tiers); });
    return items;
}

} // namespace veldrane::ItemOrder
