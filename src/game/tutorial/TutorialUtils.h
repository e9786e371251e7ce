#pragma once

#include "base/Value.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane {
class TutorialSlice;
class TutorialStep;
} // namespace veldrane

/// What the tutorial's parts share: a step's requirement, the push of a stuck step, and the neighbours it asks.
namespace veldrane::TutorialUtils {

struct StepRequirement {
    std::string uid;
    /// Text, as the step gave it; 1 when it gave none.
    std::string level = "1";
};

/// What the step's `resources` names; absent for none or "0".
std::optional<StepRequirement> getReqsForStep(const TutorialStep& step);
/// Whether the step may run: the definition that it names is within reach at that level.
bool getDependencyForResourceReqs(const StepRequirement& requirement);
/// Pushes the current step on as if the player had done what it asks; false when nothing could be done.
bool simulateAdvanceStep();
/// For developers: a new account that plays the given sequence.
void startNewUserWithSequence(const Value& sequenceId);

/// The quest bar's parameters for trigger attempts; absent without a quest bar.
Value QuestBarTriggerParams();
/// The pages on the navigation stack.
int NavigationDepth();
void CloseNavigationDocuments();
/// A list of parameters as steps and pages write them: the text cut at its first `splits` commas, the last part keeping
/// the rest, and each part trimmed.
std::vector<std::string> SplitParams(std::string_view text, std::size_t splits);
/// Tells the server of the A/B group of a slice whose condition asks for one.
void LogGroupOfSlice(const TutorialSlice& slice);

} // namespace veldrane::TutorialUtils
