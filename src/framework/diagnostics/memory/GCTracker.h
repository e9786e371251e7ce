#pragma once

#include "base/Value.h"

#include <source_location>

/// For hunting leaks: `HeapProbe::getTrackedSurvivors` names the tracked objects that have not been freed.
namespace veldrane::GCTracker {

struct Tracked {
    Value object;
    /// -1 for what is neither a table nor an object.
    int assistId = -1;
};

/// Without a name, the object goes by the place of the call.
Tracked GC_Begin(const Value& object, std::string_view trackName = {},
                 std::source_location caller = std::source_location::current());
/// The places that hold the object, as a list of paths from the tables being tracked ("cache.heroes[2]"), with the
/// object itself under "Target". The answer is kept for the debugger until the next call, and keeps the object alive.
Value GC_Status(const Value& object);

} // namespace veldrane::GCTracker
