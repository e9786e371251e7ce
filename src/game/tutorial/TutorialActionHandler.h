#pragma once

#include "base/NotBuilt.h"

namespace veldrane::TutorialActionHandler {

inline void advanceTutorialIfStuck() {
    NOT_BUILT("TutorialActionHandler::advanceTutorialIfStuck");
}

/// Records that the player left the game in the middle of a step, or looked stuck.
inline void OnSuspend() {
    NOT_BUILT("TutorialActionHandler::OnSuspend");
}

} // namespace veldrane::TutorialActionHandler
