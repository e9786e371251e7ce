#pragma once

#include "framework/core/containers/Counts.h"
#include "framework/data/StaticData.h"

#include <optional>
#include <vector>

namespace veldrane {

/// A place in a city where a hero may be stationed. Its levels, from 1, each grant benefits of their own.
class GarrisonSlot final : public StaticRecord<GarrisonSlot> {
public:
    static std::vector<const GarrisonSlot*> GetAllOrdered();
    /// By ascending priority, then ascending id.
    static void Sort(std::vector<const GarrisonSlot*>& garrisonSlots);

    /// A priority that is absent or no number counts as 0.
    double priority() const;
    /// Empty for a level that the slot does not have.
    CountMap getBenefits(int level) const;
    int getMaxLevel() const { return static_cast<int>(levels().size()); }
    /// The requirements of that level, by default of level 1; an empty list for a level that the slot does not have.
    Value getUnlockRequirements(std::optional<int> level = {}) const;

private:
    std::vector<Fields> levels() const { return rows("levels"_k); }
    std::optional<Fields> levelAt(int level) const;
};

} // namespace veldrane
