#pragma once

#include "game/tutorial/slices/TutorialStep.h"

#include <string_view>

/// The actions that a step may name, and the sequences compiled into the client that the action "SliceScript" runs.
namespace veldrane::TutorialStepActions {

/// Fills the action registry; once, before any slice is read.
void Register();

/// A compiled sequence by the name that a step gives, with the rest of the step's parameters as its arguments; null
/// for a name that no sequence has.
const TutorialStep::Action* FindScript(std::string_view name);

} // namespace veldrane::TutorialStepActions
