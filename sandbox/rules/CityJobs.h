#pragma once

#include "sandbox/game/Rules.h"

// A city's timed jobs that allies may help with: a building's work in its slot, a research and a healing. Each job is
// known by a number of its own, given as it begins and taken off as it ends, since its start time moves with every
// speed-up and so cannot tell one job from the next.

namespace veldrane::sandbox::CityJobs {

/// Gives the job that begins in the record a number that no earlier job of the player had.
void begin(Call& call, Value job);
/// The number of the job that runs in the record, given now where the job began without one.
Value idOf(Call& call, Value job);
/// Takes the number off a record whose job has ended, so that the next job in it is told apart.
void end(Value job);

} // namespace veldrane::sandbox::CityJobs
