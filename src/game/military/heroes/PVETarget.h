#pragma once

#include "game/rules/bonuses/NamedBonusTarget.h"

namespace veldrane {

class Hero;

/// How many attacks a hero may make on a creature.
class PVETarget final : public StaticRecord<PVETarget, NamedBonusTarget> {
public:
    static constexpr std::string_view MAX_ATTACK_CAP_TARGET = "pve_max_attack_cap";

    struct Creature {
        int level = 0;
        Value real_type;
        Value creature_pve_type;
    };

    static BonusParams GetParams(const Hero& hero, const Creature& creature);
};

} // namespace veldrane
