#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Alliances.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/Crafting.h"
#include "sandbox/rules/MapRules.h"
#include "sandbox/rules/RuinMarches.h"
#include "sandbox/rules/TextBounds.h"
#include "sandbox/rules/WorldLayout.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace veldrane::sandbox {
namespace {

using namespace WorldLayout;

/// The control point states, as the client knows them.
constexpr int kStateIdle = 1;

/// The ruins that stand around a new city, by type, with their level and whether the city's lord holds it. The place
/// is an offset in tiles from the city.
struct RuinSpot {
    int type;
    int level;
    bool held;
    Point offset;
};
constexpr std::array<RuinSpot, 4> kRuinSpots{{
    {0, 1, true, {2, 0}},
    {1, 1, false, {-2, 1}},
    {2, 2, false, {1, 3}},
    {3, 1, false, {-1, -3}},
}};

/// The first ruin definition of that type that the content has; absent when it has none.
Value definitionOfType(ContentServer& content, int type) {
    for (const Value& row : content.sheet("RuinControlPointData").items())
        if (row["type"].integer(-1) == type)
            return row;
    return {};
}

Value definitionOf(Call& call, const Value& tile) {
    for (const Value& row : call.content.sheet("RuinControlPointData").items())
        if (row["id"].integer() == tile["ruin_data_id"].integer())
            return row;
    return {};
}

/// The buffs that a ruin of that level lays on its tile, by uid and separated by commas, as the map's tile record
/// carries them; empty when the level lays none.
std::string tileBuffsOf(const Value& definition, int level) {
    const Value levels = definition["levels"];
    if (level < 1 || !levels.isTable() || level > static_cast<int>(levels.size()))
        return {};
    std::string uids;
    for (const Value& effect : levels.at(static_cast<std::size_t>(level - 1))["tile_effects"].items()) {
        if (effect["UID"].text().empty())
            continue;
        uids += (uids.empty() ? "" : ",") + effect["UID"].text();
    }
    return uids;
}

/// The free tile nearest to the wanted one, within a few tiles of it.
std::optional<Place> freeTileNear(Kingdom& kingdom, int province, Point wanted) {
    constexpr int kReach = 3;
    for (int ring = 0; ring <= kReach; ++ring) {
        for (int y = wanted.y - ring; y <= wanted.y + ring; ++y) {
            for (int x = wanted.x - ring; x <= wanted.x + ring; ++x) {
                if (distance({x, y}, wanted) != ring)
                    continue;
                if (const auto place = placeAt(province, {x, y}); place && isFreeForCity(kingdom, *place))
                    return place;
            }
        }
    }
    return std::nullopt;
}

/// A client's city stands among a handful of ruins, one of each type; the nearest is its lord's from the start.
void placeRuins(Call& call) {
    const std::string owner = std::to_string(call.player.id());
    if (call.player.isBot() || call.kingdom.record("ruins", owner).isPresent())
        return;
    const auto city = cityPlace(call);
    if (!city)
        return;
    const Point at = pointOf(*city);
    Value placed = Value::list();
    for (int index = 0; const RuinSpot& spot : kRuinSpots) {
        ++index;
        const Value definition = definitionOfType(call.content, spot.type);
        const auto place = freeTileNear(call.kingdom, city->province, {at.x + spot.offset.x, at.y + spot.offset.y});
        if (!definition || !place)
            continue;
        Value fields{{"province_id", place->province},
                     {"chunk_id", place->chunk},
                     {"tile_id", place->tile},
                     {"overlay", static_cast<int>(Overlay::RuinControlPoint)},
                     {"object_id", call.player.id() * 10 + index},
                     {"ruin_data_id", definition["id"]},
                     {"ruin_type", spot.type},
                     {"ruin_level", spot.level},
                     {"ruin_control_point_state", kStateIdle},
                     {"tile_buffs", tileBuffsOf(definition, spot.level)},
                     {"visible", true},
                     {"last_updated", call.now}};
        if (spot.held) {
            fields.set("user_id", call.player.id());
            fields.set("empire_id", call.player.record("empire", "1")["id"].integer(1));
            fields.set("city_id", Value(kCityKey).integer());
            fields.set("army_id", 0);
        }
        call.kingdom.set("tile", tileKey(*place), fields);
        placed.push(tileKey(*place));
    }
    call.kingdom.set("ruins", owner, {{"tiles", placed}});
}

/// The ruin that `tile_key` names ("1.5.130"); refuses the call when no ruin stands there.
std::pair<Place, Value> requestedRuin(Call& call) {
    const std::string key = call.text("tile_key");
    Place place;
    require(std::sscanf(key.c_str(), "%d.%d.%d", &place.province, &place.chunk, &place.tile) == 3,
            "error_invalid_tile");
    const Value tile = call.kingdom.record("tile", tileKey(place));
    require(tile["overlay"].integer() == static_cast<int>(Overlay::RuinControlPoint), "error_invalid_tile");
    return {place, tile};
}

bool holds(const Call& call, const Value& tile) {
    return tile["user_id"].integer() == call.player.id();
}

/// Raises the player's ruin by one level, for the costs of that level.
Value upgrade(Call& call) {
    const auto [place, tile] = requestedRuin(call);
    require(holds(call, tile), "upgrade_not_owner_desc");
    const int next = tile["ruin_level"].integer() + 1;
    require(call.integer("expect_level") == next, "error_request_failed");
    const Value levels = definitionOf(call, tile)["levels"];
    require(levels.isTable() && next <= static_cast<int>(levels.size()), "ruin_max_level");
    payCosts(call, levels.at(static_cast<std::size_t>(next - 1))["costs"]);
    call.kingdom.set("tile", tileKey(place),
                     {{"ruin_level", next}, {"tile_buffs", tileBuffsOf(definitionOf(call, tile), next)}});
    publishTile(call.kingdom, place, call.now);
    return {{"ruin_level", next}};
}

/// The holder names its ruin, for every player who looks at it, until the ruin changes hands.
Value rename(Call& call) {
    const auto [place, tile] = requestedRuin(call);
    require(holds(call, tile), "upgrade_not_owner_desc");
    const std::string name = TextBounds::bounded(TextBounds::kRuinName, call.text("name"));
    call.kingdom.set("tile", tileKey(place), {{"custom_name", name}});
    publishTile(call.kingdom, place, call.now);
    return {{"custom_name", name}};
}

/// The player's ruin stands empty again, and the troops that held and guarded it go home.
Value abandon(Call& call) {
    const auto [place, tile] = requestedRuin(call);
    require(holds(call, tile), "upgrade_not_owner_desc");
    RuinMarches::release(call, place);
    return {};
}

/// The holder gives its ruin to another member of its alliance whose city stands in the ruin's province, as no ruin
/// takes a holder from abroad. The holder's troops and the guards go home, and the member holds it by its city.
Value transfer(Call& call) {
    const auto [place, tile] = requestedRuin(call);
    require(holds(call, tile), "upgrade_not_owner_desc");
    const int to = call.integer("user_id");
    const Value mine = Alliances::allianceOf(call, call.player.id());
    const Value theirs = Alliances::allianceOf(call, to);
    Player* member = to != call.player.id() ? call.kingdom.player(to) : nullptr;
    require(member && mine.isPresent() && theirs.isPresent() && mine["id"] == theirs["id"], "ruin_transfer_not_member");
    require(member->record("city", kCityKey)["map"]["province_id"].integer() == place.province,
            "ruin_transfer_foreign_province");
    RuinMarches::release(call, place, {}, false);
    call.kingdom.set("tile", tileKey(place),
                     {{"user_id", to},
                      {"empire_id", member->record("empire", "1")["id"].integer(1)},
                      {"city_id", Value(kCityKey).integer()},
                      {"army_id", 0}});
    RuinMarches::contest(call, place);
    publishTile(call.kingdom, place, call.now);
    // A ruin of an event goes with the event's end, whether or not its new holder plays meanwhile.
    call.kingdom.dueWorkChanged(to);
    return {};
}

/// The ruin that `province_id` and `control_point_id` name; refuses the call when there is none.
Value ruinAtPoint(Call& call) {
    const int province = call.integer("province_id");
    const int point = call.integer("control_point_id");
    for (const Value& tile : call.kingdom.records("tile", std::to_string(province) + "."))
        if (tile["overlay"].integer() == static_cast<int>(Overlay::RuinControlPoint) &&
            tile["object_id"].integer() == point)
            return tile;
    throw Refusal("error_invalid_tile");
}

/// How many more troops of each group may reinforce the ruin: room at the player's own ruin or at an ally's that
/// takes allies, none at any other.
Value displayInfo(Call& call) {
    const Value tile = ruinAtPoint(call);
    Value counts = Value::map();
    for (const Value& group : call.content.sheet("DeploymentGroup").items())
        counts.set(group["uid"].text(), RuinMarches::guardRoom(call, tile));
    return {{"remaining_count", counts}, {"province_buff", Value::map()}};
}

/// The armies that hold and guard the ruin, and the room left for more.
Value reinforcements(Call& call) {
    const Value tile = ruinAtPoint(call);
    return {{"reinforcements", RuinMarches::standingAt(call, tile)}, {"room", RuinMarches::guardRoom(call, tile)}};
}

} // namespace

void addRuinRules(Rules& rules) {
    rules.onSettle.push_back(placeRuins);
    rules.onKingdomTick.push_back(RuinMarches::moveOnPeriods);
    rules.actions["ruin/upgrade"] = upgrade;
    rules.actions["ruin/transfer"] = transfer;
    rules.actions["ruin/abandon"] = abandon;
    rules.actions["ruin/rename"] = rename;
    rules.actions["ruin/get_remaining_reinforcement_count_and_province_buff"] = displayInfo;
    rules.actions["ruin/get_ruin_vassal_display_info"] = displayInfo;
    rules.actions["ruin/get_ruin_shrine_display_info"] = displayInfo;
    rules.actions["ruin/get_reinforcements"] = reinforcements;
}

} // namespace veldrane::sandbox
