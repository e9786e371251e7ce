/*
 * Samples the heap on screen changes and on a minute timer, and publishes the readings as metrics.
 * The samples share one state, which holds the last screen's size, the highest size sampled and
 * the buckets already passed. `Init` must run for the timer and the memory warning to work.
 */
#include "framework/diagnostics/memory/AppHealthMetric.h"

#include "base/Numbers.h"
#include "framework/diagnostics/Metrics.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/SystemTime.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/app/ZRTimer.h"
#include "platform/diagnostics/HeapProbe.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace veldrane::AppHealthMetric {

namespace {

constexpr double kMinute = 60;

struct Health {
    double previous = 0;
    double highest = 0;
    std::set<int> passedBuckets;
    int minutes = 0;
    bool warned = false;
    ScopedTimer timer;
    Connection warnings;
};

double heapSize() {
    return platform::HeapProbe::GetInstance().getAllocatedKilobytes();
}

double uptime() {
    return systemTime();
}

// With buckets of 50000 kilobytes, 100000 falls in bucket 2 and 200000 in bucket 4.
int bucketOf(double kilobytes) {
    return toInt(kilobytes / MEMORY_BUCKETS);
}

// Reads the stored highest size, so callers that take a new sample must update it first. `more`
// must be a table.
Value report(double current, const Value& more) {
    Value fields = {{"current_mem", current}, {"highest_mem", Runtime::get<Health>().highest}, {"uptime", uptime()}};
    fields.table()->merge(*more.table());
    return fields;
}

} // namespace

void Init() {
    Health& health = Runtime::get<Health>();
    health.warnings = ZRNotificationCenter::GetInstance().addObserver(
        platform::notifications::kApplicationMemoryWarning, OnMemoryWarning);
    // Lines the ticks up with whole minutes of uptime: at 130 seconds the remainder is 10, so the
    // first tick comes after 50.
    health.timer = make<ZRTimer>(kMinute - std::fmod(uptime(), kMinute), FirstMinuteTrigger);
}

void Trigger(const std::optional<std::string>& previousUI, std::string_view currentUI) {
    Health& health = Runtime::get<Health>();
    const double current = heapSize();
    health.highest = std::max(health.highest, current);
    Value change = {
        {"previous_mem", health.previous}, {"prev_ui_name", previousUI.value_or("nil")}, {"cur_ui_name", currentUI}};
    Metrics::Publish("lua_health", report(current, change));

    // Growth from 100000 to 200000 tries buckets 3 and 4. If the heap has shrunk, the loop doesn't
    // run.
    for (int bucket = bucketOf(health.previous) + 1; bucket <= bucketOf(current); ++bucket) {
        // The insert comes first so that the first call marks its buckets without reporting them.
        // Later, a bucket already in the set isn't reported again, even if the heap falls and
        // grows back.
        if (!health.passedBuckets.insert(bucket).second || health.previous == 0)
            continue;
        change.set("bucket"_k, bucket);
        Metrics::PublishLegacy("game_lua_health_threshold", report(current, change));
    }
    health.previous = current;
}

void OnMemoryWarning() {
    Health& health = Runtime::get<Health>();
    // The exchange sets the flag while testing it, so only the first warning is published.
    if (!std::exchange(health.warned, true))
        Metrics::PublishLegacy("game_lua_health_mem_warning", report(heapSize(), {{"minutes", health.minutes}}));
}

void FirstMinuteTrigger() {
    MinuteTrigger();
    // The first wait was a partial minute; from here on the timer repeats at full ones.
    Runtime::get<Health>().timer = make<ZRTimer>(kMinute, true, MinuteTrigger);
}

void MinuteTrigger() {
    Health& health = Runtime::get<Health>();
    const double current = heapSize();
    health.highest = std::max(health.highest, current);
    Metrics::PublishLegacy("game_lua_health_minutes", report(current, {{"minutes", ++health.minutes},
                                                                       {"under_thold", current < MEMORY_THRESHOLD}}));
}

} // namespace veldrane::AppHealthMetric
