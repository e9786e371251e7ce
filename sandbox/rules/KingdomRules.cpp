#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/WorldLayout.h"

#include <algorithm>

namespace veldrane::sandbox {
namespace {

using namespace WorldLayout;

constexpr std::string_view kProvinceNames[] = {"Ashvale", "Duskmoor"};
constexpr int kHighestCreatureLevel = 10;
constexpr int kHighestResourceLevel = 5;
constexpr int kCreatureKinds = 3;
/// Whole units of a resource tile at its first level.
constexpr double kResourcePerLevel = 50'000;
/// The land of a tile keeps that of its patch of this many tiles square, but now and then.
constexpr int kPatchSize = 4;
constexpr double kStrayLand = 0.12;
constexpr double kBlockedShare = 0.03;
constexpr double kResourceShare = 0.05;
constexpr double kCreatureShare = 0.04;

constexpr std::pair<Terrain, double> kLandWeights[] = {
    {Terrain::Plain, 50},   {Terrain::Forest, 20}, {Terrain::Hills, 10},
    {Terrain::Mountain, 8}, {Terrain::Swamp, 5},   {Terrain::Water, 7},
};

struct Alliance {
    std::string_view name;
    std::string_view tag;
    bool openToNewPlayers;
};
constexpr Alliance kAlliances[] = {
    {"Iron Wardens", "IRW", true},
    {"Silver Thorn", "STH", false},
    {"Ember Court", "EMB", false},
};

Terrain drawLand(Dice& dice) {
    double total = 0;
    for (const auto& [land, weight] : kLandWeights)
        total += weight;
    double pick = dice.number() * total;
    for (const auto& [land, weight] : kLandWeights)
        if ((pick -= weight) < 0)
            return land;
    return Terrain::Plain;
}

Point centre() {
    return {kProvinceWidth / 2, kProvinceHeight / 2};
}

/// From 0 at the edge of the province to 1 at its centre.
double nearness(Point point) {
    const int farthest = std::max(kProvinceWidth, kProvinceHeight) / 2;
    return 1.0 - static_cast<double>(distance(point, centre())) / farthest;
}

std::string layOutTerrain(Dice& dice, int chunk, const std::vector<Terrain>& patches) {
    std::string land(static_cast<std::size_t>(kChunkWidth * kChunkHeight), '0');
    for (int tile = 1; tile <= kChunkWidth * kChunkHeight; ++tile) {
        const Point point = pointOf({1, chunk, tile});
        const int patchColumns = kProvinceWidth / kPatchSize;
        Terrain here = patches[static_cast<std::size_t>((point.y / kPatchSize) * patchColumns + point.x / kPatchSize)];
        if (dice.chance(kStrayLand))
            here = drawLand(dice);
        if (dice.chance(kBlockedShare))
            here = Terrain::Block;
        land[static_cast<std::size_t>(tile - 1)] = static_cast<char>('0' + static_cast<int>(here));
    }
    return land;
}

void placeWonder(Kingdom& kingdom, int province) {
    const Place place = *placeAt(province, centre());
    kingdom.set("tile", tileKey(place),
                {{"province_id", province},
                 {"chunk_id", place.chunk},
                 {"tile_id", place.tile},
                 {"overlay", static_cast<int>(Overlay::Wonder)},
                 {"object_id", province},
                 {"last_updated", 0}});
    kingdom.set("wonder", std::to_string(province),
                {{"province_id", province},
                 {"chunk_id", place.chunk},
                 {"tile_id", place.tile},
                 {"name", std::string(kProvinceNames[province - 1]) + " Spire"},
                 {"alliance_id", 0}});
}

/// Resource tiles and creatures on open land, richer and stronger towards the centre.
void placeObjects(Kingdom& kingdom, ContentServer& content, Dice& dice, int province) {
    const Value currencies = content.sheet("Currency");
    for (int chunk = 1; chunk <= kChunkColumns * kChunkRows; ++chunk) {
        for (int tile = 1; tile <= kChunkWidth * kChunkHeight; ++tile) {
            const Place place{province, chunk, tile};
            if (!isFreeForCity(kingdom, place))
                continue;
            const double roll = dice.number();
            const double richness = nearness(pointOf(place));
            Value fields{{"province_id", province}, {"chunk_id", chunk}, {"tile_id", tile}, {"last_updated", 0}};
            if (roll < kResourceShare && currencies.size() > 0) {
                const Value currency = currencies.at(
                    static_cast<std::size_t>(dice.integer(0, static_cast<std::int64_t>(currencies.size()) - 1)));
                const int level = std::clamp(1 + static_cast<int>(richness * kHighestResourceLevel) +
                                                 static_cast<int>(dice.integer(-1, 0)),
                                             1, kHighestResourceLevel);
                fields.set("overlay", static_cast<int>(Overlay::None));
                fields.set("r_level", level);
                fields.set("resource", currency["uid"]);
                fields.set("resource_gather_data_uid",
                           "gather_" + currency["internal_name"].text() + "_" + std::to_string(level));
                fields.set("r_amount", kResourcePerLevel * level);
            } else if (roll < kResourceShare + kCreatureShare) {
                const int level = std::clamp(1 + static_cast<int>(richness * (kHighestCreatureLevel - 1)) +
                                                 static_cast<int>(dice.integer(-1, 1)),
                                             1, kHighestCreatureLevel);
                fields.set("overlay", static_cast<int>(Overlay::Creature));
                fields.set("object_id", dice.integer(1, kCreatureKinds));
                fields.set("level", level);
            } else {
                continue;
            }
            kingdom.set("tile", tileKey(place), fields);
        }
    }
}

void layOutProvinces(Kingdom& kingdom, ContentServer& content) {
    for (int province = 1; province <= kProvinceCount; ++province) {
        Dice& dice = kingdom.dice("map." + std::to_string(province));
        std::vector<Terrain> patches;
        for (int patch = 0; patch < (kProvinceWidth / kPatchSize) * (kProvinceHeight / kPatchSize); ++patch)
            patches.push_back(drawLand(dice));
        const Place wonder = *placeAt(province, centre());
        kingdom.set("province", std::to_string(province),
                    {{"id", province},
                     {"name", kProvinceNames[province - 1]},
                     {"chunk_columns", kChunkColumns},
                     {"chunk_rows", kChunkRows},
                     {"chunk_width", kChunkWidth},
                     {"chunk_height", kChunkHeight},
                     {"wonder_chunk_id", wonder.chunk},
                     {"wonder_tile_id", wonder.tile}});
        for (int chunk = 1; chunk <= kChunkColumns * kChunkRows; ++chunk) {
            kingdom.set("chunk", chunkKey(province, chunk),
                        {{"province_id", province},
                         {"chunk_id", chunk},
                         {"column", (chunk - 1) % kChunkColumns},
                         {"row", (chunk - 1) / kChunkColumns},
                         {"terrain", layOutTerrain(dice, chunk, patches)}});
        }
        // The wonder stands on plain land.
        std::string land = kingdom.record("chunk", chunkKey(province, wonder.chunk))["terrain"].text();
        land[static_cast<std::size_t>(wonder.tile - 1)] = static_cast<char>('0' + static_cast<int>(Terrain::Plain));
        kingdom.set("chunk", chunkKey(province, wonder.chunk), {{"terrain", land}});
        placeWonder(kingdom, province);
        placeObjects(kingdom, content, dice, province);
    }
}

void foundAlliances(Kingdom& kingdom, ContentServer&) {
    for (int id = 1; const Alliance& alliance : kAlliances) {
        kingdom.set("alliance", std::to_string(id),
                    {{"id", id},
                     {"name", alliance.name},
                     {"tag", alliance.tag},
                     {"leader_id", 0},
                     {"language", "en"},
                     {"open_to_new_players", alliance.openToNewPlayers}});
        ++id;
    }
}

/// The free tile nearest to the centre of a province, ring by ring; absent when the province is full.
std::optional<Place> nearestFreeTile(Kingdom& kingdom, int province) {
    const Point middle = centre();
    for (int ring = kWonderAreaRadius + 1; ring <= std::max(kProvinceWidth, kProvinceHeight); ++ring) {
        for (int y = middle.y - ring; y <= middle.y + ring; ++y) {
            for (int x = middle.x - ring; x <= middle.x + ring; ++x) {
                if (distance({x, y}, middle) != ring)
                    continue;
                if (const auto place = placeAt(province, {x, y}); place && isFreeForCity(kingdom, *place))
                    return place;
            }
        }
    }
    return std::nullopt;
}

/// A bot lands anywhere; a few tries at random, then the nearest free tile of either province.
std::optional<Place> randomFreeTile(Kingdom& kingdom, Dice& dice) {
    constexpr int kTries = 20;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        const int province = static_cast<int>(dice.integer(1, kProvinceCount));
        const Point point{static_cast<int>(dice.integer(0, kProvinceWidth - 1)),
                          static_cast<int>(dice.integer(0, kProvinceHeight - 1))};
        if (const auto place = placeAt(province, point); place && isFreeForCity(kingdom, *place))
            return place;
    }
    for (int province = 1; province <= kProvinceCount; ++province)
        if (const auto place = nearestFreeTile(kingdom, province))
            return place;
    return std::nullopt;
}

/// Gives the city a tile of its own, unless it has one. Clients settle near the centre of the home province.
void settle(Call& call) {
    if (cityPlace(call) || !call.kingdom.record("province", std::to_string(kHomeProvince)))
        return;
    const bool isBot = call.player.isBot();
    const auto place = isBot ? randomFreeTile(call.kingdom, call.kingdom.dice("map.settle"))
                             : nearestFreeTile(call.kingdom, kHomeProvince);
    if (!place)
        throw std::runtime_error("The kingdom has no free tile left");
    moveCity(call, *place);
}

} // namespace

void addKingdomRules(Rules& rules) {
    rules.onNewKingdom.push_back(layOutProvinces);
    rules.onNewKingdom.push_back(foundAlliances);
    rules.onSettle.push_back(settle);
}

} // namespace veldrane::sandbox
