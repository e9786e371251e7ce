#pragma once

#include "game/tutorial/scripts/TutorialScript.h"

#include <functional>
#include <string>

/// What the sequences hand to other parts of the game.
namespace veldrane::TutorialScriptUtils {

/// Plays a scripted battle: answers at once, or blocks the runner and completes it when the battle ends.
using BattleStarter = std::function<TutorialScript::OperationResult(TutorialScript& script, const std::string& uid)>;

/// The battle of that node; without anything to stage it the sequence goes on at once with false.
TutorialScript::OperationResult PlayTutorialGame(TutorialScript& script, const std::string& uid);

} // namespace veldrane::TutorialScriptUtils
