/*
 * Each function kills the emitters, then leaves the change of page to the DocumentStack function
 * of the matching name.
 */
#include "game/app/utils/NavStackUtils.h"

#include "framework/render/effects/ParticleUtils.h"
#include "framework/scene/navigation/DocumentStack.h"

namespace veldrane {

void popDocumentAndKillFX() {
    ParticleUtils::killEmitters();
    popDocument();
}

void closeNavStackAndKillFX() {
    ParticleUtils::killEmitters();
    closeNavStack();
}

} // namespace veldrane
