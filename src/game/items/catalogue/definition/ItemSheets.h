#pragma once

#include "framework/data/StaticData.h"

namespace veldrane {

/// A tier of speed-ups.
class ItemTierData final : public StaticRecord<ItemTierData> {
public:
    /// `speedupTier` is null for untiered work.
    static bool IsInstantCompletable(const ItemTierData* speedupTier, int maxCompletableTier);

    int tier() const { return integer("tier"_k); }
    /// Style classes of the progress bars and speed-up buttons of this tier; they apply while the feature is enabled.
    std::string progClass() const { return text("prog_class"_k); }
    std::string btnClass() const { return text("btn_class"_k); }
    bool isFeatureEnabled() const;
};

/// Where an item type stands within a category, in place of the built-in order.
class FIDisplayOrder final : public StaticRecord<FIDisplayOrder> {
public:
    static std::optional<double> GetOrderByType(std::string_view category, std::string_view type);
    static void Load();
};

/// An item type that the server uses through one generic request.
class FavorItemAction final : public StaticRecord<FavorItemAction> {
public:
    static bool Supports(std::string_view itemType);

private:
    void _update() override;
};

} // namespace veldrane
