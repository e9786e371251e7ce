#pragma once

#include "base/Value.h"

#include <string>
#include <vector>

namespace veldrane {
class Research;
}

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

/// Asks the server to start a research level in that building with those heroes. `expected`, when it is a table, is
/// shown on the player's record of the research until the answer, and taken back if the server refuses.
void reqResearch(const Research& research, const Value& heroSlotIdsToHeroIds, int buildingSlotId, const Value& expected,
                 int level);

} // namespace veldrane::Timer
