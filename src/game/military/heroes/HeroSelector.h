#pragma once

#include "base/NotBuilt.h"
#include "base/Ref.h"

#include <map>
#include <string>

namespace veldrane {

class Hero;

/// The list from which the player picks the heroes of a march.
namespace HeroSelector {

/// Picks from these heroes, by id as text, in place of the player's own; an empty table goes back to them.
inline void overrideHeroDataSource(const std::map<std::string, Ref<Hero>>& heroes) {
    if (!heroes.empty())
        NOT_BUILT("HeroSelector::overrideHeroDataSource");
}

} // namespace HeroSelector

} // namespace veldrane
