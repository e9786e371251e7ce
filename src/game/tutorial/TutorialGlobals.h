#pragma once

#include <optional>
#include <string>
#include <vector>

namespace veldrane {

/// How the tutorial runs in this game. The manager keeps one copy; an unset value leaves the manager's own default.
struct TutorialGlobals {
    /// The tutorial arrow may draw with its shader.
    bool kHasShader = true;
    /// Images loaded as a tutorial begins, so that its steps show them at once.
    std::vector<std::string> IMAGES_TO_PRELOAD;
    /// Leaves the manager off the scene manager's update, document pre-load and scene-begin callbacks.
    bool DISABLE_SCENE_HOOKS = false;
    /// A first-time slice shows its own scene as it starts.
    bool FTE_SET_SCENE = true;
    /// Turns first-time mode on after configuration whenever a slice is queued.
    bool FTE_OVERRIDE = false;
    /// Seconds between periodic trigger checks outside first-time mode, in place of the manager's own.
    std::optional<double> PERIODIC_UPDATE_INTERVAL;
    /// How often the highlight of a view popup is set again after it opens, a tenth of a second apart.
    std::optional<int> HIGHLIGHT_REFRESH_COUNT;
    /// Going to the background leaves the running slice and its script alone.
    bool NO_SLICE_COMPLETION = false;
    /// Whether the player's province lets the whole tutorial be skipped; the manager keeps it up to date.
    bool SKIP_ALL_OPTION = false;
};

} // namespace veldrane
