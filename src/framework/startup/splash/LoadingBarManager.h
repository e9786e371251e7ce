#pragma once

#include <optional>
#include <string_view>

/// Turns the phases of the game's own start into reports for the bar on the splash. Percentages are of the whole bar.
namespace veldrane::LoadingBarManager {

struct Phase {
    std::string_view name;
    int start;
    int end;
    /// For a phase of unknown length: the seconds in which the bar creeps to its end.
    std::optional<double> duration;
};

namespace phase {
inline constexpr Phase CONTENT_SYNC_DONE{"CONTENT_SYNC_DONE", 0, 70};
inline constexpr Phase PRE_LOGIN{"PRE_LOGIN", CONTENT_SYNC_DONE.end, 79, 5};
inline constexpr Phase PROCESS_LOGIN_RESPONSE{"PROCESS_LOGIN_RESPONSE", PRE_LOGIN.end, 80};
inline constexpr Phase SYNCED_DATA_BEGIN{"SYNCED_DATA_BEGIN", PROCESS_LOGIN_RESPONSE.end, 90, 5};
inline constexpr Phase SYNCED_DATA_END{"SYNCED_DATA_END", SYNCED_DATA_BEGIN.end, 91};
inline constexpr Phase DELEGATE_START{"DELEGATE_START", SYNCED_DATA_END.end, 93};
inline constexpr Phase INITIAL_SCENE{"INITIAL_SCENE", DELEGATE_START.end, 96};
inline constexpr Phase FINISH_UPDATE{"FINISH_UPDATE", INITIAL_SCENE.end, 100};
} // namespace phase

void NextPhase(const Phase& next);
/// Each report draws a frame, since the start keeps the thread busy.
void UpdateProgress(std::string_view name, double percent, std::optional<double> duration = std::nullopt);

/// Reports `start` at once and then one more point at each tick. Does nothing while one is running.
void StartAutoProgress(int start, int end, double seconds);
void CancelAutoProgress();

} // namespace veldrane::LoadingBarManager
