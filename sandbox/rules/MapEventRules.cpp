#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/MapRules.h"
#include "sandbox/rules/RuinMarches.h"
#include "sandbox/rules/WorldLayout.h"
#include "sandbox/rules/WorldMarkets.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

// The market's week on the map: while the kingdom's market event runs, a few prowlers roam around each province's
// black market, and an old mill stands ruined beside it for anyone to take and raise. Each belongs to the event (its
// tile names the event), so the map counts down to the event's end above it; when the event ends they leave the map,
// the mill's holder and guards go home, and the next event brings its own.

namespace veldrane::sandbox {
namespace {

using namespace WorldLayout;

constexpr const char* kProwlerUid = "wmo_market_prowler";
constexpr int kProwlersPerMarket = 2;
/// The ruin definition of the event's mill.
constexpr int kRuinDataId = 1;
constexpr int kRuinType = 0;
constexpr int kRuinIdle = 1;
/// Control point ids of the event's ruins, apart from those of the players' own ruins.
constexpr int kRuinPointBase = 90000;
/// How near the market they stand, in tiles.
constexpr int kNearest = 2;
constexpr int kFarthest = 6;

Value rowOf(ContentServer& content, const std::string& sheet, Key field, const Value& value) {
    for (const Value& row : content.sheet(sheet).items())
        if (row[field] == value)
            return row;
    return {};
}

Place placeOf(const Value& record) {
    return {record["province_id"].integer(), record["chunk_id"].integer(), record["tile_id"].integer()};
}

/// Whether the tile still holds what the event put there: a tile that another has taken since is not the event's.
bool stillThere(const Value& tile, const Value& record) {
    return tile["overlay"].integer() == record["overlay"].integer() &&
           tile["event_id"].integer() == record["event_id"].integer() &&
           tile["object_id"].integer() == record["object_id"].integer();
}

bool ofRun(const Value& record, const std::optional<WorldMarkets::Event>& running) {
    return running && record["event_id"].integer() == running->id && record["event_start"].number() == running->start;
}

/// Free tiles ring by ring around the market, from the nearest allowed ring out.
std::vector<Place> freeTilesAround(Kingdom& kingdom, const Value& market, int wanted) {
    std::vector<Place> found;
    const int province = market["province_id"].integer();
    const Point centre = pointOf(placeOf(market));
    for (int ring = kNearest; ring <= kFarthest && std::ssize(found) < wanted; ++ring) {
        for (int y = centre.y - ring; y <= centre.y + ring && std::ssize(found) < wanted; ++y) {
            for (int x = centre.x - ring; x <= centre.x + ring && std::ssize(found) < wanted; ++x) {
                if (distance({x, y}, centre) != ring)
                    continue;
                const std::optional<Place> place = placeAt(province, {x, y});
                if (place && isFreeForCity(kingdom, *place) && !kingdom.record("tile", tileKey(*place)))
                    found.push_back(*place);
            }
        }
    }
    return found;
}

/// The tile goes back to bare land, and the map hears of it.
void clearTile(Kingdom& kingdom, const Value& record, double now) {
    const Place place = placeOf(record);
    kingdom.remove("event_tile", tileKey(place));
    if (!stillThere(kingdom.record("tile", tileKey(place)), record))
        return;
    kingdom.remove("tile", tileKey(place));
    publishTile(kingdom, place, now);
}

/// What an ended event, or an earlier run, put on the map leaves it. A held ruin waits for its holder's next call,
/// which sends the holder's troops home with it.
void sendAway(Kingdom& kingdom, const std::optional<WorldMarkets::Event>& running, double now) {
    for (const Value& record : kingdom.records("event_tile")) {
        if (ofRun(record, running))
            continue;
        const Value tile = kingdom.record("tile", tileKey(placeOf(record)));
        if (stillThere(tile, record) && tile["user_id"].integer() > 0)
            continue;
        clearTile(kingdom, record, now);
    }
}

void put(Kingdom& kingdom, const Place& place, Value fields, const WorldMarkets::Event& event, double now) {
    fields.set("province_id", place.province);
    fields.set("chunk_id", place.chunk);
    fields.set("tile_id", place.tile);
    fields.set("event_id", event.id);
    fields.set("last_updated", 0);
    kingdom.set("tile", tileKey(place), fields);
    kingdom.set("event_tile", tileKey(place),
                {{"province_id", place.province},
                 {"chunk_id", place.chunk},
                 {"tile_id", place.tile},
                 {"overlay", fields["overlay"]},
                 {"object_id", fields["object_id"]},
                 {"event_id", event.id},
                 {"event_start", event.start}});
    publishTile(kingdom, place, now);
}

/// Once for each run of the event, its prowlers and its mill come near every market.
void bringIn(Kingdom& kingdom, ContentServer& content, const WorldMarkets::Event& event, double now) {
    const std::string run = std::to_string(event.id) + "." + std::to_string(static_cast<long long>(event.start));
    if (kingdom.record("event_run", run))
        return;
    kingdom.set("event_run", run, {{"event_id", event.id}, {"event_start", event.start}});
    const Value prowler = rowOf(content, "WorldMapObjects", "uid", kProwlerUid);
    const Value fight = prowler ? rowOf(content, "WorldMapCombatObjects", "uid", prowler["ref_uid"]) : Value();
    const Value mill = rowOf(content, "RuinControlPointData", "id", kRuinDataId);
    for (const Value& market : kingdom.records("market")) {
        const std::vector<Place> places = freeTilesAround(kingdom, market, kProwlersPerMarket + 1);
        std::size_t next = 0;
        if (mill && next < places.size())
            put(kingdom, places[next++],
                {{"overlay", static_cast<int>(Overlay::RuinControlPoint)},
                 {"object_id", kRuinPointBase + market["province_id"].integer()},
                 {"ruin_data_id", kRuinDataId},
                 {"ruin_type", kRuinType},
                 {"ruin_level", 1},
                 {"ruin_control_point_state", kRuinIdle},
                 {"event_end_time", event.end},
                 {"visible", true}},
                event, now);
        for (int count = 0; fight && count < kProwlersPerMarket && next < places.size(); ++count)
            put(kingdom, places[next++],
                {{"overlay", static_cast<int>(Overlay::Creature)},
                 {"object_id", prowler["id"]},
                 {"level", fight["level"].integer(1)},
                 {"health", fight["max_health"].number(1)},
                 {"max_health", fight["max_health"].number(1)}},
                event, now);
    }
}

void followEvent(Kingdom& kingdom, ContentServer& content, const Rules&, double now) {
    const std::optional<WorldMarkets::Event> running = WorldMarkets::runningEvent(kingdom, now);
    sendAway(kingdom, running, now);
    if (running)
        bringIn(kingdom, content, *running, now);
}

/// The player's hold on a ruin of an ended event ends with it: the holder's troops and the guards go home, and the
/// ruin leaves the map.
void giveUpEndedRuins(Call& call) {
    const std::optional<WorldMarkets::Event> running = WorldMarkets::runningEvent(call.kingdom, call.now);
    for (const Value& record : call.kingdom.records("event_tile")) {
        if (ofRun(record, running) || record["overlay"].integer() != static_cast<int>(Overlay::RuinControlPoint))
            continue;
        const Value tile = call.kingdom.record("tile", tileKey(placeOf(record)));
        if (!stillThere(tile, record) || tile["user_id"].integer() != call.player.id())
            continue;
        RuinMarches::release(call, placeOf(record));
        clearTile(call.kingdom, record, call.now);
    }
}

/// A ruin that the player holds is given up when its event ends.
std::optional<double> heldRuinEnds(const Call& call) {
    std::optional<double> at;
    for (const Value& record : call.kingdom.records("event_tile")) {
        if (record["overlay"].integer() != static_cast<int>(Overlay::RuinControlPoint))
            continue;
        const Value tile = call.kingdom.record("tile", tileKey(placeOf(record)));
        const double ends = tile["event_end_time"].number();
        if (stillThere(tile, record) && tile["user_id"].integer() == call.player.id() && ends > call.now &&
            (!at || ends < *at))
            at = ends;
    }
    return at;
}

} // namespace

void addMapEventRules(Rules& rules) {
    rules.onKingdomTick.push_back(followEvent);
    rules.onTick.push_back(giveUpEndedRuins);
    rules.dueWork.push_back(heldRuinEnds);
}

} // namespace veldrane::sandbox
