/*
 * Keeps the latest value reported for each kind and name in a Recording obtained from Runtime.
 * Recording starts switched off, and add_req drops whatever arrives until start_track is called.
 */
#include "game/rules/bonuses/RequirementTracker.h"

#include "base/Runtime.h"

namespace veldrane::RequirementTracker {

namespace {

struct Recording {
    bool on = false;
    Tracked tracked;
};

} // namespace

void start_track() {
    // Entries from an earlier recording stay; reset clears them.
    Runtime::get<Recording>().on = true;
}

void reset() {
    Runtime::get<Recording>() = {};
}

bool is_tracking() {
    return Runtime::get<Recording>().on;
}

void add_req(std::string_view name, double value, std::string_view kind) {
    if (Recording& recording = Runtime::get<Recording>(); recording.on)
        recording.tracked[std::string(kind)][std::string(name)] = value;
}

Tracked get_tracked() {
    return Runtime::get<Recording>().tracked;
}

} // namespace veldrane::RequirementTracker
