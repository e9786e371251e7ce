#pragma once

#include "framework/data/StaticData.h"

namespace veldrane {

/// Pieces of gear that give a bonus when worn together.
class CraftSet final : public StaticRecord<CraftSet> {
public:
    static constexpr std::string_view kLevelUpEnabledBonus = "enable_set_gear_leveling";
};

} // namespace veldrane
