/*
 * Stores per tile how many reinforcements of each deployment group are still accepted, and
 * announces changes. Counts reach remainingUnitsCount in two ways: setRemainingCount writes them
 * straight in and posts nothing, while server events pass from processRTE to processReinforced,
 * which drops stale ones, stores the rest and posts a notification. getRemainingCount reads the
 * same map through the same key.
 */
#include "game/military/marches/rallies/ReinforcementEvents.h"

#include "base/Numbers.h"
#include "base/Runtime.h"
#include "framework/net/RTE.h"
#include "game/alliance/war/AllianceWar.h"
#include "game/military/troops/DeploymentGroup.h"
#include "platform/app/ZRNotificationCenter.h"

namespace veldrane {

namespace {

std::map<std::string, double> countsOf(const Value& remaining) {
    std::map<std::string, double> counts;
    for (const auto& [group, count] : remaining.fields())
        counts[std::string(group)] = safenumber(count);
    return counts;
}

struct Instance {
    Ref<ReinforcementEvents> events;
};

} // namespace

ReinforcementEvents& ReinforcementEvents::getInstance() {
    Ref<ReinforcementEvents>& events = Runtime::get<Instance>().events;
    if (!events)
        events = make<ReinforcementEvents>();
    return *events;
}

void ReinforcementEvents::init() {
    _observer = RTE::addObserver(std::string(kReinforcedEvent), [this](const std::string& event, const Value& payload) {
        processRTE(event, payload);
    });
}

// The dots keep the ids apart: 1, 23, 4 gives "1.23.4" and 12, 3, 4 gives "12.3.4", which would
// both be "1234" without them.
std::string ReinforcementEvents::getTableKey(int province_id, int chunk_id, int tile_id) {
    return std::to_string(province_id) + "." + std::to_string(chunk_id) + "." + std::to_string(tile_id);
}

std::optional<std::map<std::string, double>> ReinforcementEvents::getRemainingCount(int province_id, int chunk_id,
                                                                                    int tile_id) const {
    const auto found = remainingUnitsCount.find(getTableKey(province_id, chunk_id, tile_id));
    if (found == remainingUnitsCount.end())
        return std::nullopt;
    return found->second;
}

// Replaces the tile's whole entry and leaves lastReinforcedTimestamp alone, so an event still has
// to be newer than the last applied one to overwrite these counts.
void ReinforcementEvents::setRemainingCount(int province_id, int chunk_id, int tile_id, const Value& remainingUnits) {
    remainingUnitsCount[getTableKey(province_id, chunk_id, tile_id)] = countsOf(remainingUnits);
}

void ReinforcementEvents::processRTE(const std::string& event, const Value& payload) {
    if (event == kReinforcedEvent)
        processReinforced(payload);
}

void ReinforcementEvents::processReinforced(const Value& payload) {
    const int province = toInt(safenumber(payload["province_id"_k]));
    const int chunk = toInt(safenumber(payload["chunk_id"_k]));
    const int tile = toInt(safenumber(payload["tile_id"_k]));
    const std::string key = getTableKey(province, chunk, tile);
    const double timestamp = safenumber(payload["timestamp"_k]);
    // After an event stamped 100, one stamped 100 or 90 is ignored and one stamped 101 is applied;
    // a tile's first event passes.
    if (const auto last = lastReinforcedTimestamp.find(key);
        last != lastReinforcedTimestamp.end() && timestamp <= last->second)
        return;
    lastReinforcedTimestamp[key] = timestamp;
    const std::map<std::string, double> remaining = countsOf(payload["remaining_counts"_k]);
    remainingUnitsCount[key] = remaining;

    Value counts = Value::map();
    // Listeners get an entry for each group listed here: if the payload holds only one group with
    // 5, the others are posted as 0, while the stored map keeps just that one.
    for (const std::string& group : DeploymentGroup::GetAllGroupUids()) {
        const auto found = remaining.find(group);
        counts.set(Key(group), found == remaining.end() ? 0.0 : found->second);
    }
    ZRNotificationCenter::GetInstance().post(
        AllianceWar::kAllianceWarReinforcedNotification,
        {{"province_id", province}, {"chunk_id", chunk}, {"tile_id", tile}, {"remaining_counts", counts}});
}

} // namespace veldrane
