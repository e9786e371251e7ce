/*
 * Chooses the asset and animation for a march from its type alone. Heroes and missiles are matched
 * first, and whatever is left falls through to the shared troop model, so an unknown type still
 * gets something to draw.
 */
#include "game/military/marches/WorldMapArmyGlobals.h"

namespace veldrane::WorldMapArmyGlobals {

AnimTable GetAnimTable(std::string_view marchType, std::string_view animAttrib, bool isInvader) {
    // The name goes back with "%s" still in it; the caller must put in the gender word before
    // loading the asset.
    if (marchType == type::HERO_ATTACK || marchType == type::HERO || marchType == type::HERO_ESCAPE ||
        marchType == type::HERO_MARKET)
        return {"world_march_hero_%s.qdpf", "walk"};
    if (marchType == type::HERO_IN_COMBAT || marchType == type::HERO_MARKET_COMBAT)
        return {"world_march_hero_%s.qdpf", "attack"};
    // Both missile types use "fly", so a missile does not change its animation when its combat
    // begins.
    if (marchType == type::MISSILE || marchType == type::IN_MISSILE_COMBAT)
        return {"world_march_missile.qdpf", "fly"};
    // Invaders, scouts and traders march as the troops of this deployment do; mounted troops have no model of their
    // own.
    (void)animAttrib;
    (void)isInvader;
    const bool fighting =
        marchType == type::IN_COMBAT || marchType == type::IN_WAR_COMBAT || marchType == type::IN_AC_WAR_COMBAT;
    return {"world_march_troops.qdpf", fighting ? "attack" : "walk"};
}

// The hero types here mirror those in GetAnimTable, and the two lists must stay in step: a hero
// type added to only one would have a model without an action, or the reverse.
std::optional<AnimationActions> GetActionFromArmyType(std::string_view marchType) {
    if (marchType == type::HERO_IN_COMBAT || marchType == type::HERO_MARKET_COMBAT)
        return AnimationActions::ATTACK;
    if (marchType == type::HERO_ATTACK || marchType == type::HERO || marchType == type::HERO_ESCAPE ||
        marchType == type::HERO_MARKET)
        return AnimationActions::WALK;
    return std::nullopt;
}

} // namespace veldrane::WorldMapArmyGlobals
