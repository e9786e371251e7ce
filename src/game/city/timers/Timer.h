#pragma once

#include "base/NotBuilt.h"

#include <string>
#include <vector>

/// The city's timer bar.
namespace veldrane::Timer {

enum class Kind { BuildingTimer, TileExpansionTimer };

inline void showDocument() {
    NOT_BUILT("Timer::showDocument");
}

/// Marks entries as busy while an instant action waits for the server.
inline void showProcessing(Kind, const std::vector<std::string>& /*keys*/) {
    NOT_BUILT("Timer::showProcessing");
}
inline void hideProcessing(Kind) {
    NOT_BUILT("Timer::hideProcessing");
}

} // namespace veldrane::Timer
