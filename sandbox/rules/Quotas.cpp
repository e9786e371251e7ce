/*
 * Works out a player's store of acts from the time since the last one taken, so nothing refills it
 * in between.
 */
#include "sandbox/rules/Quotas.h"

#include <algorithm>
#include <string>

namespace veldrane::sandbox::Quotas {

namespace {

constexpr const char* kQuotaClass = "quota";

} // namespace

bool take(Kingdom& kingdom, int userId, const Quota& quota, double now) {
    const std::string key = std::string(quota.name) + "." + std::to_string(userId);
    const Value store = kingdom.record(kQuotaClass, key);
    double left = quota.burst;
    if (store) {
        const double since = std::max(0.0, now - store["ts"].number());
        // At 20 seconds an act, 0.5 left becomes 2 after 30 seconds.
        left = std::min(quota.burst, store["left"].number() + since / quota.seconds);
    }
    // A refusal writes nothing, so the wait still counts from the last act taken.
    if (left < 1)
        return false;
    kingdom.set(kQuotaClass, key, {{"left", left - 1}, {"ts", now}});
    return true;
}

void spend(Call& call, const Quota& quota) {
    require(take(call.kingdom, call.player.id(), quota, call.now), std::string(quota.error));
}

} // namespace veldrane::sandbox::Quotas
