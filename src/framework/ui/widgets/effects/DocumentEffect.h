#pragma once

#include <string>
#include <vector>

namespace veldrane::DocumentEffect {

inline constexpr double DEFAULT_RECOVERY_ELAPSE = 1.5;
inline constexpr double DEFAULT_OPACITY_MULTIPLIER = 0.5;
inline constexpr double OPACITY_MULTIPLIER_STEP = 0.05;

/// Dims the open documents of a list of ids, and brings them back once the calls have stopped for the delay. Calls with
/// the same ids share one dimming, however the list was made.
///
/// A document may publish `pause_transition` and `resume_transition` to hear of both ends.
void translucent_docs(const std::vector<std::string>& documentIds, double recoveryDelay = DEFAULT_RECOVERY_ELAPSE,
                      double opacityMultiplier = DEFAULT_OPACITY_MULTIPLIER);

} // namespace veldrane::DocumentEffect
