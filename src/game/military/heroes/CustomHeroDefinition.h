#pragma once

#include "framework/data/StaticData.h"

namespace veldrane {

/// A kind of hero. The player's hero of that kind has the same id.
class CustomHeroDefinition final : public StaticRecord<CustomHeroDefinition> {
public:
    /// What unlocking it takes.
    CountMap rss_cost() const { return counts("rss_cost"_k); }
    CountMap item_cost() const { return counts("item_cost"_k); }
    CountMap requirements() const { return counts("requirements"_k); }
};

/// So many heroes of the level that its uid's parameter `level` names.
class HeroesLevelRequirement final : public StaticRecord<HeroesLevelRequirement> {
public:
    static constexpr std::string_view UID = "req_heroes_level";
};

} // namespace veldrane
