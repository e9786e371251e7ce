#pragma once

#include "framework/core/containers/Counts.h"

/// A debugging aid that records which values the rules have read.
namespace veldrane::RequirementTracker {

/// The last value of each name, by kind.
using Tracked = std::map<std::string, CountMap>;

void start_track();
/// Stops recording and forgets everything.
void reset();
bool is_tracking();
void add_req(std::string_view name, double value, std::string_view kind);
Tracked get_tracked();

} // namespace veldrane::RequirementTracker
