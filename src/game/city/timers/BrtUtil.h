#pragma once

#include <optional>
#include <span>
#include <string_view>

/// Serves the timer bar's build, research and train buttons. Buildings and plots are named by their slots.
namespace veldrane::BrtUtil {

inline constexpr double CAMERA_MOVE_DURATION = 0.6;

struct Queue {
    std::string_view kindName;
    /// The id of its button in the bar.
    std::string_view button;
    /// The gate that allows a second timer.
    std::string_view secondFeature;
    /// The building that it needs, if any.
    std::string_view buildingUid;

    int get_max() const;
    bool requirements_met() const;
};

/// Building first.
std::span<const Queue> timer_map();

/// To the shortest job while all builders are busy, and otherwise to what the quests recommend.
void GotoNextBuilding();
/// Moves the camera there and opens the building, or the list of what can be built.
void GotoBuilding(std::optional<int> slot);
/// Looks at the first build quest only.
void GotoFirstQuestBuilding();
std::optional<int> GetNextRecommendedBuilding();

} // namespace veldrane::BrtUtil
