#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/AllianceTargets.h"
#include "sandbox/rules/Creatures.h"
#include "sandbox/rules/Inventory.h"
#include "sandbox/rules/Marches.h"
#include "sandbox/rules/PrivateTiles.h"
#include "sandbox/rules/TroopRules.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace veldrane::sandbox {

using namespace WorldLayout;

namespace {

constexpr std::string_view kClass = "UserPrivateTile";
/// The kind of private tile that a located camp is: an objective of the player's own, fought by marches.
constexpr std::string_view kObjectiveType = "radar_intel";
/// The kind of private tile that a located beast is: a creature that the player fights alone, as it happens.
constexpr std::string_view kRealTimeType = "rtc";
/// The fights that are a located beast's.
constexpr int kRealTimePveType = 12;
/// The map object that a located camp shows, where the item names no other; no public tile carries it.
constexpr std::string_view kHideoutObject = "wmo_bandit_hideout";
/// How long a located camp waits to be raided.
constexpr double kLifetime = 24 * 3600.0;
/// How far from the city the scouts look, in tiles: never next to its walls.
constexpr int kNearest = 2;
constexpr int kFarthest = 8;
/// What one troop of a raid takes off a camp's strength, as on the kingdom's own camps.
constexpr double kDamagePerTroop = 2;

bool isLive(const Call& call, const Value& record) {
    const double expires = record["expire_ts"].number(0);
    return record["is_active"].truthy() && !record["is_completed"].truthy() && (expires <= 0 || call.now < expires);
}

Place placeOf(const Value& record) {
    return {record["province_id"].integer(), record["chunk_id"].integer(), record["tile_id"].integer()};
}

bool samePlace(const Place& one, const Place& other) {
    return one.province == other.province && one.chunk == other.chunk && one.tile == other.tile;
}

/// The camp's strength as a PvE city shows it: the defenders that are left, at one for each blow of a troop.
Value troopsFor(double health) {
    return Value::list({std::ceil(std::max(0.0, health) / kDamagePerTroop)});
}

/// A camp that has fallen, or whose time ran out, is forgotten when the player looks for the next.
void forgetSpent(Call& call) {
    std::vector<std::string> spent;
    for (const auto& [key, record] : call.player.records(Key(kClass)).fields())
        if (!isLive(call, record))
            spent.emplace_back(key);
    for (const std::string& key : spent)
        call.player.remove(Key(kClass), Key(key));
}

bool hasLiveHideout(const Call& call) {
    for (const auto& [key, record] : call.player.records(Key(kClass)).fields())
        if (isLive(call, record))
            return true;
    return false;
}

int nextTileId(Call& call) {
    const int id = call.player.notes()["private_tile_next_id"].integer(1);
    call.player.notes().set("private_tile_next_id", id + 1);
    return id;
}

/// The item sends the player's scouts out: they locate a camp near the city that only this player sees, one at a time.
/// An item that names what it `locates` finds that map object instead; a beast whose fight is real-time is the
/// player's own creature rather than a camp. An item that locates for the alliance finds its beast for every member.
Value useLocate(Call& call) {
    const std::optional<Place> city = cityPlace(call);
    require(city.has_value(), "world_march_no_city");
    const Value chosen = requestedItem(call);
    const Value object = call.findRow("WorldMapObjects", "uid", chosen["locates"].text(kHideoutObject));
    const Value combat = object ? call.findRow("WorldMapCombatObjects", "uid", object["ref_uid"]) : Value();
    require(combat.isPresent(), "store_invalid_item");
    if (AllianceTargets::locatesForAlliance(chosen))
        return AllianceTargets::locate(call, object);
    forgetSpent(call);
    require(!hasLiveHideout(call), "locate_pve_already_located");
    const bool realTime = combat["pve_type"].integer() == kRealTimePveType;
    const std::optional<Place> place = PrivateTiles::nearestFreePlace(call, *city);
    require(place.has_value(), "locate_pve_nothing_found");
    const Value item = consumeItems(call, {"LocatePve"});
    const double health = combat["max_health"].number(1);
    const int id = nextTileId(call);
    call.player.set(
        Key(kClass), Key(std::to_string(id)),
        {{"id", id},
         {"type", realTime ? kRealTimeType : kObjectiveType},
         {"province_id", place->province},
         {"chunk_id", place->chunk},
         {"tile_id", place->tile},
         {"is_active", 1},
         {"expire_ts", call.now + kLifetime},
         {"tile_data",
          {{"object_id", object["id"]}, {"health", health}, {"max_health", health}, {"troops", troopsFor(health)}}}});
    return {{"item_id", item["id"]},
            {"item_count", 1},
            {"province_id", place->province},
            {"chunk_id", place->chunk},
            {"tile_id", place->tile}};
}

/// A camp of captives, beaten, frees them, and they join the finder's army as its recruit row says.
void freeCaptives(Call& call, const Value& tileData) {
    const Value object = call.findRow("WorldMapObjects", "id", tileData["object_id"]);
    const Value combat = object ? call.findRow("WorldMapCombatObjects", "uid", object["ref_uid"]) : Value();
    const Value recruits = combat ? call.findRow("ArmyRecruitData", "uid", combat["ref_uid"]) : Value();
    if (recruits)
        joinCity(call, recruits["unit_uid"].text(), recruits["amount"].number());
}

} // namespace

namespace PrivateTiles {

std::optional<Place> nearestFreePlace(Call& call, const Place& city,
                                      const std::function<bool(const Place&)>& alsoFree) {
    const Point centre = pointOf(city);
    for (int ring = kNearest; ring <= kFarthest; ++ring)
        for (int y = centre.y - ring; y <= centre.y + ring; ++y)
            for (int x = centre.x - ring; x <= centre.x + ring; ++x) {
                if (distance({x, y}, centre) != ring)
                    continue;
                const std::optional<Place> place = placeAt(city.province, {x, y});
                if (place && isFreeForCity(call.kingdom, *place) && !liveAt(call, *place).isPresent() &&
                    (!alsoFree || alsoFree(*place)))
                    return place;
            }
    return std::nullopt;
}

Value liveAt(const Call& call, const Place& place) {
    for (const auto& [key, record] : call.player.records(Key(kClass)).fields())
        if (isLive(call, record) && samePlace(placeOf(record), place))
            return record;
    return {};
}

void addToChunk(Call& call, Value& chunk, int province, int chunkId) {
    for (const auto& [key, record] : call.player.records(Key(kClass)).fields()) {
        const Place place = placeOf(record);
        if (!isLive(call, record) || place.province != province || place.chunk != chunkId ||
            call.kingdom.record("tile", tileKey(place)).isPresent())
            continue;
        Value entry{{"id", place.tile},
                    {"province_id", place.province},
                    {"chunk_id", place.chunk},
                    {"tile_id", place.tile},
                    {"overlay", static_cast<int>(Overlay::None)},
                    {"private_tile_id", record["id"]}};
        for (const auto& [field, value] : record["tile_data"].fields())
            entry.set(field, value);
        Value tiles = chunk["tiles"];
        tiles.push(entry);
    }
}

void raid(Call& call, Value& march) {
    const Value record = call.player.record(Key(kClass), Key(march["user_private_tile_id"].text()));
    const Place place = placeOf(record);
    if (!isLive(call, record) || !samePlace(place, {march["dest_province_id"].integer(),
                                                    march["dest_chunk_id"].integer(), march["dest_tile_id"].integer()}))
        return;
    const Value before = deepCopy(record["tile_data"]);
    const Value after = strike(call, record, armyBlows(call, march["troops"], march["hero_id"].integer()));
    rewardCampRaid(call, march, place, before, after);
}

Value strike(Call& call, const Value& hideout, double damage) {
    const double standing = hideout["tile_data"]["health"].number();
    const double health = std::max(0.0, standing - damage);
    Value after = Value::map();
    for (const auto& [field, value] : hideout["tile_data"].fields())
        after.set(field, value);
    after.set("health", health);
    after.set("troops", troopsFor(health));
    if (health <= 0)
        after.set("death_time", call.now);
    call.player.set(Key(kClass), Key(hideout["id"].text()),
                    {{"tile_data", after}, {"is_completed", health <= 0 ? Value(1) : Value(false)}});
    if (health <= 0 && standing > 0)
        freeCaptives(call, after);
    return after;
}

} // namespace PrivateTiles

void addPrivateTileRules(Rules& rules) {
    rules.actions["locate_pve_inventory/use_locate"] = useLocate;
}

} // namespace veldrane::sandbox
