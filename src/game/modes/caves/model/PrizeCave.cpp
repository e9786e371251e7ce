/*
 * Decides whether a cave is open: one without unlock requirements passes without Requirements
 * being asked.
 */
#include "game/modes/caves/model/PrizeCave.h"

#include "game/rules/requirements/Requirements.h"

namespace veldrane {

bool PrizeCave::isUnlocked() const {
    const CountMap requirements = counts("unlock_requirements"_k);
    return requirements.empty() || Requirements::checkRequirements(requirements).passed();
}

} // namespace veldrane
