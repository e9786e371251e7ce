#include "base/Sort.h"
#include "base/Strings.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/MapPlacement.h"
#include "sandbox/rules/WorldLayout.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace veldrane::sandbox {
namespace {

using namespace WorldLayout;

/// The names of the provinces with tiles, as the realm names them.
constexpr std::pair<int, std::string_view> kProvinceNames[] = {
    {1, "Ashvale"}, {2, "Duskmoor"}, {5, "Ironreach"}, {8, "Sunken Arena"}};

std::string_view nameOf(int province) {
    for (const auto& [id, name] : kProvinceNames)
        if (id == province)
            return name;
    return {};
}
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

void placeWonder(Kingdom& kingdom, ContentServer& content, int province) {
    const Place place = *placeAt(province, centre());
    kingdom.set("tile", tileKey(place),
                {{"province_id", province},
                 {"chunk_id", place.chunk},
                 {"tile_id", place.tile},
                 {"overlay", static_cast<int>(Overlay::Wonder)},
                 {"last_updated", 0}});
    kingdom.set("wonder", std::to_string(province),
                {{"province_id", province},
                 {"chunk_id", place.chunk},
                 {"tile_id", place.tile},
                 {"name", std::string(nameOf(province)) + " Spire"},
                 {"area", content.sheet("WorldSheetConstants")["WONDER_MAP_AREA"].integer(kDefaultWonderArea)},
                 {"alliance_id", 0}});
}

/// The kinds of world object that the content offers, by what they put on a tile, weakest first.
struct WorldObjects {
    /// Creatures and PvE cities: the object's row, its overlay and its level.
    struct Foe {
        Value object;
        Overlay overlay;
        int level;
        /// The health that it stands with, whole, until the first blow.
        double health;
    };
    std::vector<Foe> foes;
    /// Resource tiles: the object's row (absent for a resource that no object shows) and its resource tile data.
    std::vector<std::pair<Value, Value>> resources;
};

/// Loot caches are laid near each new city, not scattered with the kingdom's resources.
bool isLootKind(const Value& resource) {
    return resource["levels"].size() > 0 && strings::lower(resource["levels"].at(0)["resource_type"].text()) == "loot";
}

WorldObjects worldObjects(ContentServer& content) {
    WorldObjects found;
    const Value combat = content.sheet("WorldMapCombatObjects");
    const Value resources = content.sheet("ResourceTileData");
    const auto rowOf = [](const Value& sheet, const Value& uid) {
        for (const Value& row : sheet.items())
            if (row["uid"] == uid)
                return row;
        return Value();
    };
    // A fight that a second object names again (a lesson's own creature) is placed once, as the first one.
    std::set<std::string> fights;
    for (const Value& object : content.sheet("WorldMapObjects").items()) {
        const std::string name = object["name"].text();
        const Value foe = rowOf(combat, object["ref_uid"]);
        if (foe && !fights.insert(object["ref_uid"].text()).second)
            continue;
        if (foe && name.starts_with("creature_"))
            found.foes.push_back({object, Overlay::Creature, foe["level"].integer(1), foe["max_health"].number(1)});
        else if (foe && name.starts_with("pve_city"))
            found.foes.push_back({object, Overlay::PveCity, foe["level"].integer(1), foe["max_health"].number(1)});
        else if (const Value resource = rowOf(resources, object["ref_uid"]); resource && !isLootKind(resource))
            found.resources.emplace_back(object, resource);
    }
    for (const Value& resource : resources.items()) {
        if (isLootKind(resource))
            continue;
        const bool shown =
            std::ranges::any_of(found.resources, [&](const auto& one) { return one.second == resource; });
        if (!shown)
            found.resources.emplace_back(Value(), resource);
    }
    sortBy(found.foes, [](const WorldObjects::Foe& foe) { return foe.level; });
    return found;
}

/// The highest level of a resource tile: its data has a row for each level, the first for level 1.
int highestLevel(const Value& resource) {
    return std::max(1, static_cast<int>(resource["levels"].size()));
}

/// Resource tiles, creatures and PvE cities on open land, richer and stronger towards the centre.
void placeObjects(Kingdom& kingdom, const WorldObjects& objects, Dice& dice, int province) {
    for (int chunk = 1; chunk <= kChunkColumns * kChunkRows; ++chunk) {
        for (int tile = 1; tile <= kChunkWidth * kChunkHeight; ++tile) {
            const Place place{province, chunk, tile};
            if (!isFreeForCity(kingdom, place))
                continue;
            const double roll = dice.number();
            const double richness = nearness(pointOf(place));
            Value fields{{"province_id", province}, {"chunk_id", chunk}, {"tile_id", tile}, {"last_updated", 0}};
            if (roll < kResourceShare && !objects.resources.empty()) {
                const auto& [object, resource] =
                    objects.resources[static_cast<std::size_t>(dice.integer(0, std::ssize(objects.resources) - 1))];
                const int highest = highestLevel(resource);
                const int level = std::clamp(
                    1 + static_cast<int>(richness * highest) + static_cast<int>(dice.integer(-1, 0)), 1, highest);
                // A resource that a map object shows stands on the tile as that object, with its own art.
                fields.set("overlay", static_cast<int>(object.isPresent() ? Overlay::CustomResource : Overlay::None));
                fields.set("object_id", object["id"]);
                fields.set("r_level", level);
                fields.set("resource_tile_data_uid", resource["uid"]);
                fields.set("r_amount", kResourcePerLevel * level);
            } else if (roll < kResourceShare + kCreatureShare && !objects.foes.empty()) {
                const auto strongest = static_cast<double>(objects.foes.size() - 1);
                const auto index = std::clamp<std::int64_t>(
                    static_cast<std::int64_t>(std::lround(richness * strongest)) + dice.integer(-1, 1), 0,
                    static_cast<std::int64_t>(strongest));
                const WorldObjects::Foe& foe = objects.foes[static_cast<std::size_t>(index)];
                fields.set("overlay", static_cast<int>(foe.overlay));
                fields.set("object_id", foe.object["id"]);
                fields.set("level", foe.level);
                // A beast shows its health bar full until it is hurt.
                if (foe.overlay == Overlay::Creature) {
                    fields.set("health", foe.health);
                    fields.set("max_health", foe.health);
                }
            } else {
                continue;
            }
            kingdom.set("tile", tileKey(place), fields);
        }
    }
}

void layOutProvinces(Kingdom& kingdom, ContentServer& content) {
    const WorldObjects objects = worldObjects(content);
    for (const int province : kMappedProvinces) {
        Dice& dice = kingdom.dice("map." + std::to_string(province));
        std::vector<Terrain> patches;
        for (int patch = 0; patch < (kProvinceWidth / kPatchSize) * (kProvinceHeight / kPatchSize); ++patch)
            patches.push_back(drawLand(dice));
        const Place wonder = *placeAt(province, centre());
        kingdom.set("province", std::to_string(province),
                    {{"id", province},
                     {"name", nameOf(province)},
                     {"chunk_width", kChunkColumns},
                     {"chunk_height", kChunkRows},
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
        placeWonder(kingdom, content, province);
        placeObjects(kingdom, objects, dice, province);
        // The home province carries the content's lakes and rocks; they go in last, so that the land around them is
        // laid out as before.
        if (province == kHomeProvince) {
            kingdom.set("province", std::to_string(province), {{"map_placement", MapPlacement::kKingdomSheet}});
            MapPlacement::layInto(kingdom, content, province, MapPlacement::kKingdomSheet);
        }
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

/// A kingdom laid out before its beasts kept their health has them stand without it, which the map draws as an empty
/// bar until the first blow: they are made whole, once.
void makeOldBeastsWhole(Kingdom& kingdom, ContentServer& content, const Rules&, double now) {
    if (kingdom.record("counter", "whole_beasts").isPresent())
        return;
    const Value objects = content.sheet("WorldMapObjects");
    const Value combat = content.sheet("WorldMapCombatObjects");
    const auto rowOf = [](const Value& sheet, Key field, const Value& value) {
        for (const Value& row : sheet.items())
            if (row[field] == value)
                return row;
        return Value();
    };
    for (const Value& tile : kingdom.records("tile")) {
        if (tile["overlay"].integer() != static_cast<int>(Overlay::Creature) || tile["max_health"].isPresent())
            continue;
        const Value object = rowOf(objects, "id", tile["object_id"]);
        const Value foe = object ? rowOf(combat, "uid", object["ref_uid"]) : Value();
        if (!foe)
            continue;
        const double health = foe["max_health"].number(1);
        kingdom.set("tile",
                    tileKey({tile["province_id"].integer(), tile["chunk_id"].integer(), tile["tile_id"].integer()}),
                    {{"health", health}, {"max_health", health}, {"last_updated", now}});
    }
    kingdom.set("counter", "whole_beasts", {{"done", true}});
}

} // namespace

void addKingdomRules(Rules& rules) {
    rules.onNewKingdom.push_back(layOutProvinces);
    rules.onNewKingdom.push_back(foundAlliances);
    rules.onKingdomTick.push_back(makeOldBeastsWhole);
    rules.onSettle.push_back(settle);
}

} // namespace veldrane::sandbox
