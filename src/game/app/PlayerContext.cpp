/*
 * Answers from the shared tutorial hooks and alliance record at the moment of the call, keeping no
 * copy of its own.
 */
#include "game/app/PlayerContext.h"

#include "framework/core/hooks/TutorialHooks.h"
#include "game/app/Globals.h"

namespace veldrane::PlayerContext {

bool tutorialLeads() {
    return TutorialHooks::GetInstance().isActive();
}

bool hasAlliance() {
    // An `alliance_id` of 0 means no alliance; `allianceId` and `alliance` both rely on this test.
    return SharedAlliance::GetInstance().g_alliance["alliance_id"_k].number() != 0;
}

int allianceId() {
    return hasAlliance() ? SharedAlliance::GetInstance().g_alliance["alliance_id"_k].integer() : 0;
}

Value alliance() {
    return hasAlliance() ? SharedAlliance::GetInstance().g_alliance : Value();
}

} // namespace veldrane::PlayerContext
