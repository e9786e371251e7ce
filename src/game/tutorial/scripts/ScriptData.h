#pragma once

#include "game/tutorial/scripts/TutorialScript.h"

#include <optional>
#include <string>
#include <string_view>

/// Scripted sequences written as data in the content: a list of statements that call the script definition's
/// operations and the functions of the modules that `require` gives, one after the other (docs/tutorial.md).
namespace veldrane::TutorialScriptData {

/// The sequence that the text describes; absent, with the reason, when the text is no JSON or does not hold
/// together as a sequence.
std::optional<TutorialScript::Body> Read(std::string_view text, std::string& error);

} // namespace veldrane::TutorialScriptData
