/*
 * Places, repairs, raids and clears away the buildings by which an alliance holds land. The
 * kingdom's `territory_building` records are the source; members' copies, tile records and the
 * owner table of each chunk are derived from them and sent again after a change. A raid takes
 * durability, a repair gives it back over time, and a building with none left becomes a ruin.
 * Repairs and ruins wait under `settle_at` in a due index, which the kingdom tick works off. A
 * changed record must be stored before its land is published, because chunkTerritory reads the
 * stored records.
 */
#include "platform/device/Digest.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Alliances.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/DueIndex.h"
#include "sandbox/rules/HostilePolicy.h"
#include "sandbox/rules/MapRules.h"
#include "sandbox/rules/Territory.h"

#include <algorithm>
#include <cstdint>
#include <set>

namespace veldrane::sandbox {

using namespace WorldLayout;
using namespace Alliances;

namespace {

constexpr std::string_view kBuildingClass = "AllianceTerritoryBuilding";
constexpr int kTerritoryOverlay = 9;
const std::string kNotMember = "alliance_error_not_member";

/// The lowest alliance rank that may place buildings, from the rank sheet.
int buildRank(Call& call) {
    // Zero doubles as "no rank found yet", and it is what comes back when no row has the flag;
    // builderAlliance then turns everybody away.
    int lowest = 0;
    for (const Value& row : call.content.sheet("AllianceRank").items())
        if (row["territory_build"] == "Y" && (lowest == 0 || row["rank"].integer() < lowest))
            lowest = row["rank"].integer();
    return lowest;
}

// Reads a key of the form province.chunk.tile, so "3.12.45" gives province 3, chunk 12, tile 45.
// Any other number of parts gives nothing.
std::optional<Place> placeOfKey(const std::string& key) {
    const std::vector<int> parts = [&] {
        std::vector<int> numbers;
        std::size_t start = 0;
        while (start <= key.size()) {
            // The last part has no dot after it, so the search result is capped at the key's
            // length; `start` then lands one past the end and stops the loop. A key that ends in a
            // dot still yields an empty last part.
            const std::size_t dot = std::min(key.find('.', start), key.size());
            numbers.push_back(Value(key.substr(start, dot - start)).integer());
            start = dot + 1;
        }
        return numbers;
    }();
    if (parts.size() != 3)
        return std::nullopt;
    return Place{parts[0], parts[1], parts[2]};
}

/// The tiles that a building of that width covers from its anchor, eastward and southward.
std::vector<Place> coveredTiles(const Place& anchor, int width) {
    std::vector<Place> tiles;
    // The offsets are added to map coordinates and not to tile ids, so a wide building may run
    // over into the neighbouring chunk. A position without a place is left out, which build
    // notices by counting the tiles.
    const Point origin = pointOf(anchor);
    for (int dy = 0; dy < width; ++dy)
        for (int dx = 0; dx < width; ++dx)
            if (const std::optional<Place> place = placeAt(anchor.province, {origin.x + dx, origin.y + dy}))
                tiles.push_back(*place);
    return tiles;
}

/// The territory record that the building's tiles carry, as the map shows it.
Value tileTerritory(const Value& building, const Value& alliance) {
    return {{"definition_id", building["definition_id"]},
            {"level", building["level"]},
            {"chunk_id", building["chunk_id"]},
            {"tile_id", building["tile_id"]},
            {"alliance_id", building["alliance_id"]},
            {"alliance_group_id", 0},
            {"alliance_tag", alliance["tag"]},
            {"alliance_name", alliance["name"]},
            {"static_emblem_id", alliance["emblem_id"].integer(1)},
            {"completed_ts", building["completed_ts"]},
            {"destroyed_ts", building["destroyed_ts"].number()},
            {"powered_ts", building["powered_ts"]},
            {"depowered_ts", building["destroyed_ts"].number()}};
}

// A building is placed without `destroyed_ts`; damage writes it when the building falls. A ruin
// keeps its record until clearRuin, so code that walks the records has to ask this.
bool isDestroyed(const Value& building) {
    return building["destroyed_ts"].number() > 0;
}

/// Tells the province of the land that a building claims or gives up: the map keeps its owners per chunk, so each
/// chunk within the building's reach is sent again whole, empty where nobody holds it any more.
void publishTerritory(Kingdom& kingdom, const Place& anchor, int reach) {
    if (reach <= 0)
        return;
    const Point centre = pointOf(anchor);
    std::set<int> chunks;
    // Nine points stand for the whole square of land: the anchor and those a full reach away at
    // each side and corner. While the reach is no greater than a chunk's width and height, each
    // chunk that the square touches holds one of them; a longer reach would need points in
    // between. Points that yield no place are skipped, and the set drops repeated chunks.
    for (const int dy : {-reach, 0, reach})
        for (const int dx : {-reach, 0, reach})
            if (const std::optional<Place> place = placeAt(anchor.province, {centre.x + dx, centre.y + dy}))
                chunks.insert(place->chunk);
    for (const int chunk : chunks) {
        Value territory = Territory::chunkTerritory(kingdom, anchor.province, chunk);
        // An absent table would not tell the map that the land was given up, so a chunk without
        // owners is sent as zeros, in the same layout that chunkTerritory uses.
        if (!territory.isPresent())
            territory =
                platform::base64Encode(std::string(static_cast<std::size_t>(kChunkWidth * kChunkHeight + 1) * 8, '\0'));
        kingdom.publish(
            provinceTopic(anchor.province), "EVENT_TILE_UPDATED",
            {{"chunks",
              Value::list({Value{
                  {"p_id", anchor.province}, {"c_id", chunk}, {"tiles", Value::list()}, {"territory", territory}}})}});
    }
}

/// Whether a tile lies within the reach of one of the alliance's powering buildings.
bool inTerritory(Kingdom& kingdom, const Value& allianceId, const Place& place) {
    // The closing dot belongs to the prefix: without it, alliance 12 would also match the keys of
    // alliance 120.
    for (const Value& building : kingdom.records("territory_building", allianceId.text() + ".")) {
        const int reach = building["effect_radius"].integer();
        // Ruins and buildings without a reach hold no land. The completion time plays no part, so
        // a building claims its land from the moment it is placed, just as in chunkTerritory.
        if (reach <= 0 || building["province_id"].integer() != place.province || isDestroyed(building))
            continue;
        const Place anchor{place.province, building["chunk_id"].integer(), building["tile_id"].integer()};
        if (distance(pointOf(anchor), pointOf(place)) <= reach)
            return true;
    }
    return false;
}

/// How many more buildings of a kind the alliance may place: each level that it has reached in the research of the
/// kind's donation category allows one, less those of the kind that stand.
int allowanceLeft(Call& call, const Value& alliance, const Value& definition) {
    int allowed = 0;
    const std::string category = definition["donation_category"].text();
    // Research at levels 2 and 1 in the category allows three buildings; with two of the kind in
    // place, one is left. A kind without a category gets no allowance at all.
    for (const Value& research : call.content.sheet("Research").items())
        if (!category.empty() && research["scope"] == "alliance" && research["research_category"] == category)
            allowed += completedResearchLevel(
                call.kingdom.record("alliance_research", alliance["id"].text() + "." + research["id"].text()));
    // Buildings still under construction use up the allowance, while a ruin gives its share back
    // at once, before it leaves the map.
    for (const Value& building : call.kingdom.records("territory_building", alliance["id"].text() + "."))
        if (building["definition_id"] == definition["id"] && !isDestroyed(building))
            --allowed;
    return allowed;
}

/// The caller's alliance, where the caller's rank may build.
Value builderAlliance(Call& call) {
    const Value alliance = allianceOf(call, call.player.id());
    require(alliance.isPresent(), kNotMember);
    const int rank = memberOf(call, alliance, call.player.id())["rank"].integer();
    const int needed = buildRank(call);
    require(needed > 0 && rank >= needed, "alliance_error_rank_not_allowed");
    return alliance;
}

/// Puts up one of the alliance's buildings on a free tile; it stands once its build time is over.
Value build(Call& call) {
    // All checks come before the first write, so a refused request uses up no id and leaves
    // neither a building nor marked tiles behind.
    const Value alliance = builderAlliance(call);
    const std::optional<Place> anchor = placeOfKey(call.text("tile_key"));
    require(anchor.has_value(), "territory_error_bad_tile");
    const Value definition = call.row("TerritoryBuilding", "uid"_k, call.text("building_uid"));
    require(allowanceLeft(call, alliance, definition) > 0, "territory_error_no_allowance");
    const Value level = definition["levels"].at(0);
    const int width = definition["tile_width"].integer(1);
    const std::vector<Place> tiles = coveredTiles(*anchor, width);
    // coveredTiles leaves out positions that are off the map, so a short count means that the
    // building would stick out over the edge.
    require(std::ssize(tiles) == width * width, "territory_error_bad_tile");
    for (const Place& place : tiles)
        require(isFreeForCity(call.kingdom, place), "territory_error_tile_taken");
    // A self-powered building needs no land around it, which is how an alliance without territory
    // can get its first. For the others only the anchor has to lie within the territory, not each
    // covered tile.
    const bool selfPowered = definition["self_powered"].truthy();
    require(selfPowered || inTerritory(call.kingdom, alliance["id"], *anchor), "territory_error_outside_territory");

    // The counter is shared by the whole kingdom, so building ids are unique across alliances and
    // are not used again after a ruin is cleared.
    Value counter = call.kingdom.record("counter", "territory_building");
    const int id = counter["next"].integer(1);
    call.kingdom.set("counter", "territory_building", {{"next", id + 1}});
    // The same key, alliance id and building id, is put together again in the due index, repair,
    // settleBuilding, raidTerritory and shareTerritoryWith. A change of its form has to be made in
    // all of them.
    const std::string key = alliance["id"].text() + "." + std::to_string(id);
    const double completed = call.now + level["build_time"].number();
    const double durability = level["durability"].number();
    const Value building =
        call.kingdom.set("territory_building", key,
                         {{"id", id},
                          {"alliance_id", alliance["id"]},
                          {"definition_id", definition["id"]},
                          {"level", 1},
                          {"province_id", anchor->province},
                          {"chunk_id", anchor->chunk},
                          {"tile_id", anchor->tile},
                          {"effect_radius", definition["effect_radius"].integer()},
                          {"placed_ts", call.now},
                          {"completed_ts", completed},
                          // Standing within the territory, it draws its power from there as soon as it is up.
                          {"powered_ts", completed},
                          {"drain",
                           {{"start_amount", durability},
                            {"updated_amount", durability},
                            {"updated_ts", call.now},
                            {"drain_rate", 0}}}});
    sendToMembers(call, alliance, kBuildingClass, key, building);
    // Each covered tile carries a copy of the building's state, so that any of them can show it.
    // publishBuilding has to refresh these copies whenever the building changes.
    for (const Place& place : tiles) {
        call.kingdom.set("tile", tileKey(place),
                         {{"province_id", place.province},
                          {"chunk_id", place.chunk},
                          {"tile_id", place.tile},
                          {"overlay", kTerritoryOverlay},
                          {"territory", tileTerritory(building, alliance)},
                          {"drain", building["drain"]}});
        publishTile(call.kingdom, place, call.now);
    }
    publishTerritory(call.kingdom, *anchor, definition["effect_radius"].integer());
    return Value::map();
}

// Seconds that a repair takes from nothing to full; a building that is half damaged needs half as
// long.
constexpr double kRepairSeconds = 600;
// The part of the full durability that one raid takes. Without repairs, a building of 1000 goes to
// 600, then 200, and falls at the third raid.
constexpr double kRaidShare = 0.4;
constexpr double kRuinSeconds = 3600;

/// The buildings by the minute in which a repair ends or a ruin leaves the map.
const DueIndex& buildingsDue() {
    // The function gives the key under which build stored the record; the index has to find the
    // building again by it.
    static const DueIndex index("territory_building", "settle_at", "territory_due", [](const Value& building) {
        return building["alliance_id"].text() + "." + building["id"].text();
    });
    return index;
}

/// The amount of a drain record now, as the client works it out.
double amountNow(const Value& drain, double now) {
    const double total = drain["start_amount"].number();
    // The rate is a loss per second, so a negative one fills the amount up. With 600 of 1000 at
    // the last update and a repair's rate of -1000/600, 60 seconds later it is 700. The clamp
    // keeps it from passing the full amount when the tick that ends the repair comes late.
    const double amount =
        drain["updated_amount"].number() - drain["drain_rate"].number() * (now - drain["updated_ts"].number());
    return std::clamp(amount, 0.0, total);
}

// Levels count from 1 but the list from 0. A missing level reads as 1, and a level of 0 is held at
// the first entry instead of reaching index -1.
Value levelOf(Call& call, const Value& building) {
    const Value definition = call.findRow("TerritoryBuilding", "id", building["definition_id"]);
    return definition["levels"].at(std::max(0, building["level"].integer(1) - 1));
}

/// Writes the building back and hands its new state to its alliance's members and to the map.
void publishBuilding(Call& call, const std::string& key, Value building) {
    call.kingdom.set("territory_building", key, building);
    const Value alliance = call.kingdom.record("alliance", building["alliance_id"].text());
    sendToMembers(call, alliance, kBuildingClass, key, building);
    const Place anchor{building["province_id"].integer(), building["chunk_id"].integer(),
                       building["tile_id"].integer()};
    const Value definition = call.findRow("TerritoryBuilding", "id", building["definition_id"]);
    for (const Place& place : coveredTiles(anchor, definition["tile_width"].integer(1))) {
        Value tile = call.kingdom.record("tile", tileKey(place));
        // A tile whose record is gone is left alone; writing it would bring back a tile with a
        // territory but without its position and overlay.
        if (!tile.isPresent())
            continue;
        tile.set("territory", tileTerritory(building, alliance));
        tile.set("drain", building["drain"]);
        call.kingdom.set("tile", tileKey(place), tile);
        publishTile(call.kingdom, place, call.now);
    }
}

/// Takes a ruin off the map: its tiles are free again and its members forget it.
void clearRuin(Call& call, const std::string& key, const Value& building) {
    const Value alliance = call.kingdom.record("alliance", building["alliance_id"].text());
    sendToMembers(call, alliance, kBuildingClass, key, Value());
    const Place anchor{building["province_id"].integer(), building["chunk_id"].integer(),
                       building["tile_id"].integer()};
    const Value definition = call.findRow("TerritoryBuilding", "id", building["definition_id"]);
    // The width and reach come from the definition and the anchor from the passed copy, so the
    // tiles can still be worked out once the record is gone.
    call.kingdom.remove("territory_building", key);
    for (const Place& place : coveredTiles(anchor, definition["tile_width"].integer(1))) {
        call.kingdom.remove("tile", tileKey(place));
        publishTile(call.kingdom, place, call.now);
    }
    publishTerritory(call.kingdom, anchor, definition["effect_radius"].integer());
}

/// A building takes a blow: it loses part of its durability, and falls at none.
void damage(Call& call, const std::string& key, Value building, double share) {
    Value drain = building["drain"];
    const double total = drain["start_amount"].number();
    // The share is taken from the full durability, not from what is left: at 500 of 1000, a share
    // of 0.4 leaves 100. amountNow first counts in what a running repair has restored so far.
    const double left = std::max(0.0, amountNow(drain, call.now) - total * share);
    building.set("drain",
                 Value{{"start_amount", total}, {"updated_amount", left}, {"updated_ts", call.now}, {"drain_rate", 0}});
    // A blow breaks off a running repair: the amount stands still at its present value and the
    // repair's due time is dropped. `repaired_ts` stays, so the cooldown goes on from the start of
    // the broken repair.
    building.set("repairing", 0);
    building.set("settle_at", Value());
    buildingsDue().unfile(call.kingdom, building);
    if (left <= 0) {
        building.set("destroyed_ts", call.now);
        // The due time now means the ruin's removal instead of a repair's end. It is set before
        // filing, because the index goes by this field.
        building.set("settle_at", call.now + kRuinSeconds);
        buildingsDue().file(call.kingdom, building);
    }
    publishBuilding(call, key, building);
    // Only a fall changes who holds land. This comes after publishBuilding, which has stored
    // `destroyed_ts`; earlier, chunkTerritory would still count the building as standing.
    if (left <= 0)
        publishTerritory(
            call.kingdom,
            {building["province_id"].integer(), building["chunk_id"].integer(), building["tile_id"].integer()},
            building["effect_radius"].integer());
}

/// Starts the repair of one of the alliance's damaged buildings: it fills up again over the repair time.
Value repair(Call& call) {
    const Value alliance = builderAlliance(call);
    const std::optional<Place> anchor = placeOfKey(call.text("tile_key"));
    require(anchor.has_value(), "territory_error_bad_tile");
    for (Value building : call.kingdom.records("territory_building", alliance["id"].text() + ".")) {
        // The key must name the anchor; another tile that the building covers does not find it.
        if (building["province_id"].integer() != anchor->province || building["chunk_id"].integer() != anchor->chunk ||
            building["tile_id"].integer() != anchor->tile)
            continue;
        require(!isDestroyed(building) && building["completed_ts"].number() <= call.now,
                "territory_error_cannot_repair");
        const Value level = levelOf(call, building);
        require(level["durability"].number() > 0, "territory_error_cannot_repair");
        require(building["repairing"].number() <= 0, "territory_error_repairing");
        // The cooldown runs from the start of the last repair, as `repaired_ts` is written when
        // one begins. A building that was never repaired has no such time and passes.
        require(call.now - building["repaired_ts"].number() >= level["repair_cooldown"].number() ||
                    building["repaired_ts"].number() <= 0,
                "territory_error_repair_cooldown");
        const Value drain = building["drain"];
        const double total = drain["start_amount"].number();
        const double amount = amountNow(drain, call.now);
        // The amount is never below zero, so passing this also means that the total is above zero
        // and the division further down has a divisor.
        require(amount < total, "territory_error_not_damaged");
        building.set("drain", Value{{"start_amount", total},
                                    {"updated_amount", amount},
                                    {"updated_ts", call.now},
                                    {"drain_rate", -total / kRepairSeconds}});
        building.set("repairing", 1);
        building.set("repaired_ts", call.now);
        // The rate is that of a full repair, so only the missing part takes time: at 600 of 1000,
        // the missing 400 take 400 * 600 / 1000 = 240 seconds.
        building.set("settle_at", call.now + (total - amount) * kRepairSeconds / total);
        buildingsDue().file(call.kingdom, building);
        publishBuilding(call, alliance["id"].text() + "." + building["id"].text(), building);
        return Value::map();
    }
    // Reached only when none of the alliance's buildings has its anchor on that tile.
    require(false, "territory_error_no_building");
    return Value::map();
}

/// A repair that has filled its building up ends; a ruin that has stood long enough leaves the map.
void settleBuilding(Call& call, Value building) {
    const std::string key = building["alliance_id"].text() + "." + building["id"].text();
    // One due time serves two ends, and `destroyed_ts` tells them apart: a ruin is cleared,
    // anything else is a repair that is over.
    if (isDestroyed(building)) {
        clearRuin(call, key, building);
        return;
    }
    const Value drain = building["drain"];
    if (building["repairing"].number() <= 0)
        return;
    // The amount is set to the full value outright and the rate to zero, so neither rounding nor
    // the moment of the tick leaves the building a little short.
    building.set("drain", Value{{"start_amount", drain["start_amount"]},
                                {"updated_amount", drain["start_amount"]},
                                {"updated_ts", call.now},
                                {"drain_rate", 0}});
    building.set("repairing", 0);
    building.set("settle_at", Value());
    publishBuilding(call, key, building);
}

void settleDueBuildings(Kingdom& kingdom, ContentServer& content, const Rules& rules, double now) {
    for (const Value& building : buildingsDue().due(kingdom, now)) {
        buildingsDue().unfile(kingdom, building);
        const Value alliance = kingdom.record("alliance", building["alliance_id"].text());
        Player* leader = alliance.isPresent() ? kingdom.player(alliance["leader_id"].integer()) : nullptr;
        if (!leader)
            continue;
        // The helpers work on a Call, which needs a player, but a tick has none; the alliance's
        // leader stands in as the caller.
        Call call{.player = *leader, .kingdom = kingdom, .content = content, .now = now, .rules = &rules};
        settleBuilding(call, building);
    }
}

/// Whether the bot may hurt what the alliance holds: only where it may act on every one of its members.
bool mayRaid(Call& call, const Value& alliance) {
    for (const Value& member : membersOf(call, alliance)) {
        // One member whom the bot may not touch shields the whole alliance, and so does a member
        // whose player cannot be found.
        const Player* player = playerOf(call, member["user_id"].integer());
        if (!player || !botMayActOn(call, *player))
            return false;
    }
    return true;
}

/// A bot of one alliance raids a standing building of another, when it finds one that can be hurt.
void raidTerritory(Call& call, Dice& dice) {
    const Value own = allianceOf(call, call.player.id());
    if (!own.isPresent())
        return;
    std::vector<Value> targets;
    // Buildings under construction, ruins and the bot's own are passed over. So are those without
    // durability, which damage would fell at the first blow, since nothing is left of zero. The
    // walk through the members comes last, for buildings that passed the rest.
    for (const Value& building : call.kingdom.records("territory_building"))
        if (building["alliance_id"] != own["id"] && !isDestroyed(building) &&
            building["completed_ts"].number() <= call.now && levelOf(call, building)["durability"].number() > 0 &&
            mayRaid(call, call.kingdom.record("alliance", building["alliance_id"].text())))
            targets.push_back(building);
    if (targets.empty())
        return;
    const Value& target = targets[static_cast<std::size_t>(dice.integer(0, std::ssize(targets) - 1))];
    damage(call, target["alliance_id"].text() + "." + target["id"].text(), target, kRaidShare);
}

/// The alliance's territory is open to every player from the first login.
void openTerritory(Call& call, Value&) {
    constexpr const char* kFeature = "AllianceTerritoryFeature";
    // The time of the first opening is kept: later logins find it set and write nothing.
    if (!call.player.isBot() && !call.player.record("GameFeatureCohort", "Global")[kFeature].truthy())
        call.player.set("GameFeatureCohort", "Global", {{kFeature, call.now}});
}

} // namespace

namespace Alliances {

// Brings a player's copies in line with a change of membership: joining hands over each building
// of the alliance, ruins included, and leaving takes them away. The keys are those that
// publishBuilding sends under, so later updates replace these copies.
void shareTerritoryWith(Call& call, const Value& alliance, Player& player, bool joined) {
    for (const Value& building : call.kingdom.records("territory_building", alliance["id"].text() + ".")) {
        const std::string key = alliance["id"].text() + "." + building["id"].text();
        if (joined)
            player.set(kBuildingClass, key, building);
        else
            player.remove(kBuildingClass, key);
    }
}

} // namespace Alliances

namespace Territory {

bool holdsTile(Kingdom& kingdom, const Value& allianceId, int province, int chunk, int tile) {
    return inTerritory(kingdom, allianceId, {province, chunk, tile});
}

Value chunkTerritory(Kingdom& kingdom, int province, int chunk) {
    std::string bytes;
    for (const Value& building : kingdom.records("territory_building")) {
        const int reach = building["effect_radius"].integer();
        if (reach <= 0 || building["province_id"].integer() != province || building["destroyed_ts"].number() > 0)
            continue;
        const Point centre = pointOf({province, building["chunk_id"].integer(), building["tile_id"].integer()});
        const auto owner = static_cast<std::uint64_t>(building["alliance_id"].integer64());
        // Tile ids start at 1, which leaves slot 0 as zeros and makes the table one slot longer
        // than the chunk has tiles.
        for (int tile = 1; tile <= kChunkWidth * kChunkHeight; ++tile) {
            if (distance(pointOf({province, chunk, tile}), centre) > reach)
                continue;
            // The table is made only once a held tile turns up, so an empty string at the end
            // means that no territory reaches the chunk.
            if (bytes.empty())
                bytes.assign(static_cast<std::size_t>(kChunkWidth * kChunkHeight + 1) * 8, '\0');
            // The highest byte goes first: alliance 258 on tile 1 puts 1 into byte 14 and 2 into
            // byte 15. Where reaches overlap, the building that comes later in the records
            // overwrites the earlier one.
            for (int byte = 0; byte < 8; ++byte)
                bytes[static_cast<std::size_t>(tile * 8 + byte)] =
                    static_cast<char>((owner >> (8 * (7 - byte))) & 0xFF);
        }
    }
    return bytes.empty() ? Value() : Value(platform::base64Encode(bytes));
}

} // namespace Territory

void addTerritoryRules(Rules& rules) {
    rules.actions["allianceterritory/build"] = build;
    rules.actions["allianceterritory/repair"] = repair;
    rules.botMoves.push_back({"raid_territory", 0.2, raidTerritory});
    rules.onKingdomTick.push_back(settleDueBuildings);
    rules.onLogin.push_back(openTerritory);
}

} // namespace veldrane::sandbox
