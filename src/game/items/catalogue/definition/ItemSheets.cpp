/*
 * Holds the rules and lookup tables behind three kinds of data rows: speed-up tiers, display
 * positions and item actions. Positions and actions are copied into shared maps, the former in one
 * pass by `Load`, the latter row by row through `_update`, and the static lookups for them read
 * only those maps.
 */
#include "game/items/catalogue/definition/ItemSheets.h"

#include "framework/core/containers/Collections.h"
#include "framework/data/GameFeatureProvince.h"

namespace veldrane {

namespace {

struct DisplayOrders {
    std::map<std::string, CountMap, std::less<>> byCategory;
};

struct ItemActions {
    std::map<std::string, bool, std::less<>> hasAction;
};

} // namespace

bool ItemTierData::IsInstantCompletable(const ItemTierData* speedupTier, int maxCompletableTier) {
    // With a limit of 3, tier 3 passes, while tier 4 needs the feature "InstantCompleteByTier_4".
    return !speedupTier || speedupTier->tier() <= maxCompletableTier ||
           GameFeatureProvince::isActive("InstantCompleteByTier_" + std::to_string(speedupTier->tier()));
}

bool ItemTierData::isFeatureEnabled() const {
    // A row that names no feature counts as enabled.
    const auto feature = nonEmptyText("feature"_k);
    return !feature || GameFeatureProvince::isActive(*feature);
}

std::optional<double> FIDisplayOrder::GetOrderByType(std::string_view category, std::string_view type) {
    const CountMap* orders = collections::lookup(Runtime::get<DisplayOrders>().byCategory, category);
    const double* order = orders ? collections::lookup(*orders, type) : nullptr;
    return order ? std::optional(*order) : std::nullopt;
}

void FIDisplayOrder::Load() {
    auto& byCategory = Runtime::get<DisplayOrders>().byCategory;
    byCategory.clear();
    for (const FIDisplayOrder* row : GetAll()) {
        // A row without a position is skipped, which leaves its type to the built-in order; of two
        // rows for the same category and type, the later counts.
        if (const auto order = row->optionalNumber("order"_k))
            byCategory[row->text("category"_k)][row->text("type"_k)] = *order;
    }
}

bool FavorItemAction::Supports(std::string_view itemType) {
    const bool* hasAction = collections::lookup(Runtime::get<ItemActions>().hasAction, itemType);
    return hasAction && *hasAction;
}

void FavorItemAction::_update() {
    if (const auto type = nonEmptyText("type"_k))
        Runtime::get<ItemActions>().hasAction[*type] = flag("action"_k);
}

} // namespace veldrane
