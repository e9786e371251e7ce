/*
 * Keeps a player's alert records in step with the hostile marches heading for their city. On a
 * tick, watch compares the marches in the city's province with the alerts already stored, adds one
 * for each new threat and removes those whose march no longer threatens. A time in the player's
 * notes spaces these looks out, and wakeWatchtower resets it so that a change of march shows
 * sooner.
 */
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/BuildingRules.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/MapRules.h"
#include "sandbox/rules/Marches.h"
#include "sandbox/rules/WorldLayout.h"

#include <set>

namespace veldrane::sandbox {
namespace {

using namespace WorldLayout;

const std::string kAlerts = "Watchtower";
constexpr std::string_view kWatchtowerUid = "building_c_urban_watchtower";
/// From this level on the tower tells when a march left and when it arrives.
constexpr int kMarchTimesLevel = 7;
/// How often a player's tower looks again, in seconds, when no march at the city has set out or moved on since.
constexpr double kLookEvery = 3;
constexpr const char* kLookedAt = "watchtower_looked_at";

// A march counts only while it is advancing on the city's exact tile, so one that turns home stops
// matching and its alert goes at the next look.
bool threatens(const Value& march, const Place& city, int self) {
    const std::string type = march["type"].text();
    return march["user_id"].integer() != self && march["state"] == "advancing" &&
           (type == "attack" || type == "scout" || type == "war" || type == "rally") &&
           march["dest_province_id"].integer() == city.province && march["dest_chunk_id"].integer() == city.chunk &&
           march["dest_tile_id"].integer() == city.tile;
}

/// A client's tower reports the marches that come at its city, and forgets those that no longer do.
void watch(Call& call) {
    if (call.kingdom.isBot(call.player.id()))
        return;
    Value notes = call.player.notes();
    // After a look at 100, a tick at 102 returns here because 103 > 102, while a tick at 103 looks
    // again.
    if (notes[kLookedAt].number() + kLookEvery > call.now)
        return;
    notes.set(kLookedAt, call.now);
    const int level = highestBuiltLevel(call, kWatchtowerUid);
    const auto home = cityPlace(call);
    std::set<std::string> seen;
    // Without a built tower or a placed city, seen stays empty, and the cleanup below then removes
    // every alert.
    if (level > 0 && home) {
        for (const auto& [key, march] : marchesIn(call.kingdom, home->province).fields()) {
            if (!threatens(march, *home, call.player.id()))
                continue;
            const std::string alertKey = kCityKey + "." + std::string(key);
            seen.insert(alertKey);
            // An alert already stored is left as it is, so its timestamp stays that of the first
            // sighting.
            if (call.player.record(Key(kAlerts), Key(alertKey)).isPresent())
                continue;
            const Value target{{"target_province_id", home->province},
                               {"target_chunk_id", home->chunk},
                               {"target_tile_id", home->tile},
                               {"target_type", 1},
                               {"target_name", call.player.record("city", Key(kCityKey))["name"]}};
            Value alert{{"timestamp", call.now},
                        {"march_type", march["type"]},
                        {"from_name", march["from_name"]},
                        {"owned_tiles", Value::list({target})}};
            // The target's fields stand both in the owned_tiles entry and on the alert itself.
            for (const auto& [field, value] : target.fields())
                alert.set(field, value);
            if (level >= kMarchTimesLevel) {
                alert.set("start_time", march["start_time"]);
                alert.set("dest_time", march["dest_time"]);
            }
            call.player.set(Key(kAlerts), Key(alertKey), alert);
        }
    }
    // Keys are gathered first, so nothing is removed during the walk over the records.
    std::vector<std::string> gone;
    for (const auto& [key, alert] : call.player.records(Key(kAlerts)).fields()) {
        if (!seen.contains(std::string(key)))
            gone.emplace_back(key);
    }
    for (const std::string& key : gone)
        call.player.remove(Key(kAlerts), Key(key));
}

} // namespace

void wakeWatchtower(Kingdom& kingdom, const Value& march) {
    // The tile it comes at, and the one that a march turned home leaves.
    for (const std::string end : {"dest", "from"}) {
        const Place place{march[Key(end + "_province_id")].integer(), march[Key(end + "_chunk_id")].integer(),
                          march[Key(end + "_tile_id")].integer()};
        const int owner = kingdom.record("tile", tileKey(place))["user_id"].integer();
        // An unowned tile, the marcher's own tile and a bot's tile have no tower to wake.
        if (owner == 0 || owner == march["user_id"].integer() || kingdom.isBot(owner))
            continue;
        // With zero noted, the wait in watch has already passed, so the owner's next tick looks at
        // once.
        if (Player* watcher = kingdom.player(owner))
            watcher->notes().set(kLookedAt, 0);
    }
}

void addWatchtowerRules(Rules& rules) {
    rules.onTick.push_back(watch);
}

} // namespace veldrane::sandbox
