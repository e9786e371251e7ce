#pragma once

#include "game/rules/bonuses/NamedBonusTarget.h"

namespace veldrane {

class Hero;

/// How bonuses apply to one hero: by its level and, through a specifier, by its kind.
class HeroTarget final : public StaticRecord<HeroTarget, NamedBonusTarget> {
public:
    static constexpr std::string_view HERO_MP_TARGET = "hero_mp";
    static constexpr std::string_view HERO_MP_OVER_CAP_TARGET = "hero_mp_over_cap";
    static constexpr std::string_view HERO_UNLOCK_GARRISON_ENERGY_REGEN = "hero_unlock_garrison_mp_regen";

    /// `hero_level` as stored, and `hero_def_uid` when the hero has a kind.
    static BonusParams GetParams(const Hero& hero);
    bool match(Key field, const Value& value) const override;
};

/// The current city's bonuses and the best level benefit among the owned heroes.
class HeroLevelBonusSource final : public BonusSource {
public:
    double getBonusValue(std::string_view uid) const override;
};

} // namespace veldrane
