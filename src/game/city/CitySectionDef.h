#pragma once

#include "framework/data/StaticData.h"

namespace veldrane {

/// One section of a city: its rectangle on the grid, its gate and the invasion that threatens it.
class CitySectionLevel final : public Fields {
public:
    explicit CitySectionLevel(const Fields& level) : Fields(level) {}

    std::string invasion_uid() const { return text("invasion_uid"_k); }
    std::string gate_uid() const { return text("gate_uid"_k); }
    /// The building whose upgrade opens the next section.
    std::string next_gate_uid() const { return text("next_gate_uid"_k); }
    int left() const { return integer("left"_k); }
    int right() const { return integer("right"_k); }
    int top() const { return integer("top"_k); }
    int bottom() const { return integer("bottom"_k); }
};

/// The sections of a city, in the order in which they are unlocked.
class CitySectionDef final : public StaticRecord<CitySectionDef> {
public:
    int getMaxLevel() const { return levelCount(); }
    std::optional<CitySectionLevel> section(int level) const {
        const Fields entry = levelData(level);
        return entry.exists() ? std::optional(CitySectionLevel(entry)) : std::nullopt;
    }
};

} // namespace veldrane
