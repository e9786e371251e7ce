#pragma once

#include <string>
#include <vector>

/// The city's timer bar.
namespace veldrane::Timer {

inline constexpr std::string_view kDocument = "timer_bar.rml";

enum class Kind { BuildingTimer, TileExpansionTimer };

void Register();

void showDocument();
void hideDocument();
/// Counts the busy queues again.
void updateIdleBar();

/// Marks entries as busy while an instant action waits for the server. An entry's next change also ends that.
void showProcessing(Kind kind, const std::vector<std::string>& keys);
void hideProcessing(Kind kind);

} // namespace veldrane::Timer
