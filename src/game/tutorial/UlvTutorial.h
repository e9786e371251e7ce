#pragma once

#include "base/Value.h"

#include <functional>
#include <optional>
#include <string_view>

/// The deployment's part of the tutorial: its own step actions and the step that waits for a tap on an object of a
/// scene (a building, a tile, a map object) rather than on an element of a document.
namespace veldrane::UlvTutorial {

/// What the scene's highlight of the target may be given besides the key.
struct TargetHighlight {
    std::function<void()> click_cb;
    std::optional<double> anim_duration;
    std::optional<bool> zoom;
};

/// Gives the trigger conditions of slices their vocabulary: the idle and play times, the scene, the account, and the
/// tests of completed slices, of the player's group, of the first-time part and of feature gates.
void Register();

/// Makes the named scene active when one is named, then waits in the active scene for the player to tap the target;
/// the tap moves the slice on one frame later. A scene that cannot point at targets skips the step.
void WaitForSceneClick(const Value& key, std::string_view sceneName = {}, const TargetHighlight& extra = {});

} // namespace veldrane::UlvTutorial
