/*
 * Packs a hero's level and uid and a creature's level and types into the named parameters of a
 * bonus lookup.
 */
#include "game/military/heroes/PVETarget.h"

#include "game/military/heroes/CustomHeroDefinition.h"
#include "game/military/heroes/Hero.h"

namespace veldrane {

BonusParams PVETarget::GetParams(const Hero& hero, const Creature& creature) {
    const auto* definition = hero.customDefinition();
    // Without a custom definition hero_uid is still passed, as an empty Value.
    return {{"hero_level", hero.level()},
            {"creature_level", creature.level},
            {"creature_type", creature.real_type},
            {"creature_pve_type", creature.creature_pve_type},
            {"hero_uid", definition ? Value(definition->uid()) : Value()}};
}

} // namespace veldrane
