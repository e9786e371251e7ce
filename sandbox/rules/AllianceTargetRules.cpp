#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/AllianceTargets.h"
#include "sandbox/rules/Alliances.h"
#include "sandbox/rules/Inventory.h"
#include "sandbox/rules/MapRules.h"
#include "sandbox/rules/PrivateTiles.h"

#include <algorithm>
#include <string>

namespace veldrane::sandbox {

using namespace WorldLayout;

namespace {

/// The shared record of a located beast, and the record of it that each of its members holds.
constexpr std::string_view kTarget = "alliance_target";
constexpr std::string_view kMemberRecord = "LocatePveAlliancePrivateTile";
/// How long a located beast waits to be hunted.
constexpr double kLifetime = 24 * 3600.0;

std::string keyOf(int allianceId, int id) {
    return std::to_string(allianceId) + "." + std::to_string(id);
}

Place placeOf(const Value& record) {
    return {record["province_id"].integer(), record["chunk_id"].integer(), record["tile_id"].integer()};
}

bool samePlace(const Place& one, const Place& other) {
    return one.province == other.province && one.chunk == other.chunk && one.tile == other.tile;
}

bool hasEnded(const Call& call, const Value& target) {
    const double ends = target["complete_time"].number(0);
    return ends > 0 && ends <= call.now;
}

int allianceIdOf(Call& call) {
    return Alliances::allianceOf(call, call.player.id())["id"].integer(0);
}

/// The beast that the kingdom still keeps for one of the caller's records, or absent; a player who has left the
/// alliance since it was found no longer sees or hunts it.
Value targetOf(Call& call, std::string_view key) {
    const Value target = call.kingdom.record(Key(kTarget), Key(key));
    return target.isPresent() && !hasEnded(call, target) && target["alliance_id"].integer() == allianceIdOf(call)
               ? target
               : Value();
}

/// Every member who holds a record of the beast loses it.
void takeFromHolders(Call& call, const Value& target) {
    const std::string key = keyOf(target["alliance_id"].integer(), target["id"].integer());
    for (const Value& holder : target["holders"].items())
        if (Player* player = Alliances::playerOf(call, holder.integer()))
            player->remove(Key(kMemberRecord), Key(key));
}

void endTarget(Call& call, const Value& target) {
    takeFromHolders(call, target);
    call.kingdom.remove(Key(kTarget), Key(keyOf(target["alliance_id"].integer(), target["id"].integer())));
}

bool isTakenByTarget(Call& call, const Place& place) {
    for (const Value& target : call.kingdom.records(Key(kTarget)))
        if (samePlace(placeOf(target), place))
            return true;
    return false;
}

/// The free tile that the hunters find: the nearest around the city that no public tile, hideout or other located
/// beast holds.
std::optional<Place> huntingGround(Call& call, const Place& city) {
    return PrivateTiles::nearestFreePlace(call, city,
                                          [&](const Place& place) { return !isTakenByTarget(call, place); });
}

int nextId(Call& call) {
    const int id = call.kingdom.record("alliance_target_counter", "ids")["next"].integer(1);
    call.kingdom.set("alliance_target_counter", "ids", {{"next", id + 1}});
    return id;
}

/// A member hears of its alliance's beasts on its own ticks: a record of a beast that has changed since changes with
/// it, so that the member's map loads its tile again; a beast whose time has run out leaves the maps of all who see
/// it, whoever's tick comes first; and a record of a beast that is gone, or of an alliance that the player has left,
/// is dropped.
void followTargets(Call& call) {
    if (call.player.isBot())
        return;
    const int allianceId = allianceIdOf(call);
    std::vector<std::string> stale;
    for (const auto& [key, record] : call.player.records(Key(kMemberRecord)).fields()) {
        const Value target = call.kingdom.record(Key(kTarget), Key(key));
        if (!target.isPresent() || target["alliance_id"].integer() != allianceId)
            stale.emplace_back(key);
        else if (hasEnded(call, target))
            endTarget(call, target);
        else if (target["updated_ts"].number() > record["updated_ts"].number())
            call.player.set(Key(kMemberRecord), Key(key), {{"updated_ts", target["updated_ts"]}});
    }
    for (const std::string& key : stale)
        call.player.remove(Key(kMemberRecord), Key(key));
}

/// A member's map asks for a record that it still holds after the beast's end to be taken away.
Value despawn(Call& call) {
    const std::string key = keyOf(call.integer("alliance_id"), call.integer("locate_pve_alliance_private_tile_id"));
    require(call.player.record(Key(kMemberRecord), Key(key)).isPresent(), kRequestFailed);
    const Value target = call.kingdom.record(Key(kTarget), Key(key));
    if (!target.isPresent()) {
        call.player.remove(Key(kMemberRecord), Key(key));
        return Value::map();
    }
    require(hasEnded(call, target), kRequestFailed);
    endTarget(call, target);
    return Value::map();
}

} // namespace

namespace AllianceTargets {

bool locatesForAlliance(const Value& item) {
    return item["locates_for"].text() == "alliance";
}

Value locate(Call& call, const Value& object) {
    const std::optional<Place> city = cityPlace(call);
    require(city.has_value(), "world_march_no_city");
    const int allianceId = allianceIdOf(call);
    require(allianceId > 0, "locate_pve_alliance_needed");
    for (const Value& target : call.kingdom.records(Key(kTarget), std::to_string(allianceId) + "."))
        require(hasEnded(call, target), "locate_pve_alliance_already_located");
    const std::optional<Place> place = huntingGround(call, *city);
    require(place.has_value(), "locate_pve_nothing_found");
    const Value combat = call.findRow("WorldMapCombatObjects", "uid", object["ref_uid"]);
    const Value used = consumeItems(call, {"LocatePve"});
    const double health = combat["max_health"].number(1);
    const int id = nextId(call);
    Value holders = Value::list();
    for (const Value& member : Alliances::membersOf(call, Alliances::allianceOf(call, call.player.id())))
        holders.push(member["user_id"].integer());
    const Value target = call.kingdom.set(Key(kTarget), Key(keyOf(allianceId, id)),
                                          {{"alliance_id", allianceId},
                                           {"id", id},
                                           {"province_id", place->province},
                                           {"chunk_id", place->chunk},
                                           {"tile_id", place->tile},
                                           {"complete_time", call.now + kLifetime},
                                           {"updated_ts", call.now},
                                           {"holders", holders},
                                           {"tile_data",
                                            {{"object_id", object["id"]},
                                             {"health", health},
                                             {"max_health", health},
                                             {"level", combat["level"].integer(1)},
                                             {"c_level", combat["level"].integer(1)}}}});
    for (const Value& holder : holders.items())
        if (Player* player = Alliances::playerOf(call, holder.integer()))
            player->set(Key(kMemberRecord), Key(keyOf(allianceId, id)),
                        {{"province_id", place->province},
                         {"chunk_id", place->chunk},
                         {"tile_id", place->tile},
                         {"complete_time", target["complete_time"]},
                         {"updated_ts", call.now}});
    return {{"item_id", used["id"]},
            {"item_count", 1},
            {"province_id", place->province},
            {"chunk_id", place->chunk},
            {"tile_id", place->tile}};
}

Value liveAt(Call& call, const Place& place) {
    for (const auto& [key, record] : call.player.records(Key(kMemberRecord)).fields())
        if (const Value target = targetOf(call, key); target.isPresent() && samePlace(placeOf(target), place))
            return target;
    return {};
}

void addToChunk(Call& call, Value& chunk, int province, int chunkId) {
    for (const auto& [key, record] : call.player.records(Key(kMemberRecord)).fields()) {
        const Value target = targetOf(call, key);
        const Place place = placeOf(target);
        if (!target.isPresent() || place.province != province || place.chunk != chunkId ||
            call.kingdom.record("tile", tileKey(place)).isPresent())
            continue;
        // Its time is that of the beast's last change, so that a push of the bare tile made by that change does not
        // outlast the beast on the member's map.
        Value entry{{"id", place.tile},
                    {"province_id", place.province},
                    {"chunk_id", place.chunk},
                    {"tile_id", place.tile},
                    {"overlay", static_cast<int>(Overlay::Creature)},
                    {"last_updated", target["updated_ts"]},
                    {"alliance_private_tile_id", target["id"]},
                    {"alliance_private_tile_type", kMemberRecord}};
        for (const auto& [field, value] : target["tile_data"].fields())
            entry.set(field, value);
        Value tiles = chunk["tiles"];
        tiles.push(entry);
    }
}

Value strike(Call& call, const Value& target, double damage) {
    Value after = deepCopy(target["tile_data"]);
    const double health = std::max(0.0, after["health"].number() - damage);
    after.set("health", health);
    if (health <= 0)
        after.set("death_time", call.now);
    const Place place = placeOf(target);
    if (health <= 0)
        endTarget(call, target);
    else
        call.kingdom.set(Key(kTarget), Key(keyOf(target["alliance_id"].integer(), target["id"].integer())),
                         {{"tile_data", after}, {"updated_ts", call.now}});
    // The province hears of the fight on the tile, as of every fight: to everyone but the members it is bare land,
    // and the members' maps keep the beast over it until their records of it change.
    publishTile(call.kingdom, place, call.now);
    return after;
}

} // namespace AllianceTargets

void addAllianceTargetRules(Rules& rules) {
    rules.onTick.push_back(followTargets);
    rules.actions["locate_pve/despawn"] = despawn;
}

} // namespace veldrane::sandbox
