#pragma once

#include "base/NotBuilt.h"

namespace veldrane::TutorialActionHandler {

inline void advanceTutorialIfStuck() {
    NOT_BUILT("TutorialActionHandler::advanceTutorialIfStuck");
}

} // namespace veldrane::TutorialActionHandler
