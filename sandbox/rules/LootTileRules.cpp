#include "base/Strings.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Inventory.h"
#include "sandbox/rules/LootTiles.h"
#include "sandbox/rules/WorldLayout.h"

#include <algorithm>
#include <cmath>

namespace veldrane::sandbox {
namespace {

using namespace WorldLayout;

/// Where a new city's loot cache lies, from the city: past its ruins and its dig site.
constexpr Point kCacheOffset{-4, 3};
/// How far from that spot the cache may land when the spot is taken.
constexpr int kCacheReach = 3;
/// The level of a new city's cache, and the pieces of loot that a cache holds at each level.
constexpr int kCacheLevel = 1;
constexpr double kPiecesPerLevel = 12;

/// The resource tile data that names loot as its first level's resource, and its map object.
struct CacheKind {
    Value resource;
    Value object;
};

bool yieldsLoot(const Value& level) {
    return strings::lower(level["resource_type"].text()) == "loot";
}

std::optional<CacheKind> cacheKind(const Call& call) {
    for (const Value& resource : call.content.sheet("ResourceTileData").items()) {
        if (resource["levels"].size() == 0 || !yieldsLoot(resource["levels"].at(0)))
            continue;
        if (const Value object = call.findRow("WorldMapObjects", "ref_uid", resource["uid"]))
            return CacheKind{resource, object};
    }
    return std::nullopt;
}

Value levelOf(const Call& call, const Value& tile) {
    const Value resource = call.findRow("ResourceTileData", "uid", tile["resource_tile_data_uid"]);
    const int level = tile["r_level"].integer();
    if (!resource || level <= 0 || level > static_cast<int>(resource["levels"].size()))
        return Value();
    return resource["levels"].at(static_cast<std::size_t>(level - 1));
}

std::optional<Place> freeTileNear(Kingdom& kingdom, int province, Point wanted) {
    for (int ring = 0; ring <= kCacheReach; ++ring)
        for (int y = wanted.y - ring; y <= wanted.y + ring; ++y)
            for (int x = wanted.x - ring; x <= wanted.x + ring; ++x)
                if (distance({x, y}, wanted) == ring)
                    if (const auto place = placeAt(province, {x, y}); place && isFreeForCity(kingdom, *place))
                        return place;
    return std::nullopt;
}

/// A client's city has a loot cache a few tiles off, once; a cache that its armies empty is gone for good.
void placeCache(Call& call) {
    const std::string owner = std::to_string(call.player.id());
    if (call.player.isBot() || call.kingdom.record("loot_cache", owner).isPresent())
        return;
    const std::optional<Place> city = cityPlace(call);
    const std::optional<CacheKind> kind = cacheKind(call);
    if (!city || !kind)
        return;
    const Point at = pointOf(*city);
    const std::optional<Place> place =
        freeTileNear(call.kingdom, city->province, {at.x + kCacheOffset.x, at.y + kCacheOffset.y});
    if (!place)
        return;
    const int level = std::min(kCacheLevel, static_cast<int>(kind->resource["levels"].size()));
    call.kingdom.set("tile", tileKey(*place),
                     {{"province_id", place->province},
                      {"chunk_id", place->chunk},
                      {"tile_id", place->tile},
                      {"overlay", static_cast<int>(Overlay::CustomResource)},
                      {"object_id", kind->object["id"]},
                      {"r_level", level},
                      {"resource_tile_data_uid", kind->resource["uid"]},
                      {"r_amount", kPiecesPerLevel * level},
                      {"last_updated", call.now}});
    call.kingdom.set("loot_cache", owner, {{"tile", tileKey(*place)}});
}

} // namespace

namespace LootTiles {

bool isLootTile(const Call& call, const Value& tile) {
    const Value level = levelOf(call, tile);
    return level.isPresent() && yieldsLoot(level);
}

double piecesFor(const Call& call, const Value& tile, double load) {
    const double weight = levelOf(call, tile)["loot_weight"].number();
    if (weight <= 0)
        return 0;
    return std::clamp(std::floor(load / weight), 0.0, std::max(0.0, tile["r_amount"].number()));
}

double piecesTaken(const Value& tile, double now) {
    const double tick = tile["r_tick_duration"].number();
    const double carried = tile["army_load"].number();
    if (tick <= 0)
        return 0;
    // The last tick falls as the stay ends, whatever the rounding of its length.
    constexpr double kRounding = 1e-9;
    return std::clamp(std::floor((now - tile["r_gather_start_time"].number()) / tick + kRounding), 0.0, carried);
}

Value takeLoot(Call& call, const Value& tile, double pieces) {
    const Value loot = levelOf(call, tile)["loot"];
    double total = 0;
    for (const auto& [uid, weight] : loot.fields())
        total += std::max(0.0, weight.number());
    Value taken = Value::map();
    if (total <= 0)
        return taken;
    Dice& dice = call.kingdom.dice("loot");
    for (int piece = 0; piece < static_cast<int>(pieces); ++piece) {
        double pick = dice.number() * total;
        std::string drawn;
        for (const auto& [uid, weight] : loot.fields()) {
            if (weight.number() <= 0)
                continue;
            // The last item with a weight takes what rounding leaves over.
            drawn = uid;
            if ((pick -= weight.number()) < 0)
                break;
        }
        taken.set(drawn, taken[drawn].number() + 1);
    }
    for (const auto& [uid, count] : taken.fields())
        giveItems(call, uid, count.number());
    return taken;
}

} // namespace LootTiles

void addLootTileRules(Rules& rules) {
    rules.onSettle.push_back(placeCache);
}

} // namespace veldrane::sandbox
