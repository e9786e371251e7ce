#pragma once

#include "base/Value.h"

namespace veldrane::DocumentEffect {

inline constexpr double DEFAULT_RECOVERY_ELAPSE = 1.5;
inline constexpr double DEFAULT_OPACITY_MULTIPLIER = 0.5;
inline constexpr double OPACITY_MULTIPLIER_STEP = 0.05;

/// Dims the open documents of a list of ids, and brings them back once the calls have stopped for the delay. A list is
/// known by its identity, so pass the same one each time.
///
/// A document may publish `pause_transition` and `resume_transition` to hear of both ends.
void translucent_docs(const Value& documentIds, double recoveryDelay = DEFAULT_RECOVERY_ELAPSE,
                      double opacityMultiplier = DEFAULT_OPACITY_MULTIPLIER);

} // namespace veldrane::DocumentEffect
