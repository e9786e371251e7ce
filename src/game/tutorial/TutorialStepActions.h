#pragma once

#include "game/tutorial/slices/TutorialStep.h"

#include <string_view>

/// The actions that a step may name.
namespace veldrane::TutorialStepActions {

/// Fills the action registry; once, before any slice is read.
void Register();

} // namespace veldrane::TutorialStepActions
