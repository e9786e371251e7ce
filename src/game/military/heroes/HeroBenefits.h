#pragma once

#include "game/rules/bonuses/Benefits.h"

namespace veldrane {

/// Every benefit that a hero can have.
BenefitList getHeroBenefitList();
/// Adds the current hero's own bonuses to those, and tells whether any was new.
bool updateAdditionalHeroBenefits();

} // namespace veldrane
