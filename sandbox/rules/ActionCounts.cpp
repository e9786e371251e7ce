#include "sandbox/rules/ActionCounts.h"

#include "sandbox/rules/Bonuses.h"

#include <cmath>

namespace veldrane::sandbox::ActionCounts {
namespace {

/// The start of the window that holds now; windows follow each other without gaps from `start_time`, and a time
/// before it falls into a window of the same grid.
double windowStart(const Call& call, const Value& action) {
    const double now = std::floor(call.now);
    const double start = action["start_time"].number();
    const double duration = action["duration"].number();
    if (duration <= 0)
        return start;
    const double elapsed = std::fmod(std::fmod(now - start, duration) + duration, duration);
    return now - elapsed;
}

/// -1 for "unlimited"; a number, also as text; otherwise the current value of the bonus that `limit` names.
int limitOf(const Call& call, const Value& action) {
    const Value limit = action["limit"];
    if (limit.isAbsent())
        return 1;
    if (limit.text() == "unlimited")
        return -1;
    if (const auto number = limit.optionalNumber())
        return static_cast<int>(*number);
    return static_cast<int>(bonusValue(call, limit.text()));
}

Value counterOf(const Call& call, const Value& action) {
    return call.player.record("EmpireActionCount", action["id"].text());
}

} // namespace

bool canUse(const Call& call, const Value& action) {
    const Value done = counterOf(call, action);
    const double last = done ? done["last_action_time"].number() : 0;
    const bool inWindow = done && last >= windowStart(call, action);
    const int limit = limitOf(call, action);
    const int countedNow = inWindow ? done["actions_done"].integer() : 0;
    if (limit >= 0 && countedNow >= limit)
        return false;
    return !inWindow || last + action["cooldown"].number() <= call.now;
}

void count(Call& call, const Value& action) {
    const Value done = counterOf(call, action);
    const bool inWindow = done && done["last_action_time"].number() >= windowStart(call, action);
    const int countedNow = inWindow ? done["actions_done"].integer() : 0;
    call.player.set(
        "EmpireActionCount", action["id"].text(),
        {{"action_count_id", action["id"]}, {"actions_done", countedNow + 1}, {"last_action_time", call.now}});
}

} // namespace veldrane::sandbox::ActionCounts
