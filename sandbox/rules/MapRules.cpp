#include "sandbox/rules/MapRules.h"
#include "base/Json.h"
#include "base/Strings.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/AllianceTargets.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/Cosmetics.h"
#include "sandbox/rules/HostilePolicy.h"
#include "sandbox/rules/Inventory.h"
#include "sandbox/rules/PrivateTiles.h"
#include "sandbox/rules/Territory.h"
#include "sandbox/rules/TextBounds.h"
#include "sandbox/rules/WorldLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace veldrane::sandbox {
namespace {

using namespace WorldLayout;

constexpr int kDefaultBookmarkLimit = 20;
constexpr int kMaxBookmarkLimit = 50;
constexpr int kMidMipLevel = 8;
constexpr int kHighMipLevel = 128;
constexpr std::string_view kTileUpdated = "EVENT_TILE_UPDATED";

} // namespace

std::string provinceTopic(int province) {
    return "province." + std::to_string(province);
}

namespace {

/// The titles that a player holds as the ruler of the realm's provinces, each with its province.
Value titlesOf(Kingdom& kingdom, int userId) {
    Value titles = Value::list();
    for (const auto& [province, ruler] : kingdom.record("realm", "rulers").fields())
        if (ruler.isTable() && ruler["king_user_id"].integer() == userId && ruler["title_id"].integer() > 0)
            titles.push(
                Value{{"title_id", ruler["title_id"]}, {"province_id", Value(std::string(province)).integer()}});
    return titles;
}

/// The heroes that a player's prison holds, and the bounty on them, which their owners' hero records keep. A prison's
/// key is the city, the owner, the owner's city and the hero: "1.7.1.3".
std::pair<int, double> prisonOf(Kingdom& kingdom, const Player& captor) {
    int heroes = 0;
    double bounty = 0;
    for (const auto& [key, held] : captor.records("captured_hero").fields()) {
        const std::vector<std::string> parts = strings::split(key, ".");
        const Player* owner = parts.size() == 4 ? kingdom.player(Value(parts[1]).integer()) : nullptr;
        ++heroes;
        if (owner)
            bounty += owner->record("hero", Key(parts[3]))["bounty"].number();
    }
    return {heroes, bounty};
}

} // namespace

/// For a city, its owner's name, level, alliance, titles, prison and team are read from the owner's own records and the
/// realm's.
Value tileEntry(Kingdom& kingdom, const Value& tile) {
    Value entry = Value::map();
    // A wonder of a kingdom made before it lost its object id keeps one, which the map would draw as that object.
    const bool wonder = tile["overlay"].integer() == static_cast<int>(Overlay::Wonder);
    for (const auto& [key, value] : tile.fields())
        if (!(wonder && key == "object_id"))
            entry.set(key, value);
    entry.set("id", tile["tile_id"]);
    if (tile["overlay"].integer() == static_cast<int>(Overlay::Creature))
        entry.set("c_level", tile["level"]);
    if (const Value owner = tile["user_id"]; owner.isPresent()) {
        if (Player* player = kingdom.player(owner.integer())) {
            const Value city = player->record("city", kCityKey);
            entry.set("empire_name", player->record("empire", "1")["name"]);
            entry.set("city_name", city["name"]);
            entry.set("city_level", city["level"].integer(1));
            // The holder's VIP level, for the badge that a resource tile's popup shows beside its occupier.
            entry.set("vip_level", player->record("UserVip", "1")["vip_level"].integer(0));
        }
        if (tile["overlay"].integer() == static_cast<int>(Overlay::City)) {
            if (const Value titles = titlesOf(kingdom, owner.integer()); !titles.empty())
                entry.set("titles", titles);
            if (const Player* player = kingdom.player(owner.integer())) {
                // The owner's skin of its city, when it shows one.
                if (const auto skin = Cosmetics::shown(*player, Cosmetics::kCity))
                    entry.set("vanity", skin->id);
                const auto [heroes, bounty] = prisonOf(kingdom, *player);
                entry.set("captured_heroes_total", heroes);
                entry.set("bounty_total", bounty);
                // The team that the owner joined with a team event's token, and that event.
                if (const Value team = player->notes()["team"]; team.isTable()) {
                    entry.set("team_icon", team["team_id"]);
                    entry.set("event_id", team["event_id"]);
                }
            }
        }
        entry.set("alliance_id", kingdom.record("membership", owner.text())["alliance_id"].integer());
    }
    return entry;
}

void publishTile(Kingdom& kingdom, const Place& place, double now) {
    Value tile = kingdom.record("tile", tileKey(place));
    Value tiles = Value::list();
    if (tile.isPresent()) {
        tile = kingdom.set("tile", tileKey(place), {{"last_updated", now}});
        tiles.push(tileEntry(kingdom, tile));
    } else {
        tiles.push(Value{{"id", place.tile}, {"tile_id", place.tile}, {"overlay", 0}, {"last_updated", now}});
    }
    kingdom.publish(
        provinceTopic(place.province), std::string(kTileUpdated),
        {{"chunks", Value::list({Value{{"p_id", place.province}, {"c_id", place.chunk}, {"tiles", tiles}}})}});
}

Value marchesIn(Kingdom& kingdom, int province) {
    Value marches = Value::map();
    for (const Value& march : kingdom.records("march")) {
        if (march["from_province_id"].integer() == province || march["dest_province_id"].integer() == province)
            marches.set(march["key"].text(), march);
    }
    return marches;
}

namespace {

Value chunkEntry(Kingdom& kingdom, int province, int chunk) {
    Value tiles = Value::list();
    for (const Value& tile : kingdom.records("tile", chunkTilesPrefix(province, chunk)))
        tiles.push(tileEntry(kingdom, tile));
    Value entry{{"p_id", province}, {"c_id", chunk}, {"tiles", tiles}};
    // The land under every tile, occupied or not: the map draws what the kingdom judges by.
    if (const Value land = kingdom.record("chunk", chunkKey(province, chunk))["terrain"]; land.isText())
        entry.set("terrain", land);
    if (const Value territory = Territory::chunkTerritory(kingdom, province, chunk); territory.isPresent())
        entry.set("territory", territory);
    return entry;
}

bool isChunk(int province, int chunk) {
    return hasTiles(province) && chunk >= 1 && chunk <= kChunkColumns * kChunkRows;
}

/// The alliances that own the cities of these chunks, for the client to lay into their tiles.
Value alliancesOf(Kingdom& kingdom, const Value& chunks) {
    Value alliances = Value::map();
    for (const Value chunk : chunks.items()) {
        for (const Value tile : chunk["tiles"].items()) {
            const int id = tile["alliance_id"].integer();
            if (id <= 0 || alliances[std::to_string(id)].isPresent())
                continue;
            const Value alliance = kingdom.record("alliance", std::to_string(id));
            alliances.set(std::to_string(id), {{"alliance_name", alliance["name"]}, {"alliance_tag", alliance["tag"]}});
        }
    }
    return alliances;
}

Value getOverlayInfo(Call& call) {
    Value chunks = Value::list();
    std::vector<int> watched;
    for (const Value wanted : call.json("chunks").items()) {
        const int province = wanted["p"].integer();
        const int chunk = wanted["c"].integer();
        if (!isChunk(province, chunk))
            continue;
        Value entry = chunkEntry(call.kingdom, province, chunk);
        PrivateTiles::addToChunk(call, entry, province, chunk);
        AllianceTargets::addToChunk(call, entry, province, chunk);
        chunks.push(entry);
        if (std::find(watched.begin(), watched.end(), province) == watched.end())
            watched.push_back(province);
    }
    // The player hears of changes in the provinces it looks at, and of no others.
    for (const int province : kMappedProvinces)
        call.kingdom.watch(call.player.id(), provinceTopic(province),
                           std::find(watched.begin(), watched.end(), province) != watched.end());
    // The marches of other players in view; the player's own come as its army records.
    Value marches = Value::list();
    for (const int province : watched) {
        for (const auto& [key, march] : marchesIn(call.kingdom, province).fields()) {
            if (march["user_id"].integer() != call.player.id())
                marches.push(march);
        }
    }
    return {{"chunks", chunks}, {"alliances", alliancesOf(call.kingdom, chunks)}, {"marches", marches}};
}

Value getMapTileInfo(Call& call) {
    const Place place{call.integer("province_id"), call.integer("chunk_id"), call.integer("tile_id")};
    const Value tile = call.kingdom.record("tile", tileKey(place));
    Value info = Value::map();
    if (!tile.isPresent())
        return info;
    for (const auto& [key, value] : tileEntry(call.kingdom, tile).fields())
        info.set(key, value);
    info.set("terrain", static_cast<int>(terrainAt(call.kingdom, place)));
    return info;
}

Value getProvinceInfo(Call& call) {
    const int province = call.integer("province_id");
    Value chunks = Value::list();
    for (int chunk = 1; isChunk(province, chunk); ++chunk)
        chunks.push(chunkEntry(call.kingdom, province, chunk));
    return {{"chunks", chunks}};
}

/// The icons of a whole province fit in one macro chunk at either level, keyed by its first chunk.
Value macroChunkOf(Kingdom& kingdom, int province, int mipLevel) {
    Value chunks = Value::map();
    for (int chunk = 1; isChunk(province, chunk); ++chunk) {
        Value record = {
            {"cities", Value::map()}, {"pves", Value::map()}, {"resources", Value::map()}, {"wonder", Value::map()}};
        for (const Value& tile : kingdom.records("tile", chunkTilesPrefix(province, chunk))) {
            const Value entry = tileEntry(kingdom, tile);
            const std::string id = tile["tile_id"].text();
            switch (static_cast<Overlay>(tile["overlay"].integer())) {
            case Overlay::City: record["cities"].table()->set(id, entry); break;
            case Overlay::Creature:
            case Overlay::PveCity: record["pves"].table()->set(id, entry); break;
            case Overlay::Wonder: record["wonder"].table()->set(id, entry); break;
            case Overlay::CustomResource: record["resources"].table()->set(id, entry); break;
            case Overlay::None:
                if (mipLevel == kMidMipLevel && tile["r_level"].integer() > 0)
                    record["resources"].table()->set(id, entry);
                break;
            default: break;
            }
        }
        chunks.set(std::to_string(chunk), record);
    }
    return {{"province_id", province}, {"macro_chunk_id", 1}, {"mip_level", mipLevel}, {"chunks", chunks}};
}

Value setMipChunkInterest(Call& call) {
    const int province = call.integer("province_id");
    const int mipLevel = call.integer("mip_level");
    require(mipLevel == kMidMipLevel || mipLevel == kHighMipLevel, kRequestFailed);
    if (!hasTiles(province))
        return {{"macro_chunks", Value::list()}, {"subscribed_macro_chunks", Value::list()}};
    return {{"macro_chunks", Value::list({macroChunkOf(call.kingdom, province, mipLevel)})},
            {"subscribed_macro_chunks", Value::list({Value{{"macro_chunk_id", 1}}})}};
}

Value spawnCity(Call& call) {
    if (!cityPlace(call)) {
        std::optional<Place> free;
        for (int province = kHomeProvince; province <= kProvinceCount && !free; ++province) {
            for (int y = 0; y < kProvinceHeight && !free; ++y) {
                for (int x = 0; x < kProvinceWidth && !free; ++x) {
                    if (const auto place = placeAt(province, {x, y}); place && isFreeForCity(call.kingdom, *place))
                        free = place;
                }
            }
        }
        require(free.has_value(), "map_spawn_no_free_tile");
        moveCity(call, *free);
    }
    if (const auto place = cityPlace(call))
        publishTile(call.kingdom, *place, call.now);
    return {};
}

/// The shield that the map shows over the player's city, as the city's tile carries it: the normal shield (1) while a
/// peace shield or a new player's shield runs, the memorial one (2) for a memorial shield, none otherwise; and its
/// tier, which tells the aim of a shield breaker whether it gets through.
struct Shield {
    int kind = 0;
    double tier = 0;
};

Shield shieldOver(const Call& call) {
    Shield shield;
    for (const auto& [key, record] : call.player.records("citybuff").fields()) {
        if (record["end_time"].number() <= call.now)
            continue;
        const Value buff = call.findRow("Buff", "id", record["buff_id"]);
        if (buff["type"] == "Truce")
            shield.kind = std::max(shield.kind, buff["uid"] == "buff_memorial_truce" ? 2 : 1);
    }
    if (underNewPlayerShield(call, call.player))
        shield.kind = std::max(shield.kind, 1);
    shield.tier = shieldTierOf(call, call.player);
    return shield;
}

/// The city's tile, when it shows another shield than the player's records give.
std::optional<Place> tileWithOtherShield(const Call& call, const Shield& shield) {
    const std::optional<Place> place = cityPlace(call);
    if (!place)
        return std::nullopt;
    const Value tile = call.kingdom.record("tile", tileKey(*place));
    if (tile["overlay"].integer() != static_cast<int>(Overlay::City) || tile["user_id"].integer() != call.player.id() ||
        (tile["truce_type"].integer(0) == shield.kind && tile["truce_tier"].number(0) == shield.tier))
        return std::nullopt;
    return place;
}

/// The map hears of each change of the shield, its end too, since a tile tells only the kind and not when it ends.
void showShield(Call& call) {
    const Shield shield = shieldOver(call);
    const std::optional<Place> place = tileWithOtherShield(call, shield);
    if (!place)
        return;
    call.kingdom.set("tile", tileKey(*place),
                     {{"truce_type", shield.kind > 0 ? Value(shield.kind) : Value(false)},
                      {"truce_tier", shield.tier > 0 ? Value(shield.tier) : Value(false)}});
    publishTile(call.kingdom, *place, call.now);
}

/// When the shield over the city next changes on the map: at once when a change to the records (a truce raised or
/// broken) has not reached the tile yet, else when a truce or a new player's shield runs out.
std::optional<double> shieldChange(const Call& call) {
    if (tileWithOtherShield(call, shieldOver(call)))
        return std::nextafter(call.now, std::numeric_limits<double>::infinity());
    std::optional<double> at;
    for (const auto& [key, record] : call.player.records("citybuff").fields()) {
        const double ends = record["end_time"].number();
        if (ends > call.now && (!at || ends < *at) && call.findRow("Buff", "id", record["buff_id"])["type"] == "Truce")
            at = ends;
    }
    if (underNewPlayerShield(call, call.player)) {
        const double ends =
            call.player.record("user", std::to_string(call.player.id()))["install_ts"].number() + kNewPlayerShield;
        if (!at || ends < *at)
            at = ends;
    }
    return at;
}

Value createBookmark(Call& call) {
    const Value empire = call.player.record("empire", "1");
    const int limit = std::min(empire["bookmark_limit"].integer(kDefaultBookmarkLimit), kMaxBookmarkLimit);
    const Value held = call.player.records("Bookmark");
    const int count = held.isTable() ? static_cast<int>(held.table()->fieldCount()) : 0;
    require(count < limit,
            limit >= kMaxBookmarkLimit ? "bookmark_max_bookmarks_content" : "bookmarks_not_enough_slots_content");
    const Place place{call.integer("province_id"), call.integer("chunk_id"), call.integer("tile_id")};
    for (const auto& [key, bookmark] : held.fields()) {
        require(!(bookmark["province_id"].integer() == place.province &&
                  bookmark["chunk_id"].integer() == place.chunk && bookmark["tile_id"].integer() == place.tile),
                "bookmark_already_bookmarked_description");
    }
    int id = 1;
    while (held[std::to_string(id)].isPresent())
        ++id;
    call.player.set("Bookmark", std::to_string(id),
                    {{"name", TextBounds::bounded(TextBounds::kBookmarkName, call.text("name"))},
                     {"categories", call.params["categories"].isPresent() ? call.json("categories") : Value::map()},
                     {"province_id", place.province},
                     {"chunk_id", place.chunk},
                     {"tile_id", place.tile}});
    return {};
}

/// A bookmark item makes room for its value of bookmarks more, up to the most that there may be.
Value useBookmarkItem(Call& call) {
    const int limit = call.player.record("empire", "1")["bookmark_limit"].integer(kDefaultBookmarkLimit);
    require(limit < kMaxBookmarkLimit, "bookmark_item_limit_reached");
    const Value item = consumeItems(call, {"Bookmark"});
    call.player.set("empire", "1",
                    {{"bookmark_limit", std::min(kMaxBookmarkLimit, limit + std::max(1, item["value"].integer()))}});
    return {{"item_id", item["id"]}, {"item_count", 1}};
}

/// Every player starts with room for this many bookmarks.
void giveBookmarkRoom(Call& call) {
    if (!call.player.record("empire", "1")["bookmark_limit"].isPresent())
        call.player.set("empire", "1", {{"bookmark_limit", kDefaultBookmarkLimit}});
}

} // namespace

void addMapRules(Rules& rules) {
    rules.actions["map/get_overlay_info"] = getOverlayInfo;
    rules.actions["map/get_map_tile_info"] = getMapTileInfo;
    rules.actions["map/get_province_info"] = getProvinceInfo;
    rules.actions["map/set_mip_chunk_interest"] = setMipChunkInterest;
    rules.actions["map/spawn_city"] = spawnCity;
    rules.actions["bookmark/create_bookmark"] = createBookmark;
    rules.actions["inventory/use_bookmark"] = useBookmarkItem;
    rules.onNewPlayer.push_back(giveBookmarkRoom);
    rules.onTick.push_back(showShield);
    rules.dueWork.push_back(shieldChange);
}

} // namespace veldrane::sandbox
