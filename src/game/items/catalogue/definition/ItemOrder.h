#pragma once

#include "game/items/catalogue/FavorItem.h"

/// The one order of all item lists, and the filters of the shops.
///
/// Which key comes second depends on the pair, so the comparers are no strict weak order: give them to `stableSort`.
namespace veldrane::ItemOrder {

inline constexpr std::string_view kReverseSpeedupsOption = "reverse_speedups";
inline constexpr std::string_view kReverseResourcesOption = "reverse_resources";

std::optional<double> GetDisplayOrder(std::string_view category, std::string_view type);

/// What a comparison needs, worked out once for each row of a long list.
struct SortEntry {
    /// Reads an item, or any record with the same fields.
    static SortEntry Of(const StaticData& record);

    int id = 0;
    double order = 0;
    double value = 0;
    double priority = 0;
    double release = 0;
    /// Set for resources and speed-ups.
    bool byValueFirst = false;
};

struct Comparer {
    /// Prepared entries always sort their priority ascending.
    bool operator()(const SortEntry& a, const SortEntry& b) const;
    bool operator()(const StaticData* a, const StaticData* b) const;

    bool reversed = false;
    bool priorityDescending = false;
};

Comparer sortFunction(bool reversed = false);

bool isDisplayReversed(std::string_view type);
bool isCategoryReversed(std::string_view category);
/// The option that turns a category's order around; empty when it has none.
std::string_view reverseOptionOf(std::string_view category);

/// By value: those below the need, the first that covers it, and any larger one that the player owns.
ItemList filterList(ItemList items, std::optional<double> need);
/// By value, up to the first that covers the need.
ItemList filterUpperBound(ItemList items, std::optional<double> need);
ItemList filterNoLessThan(ItemList items, std::optional<double> least);
/// Without tiers, only untiered items pass.
bool checkItemSpeedupTier(const FavorItem& item, const std::vector<std::string>& tiers);
ItemList filterByItemSpeedupTiers(ItemList items, const std::vector<std::string>& tiers);

} // namespace veldrane::ItemOrder
