/*
 * Answers who holds a world tile, which truce covers it and what ground is drawn there. For the
 * ground, getTileTerrain weighs placed objects, the land digits kept per chunk and coast noise;
 * getShoreImage turns the noise around a tile into a four-bit key that picks an image. Those
 * images sit in parameter sets that are changed in place and hold one province's art at a time, so
 * build_shore_images has to run again when the province changes. getSmoothedTileNumber caches its
 * results in _smoothed and reads the wonder distance that getShoreImage stores just before calling
 * it.
 */
#include "base/Log.h"
#include "base/Runtime.h"
#include "base/Strings.h"
#include "framework/data/SheetConstants.h"
#include "game/city/Empire.h"
#include "game/city/buffs/CityBuff.h"
#include "game/world/PublicWorldController.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldUtils.h"
#include "game/world/model/WorldMapObjects.h"
#include "game/world/model/WorldMapTerrain.h"
#include "game/world/placement/MapObjectPlacementData.h"
#include "game/world/placement/MapPlacementConstants.h"
#include "game/world/provinces/Province.h"
#include "game/world/scene/TerrainParams.h"
#include "game/world/scene/WorldSceneVariant.h"
#include "game/world/tiles/ResourceTileData.h"
#include "platform/app/ServerTime.h"
#include "platform/scenegraph/map/PositionHash.h"

#include <cmath>

namespace veldrane {

namespace {

// A looked-up image equal to this word is a marker, not a texture: getShoreImage then tries the
// next terrain set, and getTileTerrain falls back to WorldMapTerrain.
constexpr std::string_view kLand = "land";

// Starting values of the terrain sets. They are not constants: build_shore_images overwrites the
// images and may replace the centres.
struct ParamSets {
    std::map<std::string, TerrainParams> sets{
        {"WATER",
         {.name = "WATER",
          .TYPE = WorldMapTile::kWater,
          .TILE_IMAGE_PREFIX = "TILE_SHORE_",
          .TILE_IMAGE_CENTERS = {"TILE_WATER_1", "TILE_WATER_2"},
          .HASH_KEY_SMOOTH = 17,
          .SMALL_RANGE = 40,
          .SMALL_CHANGE = 20,
          .HASH_KEY_SMOOTH2 = 29,
          .BIG_RANGE = 100}},
    };
};

/// The province's place among its neighbours, for world coordinates; this build lays provinces out in one row.
std::pair<int, int> provinceXYForShore(const Fields& record) {
    return {record.integer("province_id"_k), 0};
}

} // namespace

namespace TerrainParamSets {

std::map<std::string, TerrainParams>& All() {
    return Runtime::get<ParamSets>().sets;
}

// Null for an unknown name. Otherwise the pointer leads into the shared map itself, so a change
// made through it is seen by every later lookup.
TerrainParams* Find(const std::string& name) {
    auto& sets = All();
    const auto found = sets.find(name);
    return found == sets.end() ? nullptr : &found->second;
}

} // namespace TerrainParamSets

bool PublicWorldController::isOwnedByPlayer(const Fields& record) const {
    return record.number("user_id"_k) > 0;
}

// Checking only the first record is enough: once its id is above zero, equality gives the second
// one the same owner. Two unowned records with id 0 therefore never count as the same player's.
bool PublicWorldController::isOwnedBySamePlayer(const Fields& a, const Fields& b) const {
    return isOwnedByPlayer(a) && a.integer64("user_id"_k) == b.integer64("user_id"_k);
}

bool PublicWorldController::isOwnedByCurrentPlayer(const Fields& record) const {
    const Ref<Empire> empire = Empire::current();
    return isOwnedByPlayer(record) && empire && record.integer64("user_id"_k) == empire->user_id();
}

bool PublicWorldController::isCityTile(const Fields& record) const {
    return record.exists() && record.integer("overlay"_k) == WorldMapTileObject::kObjectCity;
}

// Three overlays rule a tile out whatever its object is. For the rest, the object's resource data
// at level 1 decides, and an unknown object or one without resource data is not gold.
bool PublicWorldController::isGoldTile(int objectId, std::optional<int> overlay) const {
    using namespace WorldMapTileObject;
    if (overlay && (*overlay == kObjectRuinControlPoint || *overlay == kObjectResourceTileExpansion ||
                    *overlay == kObjectTileExpansionReserved))
        return false;
    const WorldMapObjects* object = WorldMapObjects::Get(objectId);
    const ResourceTileData* resource = object ? ResourceTileData::GetByUID(object->ref_uid()) : nullptr;
    if (!resource)
        return false;
    // Trimmed and lower-cased, so that " Favor " in the data still matches.
    std::string type(strings::trim(resource->levelData(1).text("resource_type"_k)));
    for (char& c : type)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return type == "favor";
}

// Picks the latest-ending of the regular, province and adaptive truces. A truce that has run out
// still reports its type and end, with `has` false; the type is cleared only when no end above
// zero was found.
WorldController::Truce PublicWorldController::hasRegularTruce(WorldMapLocation::Id locationId) {
    const WorldMapTileData record = getTileData(locationId);
    Truce latest;
    const auto consider = [&](TRUCE_TYPE type, double end) {
        // The first candidate is taken even with end 0; later ones must end strictly later, so on
        // a tie the earlier kind stays.
        if (!latest.type || end > latest.end) {
            latest.end = end;
            latest.type = type;
        }
    };
    consider(TRUCE_TYPE::REGULAR,
             CityBuff::isRegularTruce(record.integer("truce_type"_k)) ? CityBuff::getRemoteTruceTime() : 0);
    const Ref<Province> province = Province::getProvinceInfo(record.integer("province_id"_k));
    consider(TRUCE_TYPE::PROVINCE, province ? province->truce_ts() : 0);
    double adaptive = 0;
    if (province) {
        const double now = serverTime();
        const std::optional<double> start = province->adaptive_truce_start_ts();
        const std::optional<double> end = province->adaptive_truce_ts();
        const std::optional<double> own = record.optionalNumber("a_truce_ts"_k);
        // While the province's window runs, its end counts only for a tile with no time of its own
        // or one from before the window opened. With a window of 100 to 200 and now at 150, an own
        // time of 90 gives 200, while 120 gives nothing.
        if (start && *start < now && end && *end > now && (!own || *own < *start))
            adaptive = *end;
        // Once the province's window is over, or if it has none, the tile's own time counts for as
        // long as it lies ahead.
        if (end.value_or(0) < now && own.value_or(0) > now)
            adaptive = *own;
    }
    consider(TRUCE_TYPE::ADAPTIVE, adaptive);
    latest.has = latest.end > serverTime();
    if (latest.end <= 0)
        latest.type.reset();
    return latest;
}

bool PublicWorldController::currentPlayerHasTruce() const {
    return bool(CityBuff::GetActiveTruce());
}

// Coast noise gives the first answer outside the wonder area. Wonder tiles, blocked tiles and
// tiles the noise calls land take theirs from WorldMapTerrain instead, and the server's land has
// the last word on water for tiles that are not blocked.
TileTerrain PublicWorldController::getTileTerrain(WorldMapLocation::Id locationId) {
    const WorldMapTileData record = getTileData(locationId);
    const std::optional<int> land = serverLand(record);
    const int placed = MapObjectPlacementData::GetDataIdByBlockTile(record);
    const bool blocked = !WorldMapTileData::IsResourceTile(record) && WorldMapTile::IsBlockedTileType(placed);
    const bool inWonder = isTileInWonderArea(record);
    TileTerrain terrain;
    if (!inWonder) {
        const int province = record.integer("province_id"_k);
        // The shared sets hold a single province's images, so a tile of another province rebuilds
        // them before it is drawn. Remembering the id spares the lookups for the tiles that
        // follow.
        if (WorldSceneVariant::useBackgroundTiles && _shoreProvinceId != province) {
            build_shore_images(province);
            _shoreProvinceId = province;
        }
        if (WorldSceneVariant::usePrefabBackgroundTiles) {
            terrain = WorldMapTerrain::Get(record, land);
        } else if (const TerrainParams* water = TerrainParamSets::Find("WATER")) {
            terrain = getShoreImage(record, placed, *water);
        }
    }
    if (inWonder || blocked || terrain.texture == kLand) {
        terrain = WorldMapTerrain::Get(record, land);
        // Only the kind is overridden; the texture stays the one WorldMapTerrain gave.
        if (blocked)
            terrain.kind = WorldMapTile::kBlock;
    }
    // Where the kingdom has sent its land, its water is water and its land is land, whatever the coasts' noise says:
    // a tile drawn free is one the server takes as free.
    if (land && !blocked && (*land == WorldMapTile::kWater) != (terrain.kind == WorldMapTile::kWater))
        terrain = WorldMapTerrain::Get(record, land);
    return terrain;
}

bool PublicWorldController::knowsTileLand(WorldMapLocation::Id locationId) {
    // The kingdom names a tile's land in its record, or for the whole chunk.
    const WorldMapTileData record = getTileData(locationId);
    const Value given = record.field("terrain"_k);
    return (given.isNumber() && given.integer() > 0) || serverLand(record).has_value();
}

// Reads the tile's land from its chunk's string, one digit per tile. Empty when the chunk has no
// string, the tile lies outside it or the character is not a known kind, which leaves callers to
// their own guess.
std::optional<int> PublicWorldController::serverLand(const WorldMapTileData& record) const {
    const auto chunk =
        _chunkLand.find(WorldMapLocation::ChunkKey(record.integer("province_id"_k), record.integer("chunk_id"_k)));
    if (chunk == _chunkLand.end())
        return std::nullopt;
    const int tile = record.tile_id();
    if (tile < 1 || static_cast<std::size_t>(tile) > chunk->second.size())
        return std::nullopt;
    // Tile ids start at 1 and the string at 0, so tile 3 reads the character at index 2.
    const char digit = chunk->second[static_cast<std::size_t>(tile - 1)];
    if (digit < '0' + WorldMapTile::kWater || digit > '0' + WorldMapTile::kBlock)
        return std::nullopt;
    return digit - '0';
}

TileTerrain PublicWorldController::getShoreImage(const WorldMapTileData& record, int placedKind,
                                                 const TerrainParams& params) {
    const Ref<Province> province = Province::getProvinceInfo(record.integer("province_id"_k));
    // Placed water skips the noise: the tile where the placement starts shows the placement's own
    // image, the others the province's centre image.
    if (placedKind == WorldMapTile::kWater) {
        if (const auto origin = MapObjectPlacementData::GetDataByOriginTile(record))
            return {origin->terrain_type, origin->image_name};
        const std::optional<std::string> centre =
            province ? MapPlacementConstants::Get(province->map_placement(), "TILE_SHORE_CENTER_IMAGE") : std::nullopt;
        return {WorldMapTile::kWater, SheetConstants::Get("WORLDART", centre.value_or(""), "")};
    }
    const auto [provinceX, provinceY] = provinceXYForShore(record);
    const WorldUtils::XY at = WorldUtils::getWorldXYCoords_ForGenerateTileOnly(
        provinceX, provinceY, record.integer("chunk_id"_k), record.tile_id());
    const double area = province ? province->getWonderMapArea() : SheetConstants::GetNumber("WORLD", "WONDER_MAP_AREA");
    // Must be set before the neighbours are sampled, since getSmoothedTileNumber compares squared
    // distances with it. Four times the square is the square of twice the area: an area of 10
    // gives 400, a distance of 20 tiles.
    _wonderAreaSquared4 = area * area * 4;
    static constexpr struct {
        int dx, dy, direction, bit;
    } kNeighbours[] = {
        {0, -1, WorldMapTile::kDirNorth, 1},
        {1, 0, WorldMapTile::kDirEast, 2},
        {0, 1, WorldMapTile::kDirSouth, 4},
        {-1, 0, WorldMapTile::kDirWest, 8},
    };
    // Each neighbour at or below the limit adds its bit, so the key runs from 0 to 15. North and
    // south together give 1 + 4 = 5, which selects the image built from the prefix and "5"; 0
    // means open centre.
    int shoreKey = 0;
    for (const auto& neighbour : kNeighbours) {
        const double value = getSmoothedTileNumber(at.x + neighbour.dx, at.y + neighbour.dy, province.get(), params,
                                                   record, neighbour.direction);
        if (value <= WorldSceneVariant::RANGE_LIMIT)
            shoreKey += neighbour.bit;
    }
    TileTerrain result{params.TYPE, {}};
    if (shoreKey == 0) {
        if (!params.TILE_IMAGE_CENTERS.empty()) {
            // Hashing the position varies the centres yet gives a tile the same one on every
            // redraw.
            const std::size_t pick = params.TILE_IMAGE_CENTERS.size() == 1
                                         ? 0
                                         : scenegraph::PositionHash(at.x, at.y, params.HASH_KEY_SMOOTH, 6) %
                                               params.TILE_IMAGE_CENTERS.size();
            result.texture = SheetConstants::Get("WORLDART", params.TILE_IMAGE_CENTERS[pick], "");
        }
    } else if (const auto shore = params.SHORE_IMAGES.find(shoreKey); shore != params.SHORE_IMAGES.end()) {
        result.texture = shore->second;
    }
    // A land result may hand over to the set named next, whose answer is used only if it is not
    // land as well. The chain of names must not loop, because this call recurses.
    if (result.texture == kLand && params.NEXT_TERRAIN) {
        if (const TerrainParams* next = TerrainParamSets::Find(*params.NEXT_TERRAIN)) {
            const TileTerrain other = getShoreImage(record, placedKind, *next);
            if (other.texture != kLand)
                return other;
        }
    }
    return result;
}

// Noise value of one position: small local jitter added to a broad field blended between lattice
// points ten tiles apart. It stays 0 near the wonder and where a placement blocks that direction.
double PublicWorldController::getSmoothedTileNumber(int x, int y, const Province* province, const TerrainParams& params,
                                                    const WorldMapTileData& record, int direction) {
    const SmoothKey key{x, y, params.TYPE};
    if (const auto cached = _smoothed.find(key); cached != _smoothed.end())
        return cached->second;
    // The wonder goes through the same coordinate conversion as the tile, otherwise the two could
    // not be subtracted.
    const auto [provinceX, provinceY] = provinceXYForShore(record);
    const WorldUtils::XY wonder = WorldUtils::getWorldXYCoords_ForGenerateTileOnly(
        provinceX, provinceY, province ? province->wonder_chunk_id() : WorldUtils::DEFAULT_WONDER_CHUNK_ID,
        province ? province->wonder_tile_id() : WorldUtils::DEFAULT_WONDER_TILE_ID);
    const double dx = x - wonder.x;
    const double dy = y - wonder.y;
    double value = 0;
    if (dx * dx + dy * dy > _wonderAreaSquared4 + WorldSceneVariant::WONDER_LAKE_BARRIER &&
        !MapObjectPlacementData::IsBlockedByDirection(record, direction)) {
        using WorldMapLocation::GetRandomXYNumber;
        const auto fine = [&](int sx, int sy) {
            return GetRandomXYNumber(sx, sy, params.HASH_KEY_SMOOTH, params.SMALL_RANGE) - params.SMALL_CHANGE;
        };
        // Averages four samples two tiles away, each shifted down by SMALL_CHANGE so that the
        // jitter can also lower the value.
        const double average = std::floor((fine(x, y + 2) + fine(x, y - 2) + fine(x - 2, y) + fine(x + 2, y)) / 4.0);
        const auto coarse = [&](int cx, int cy) {
            return double(GetRandomXYNumber(cx, cy, params.HASH_KEY_SMOOTH2, params.BIG_RANGE));
        };
        // Floor, not integer truncation, keeps the lattice right for negative positions: x = -3
        // lies between -1 and 0. The weights on each axis add up to 1; x = 23 takes 0.7 of column
        // 2 and 0.3 of column 3.
        const double w = std::floor(x / 10.0);
        const double n = std::floor(y / 10.0);
        const double e = w + 1;
        const double s = n + 1;
        const double tx = x / 10.0;
        const double ty = y / 10.0;
        const double top = (e - tx) * coarse(int(w), int(n)) + (tx - w) * coarse(int(e), int(n));
        const double bottom = (e - tx) * coarse(int(w), int(s)) + (tx - w) * coarse(int(e), int(s));
        value = average + (s - ty) * top + (ty - n) * bottom;
    }
    _smoothed.emplace(key, value);
    return value;
}

void PublicWorldController::build_shore_images(std::optional<int> provinceId) {
    const Ref<Province> province = provinceId ? Province::getProvinceInfo(*provinceId) : Ref<Province>();
    for (auto& [name, params] : TerrainParamSets::All()) {
        // Works on a copy, so a province's own prefix does not replace the set's default for the
        // next province.
        std::string prefix = params.TILE_IMAGE_PREFIX;
        if (province && !province->map_placement().empty()) {
            if (const MapPlacementConstants* sheet = MapPlacementConstants::GetByUID(province->map_placement());
                sheet && sheet->has("TILE_SHORE_PREFIX"_k)) {
                prefix = sheet->text("TILE_SHORE_PREFIX"_k);
                params.TILE_IMAGE_CENTERS = {sheet->text("TILE_SHORE_CENTER_IMAGE"_k)};
            }
        }
        params.SHORE_IMAGES.clear();
        // Keys 1 to 15 are all the combinations of four bits with at least one set; key 0 is
        // served by the centre images.
        for (int key = 1; key <= 15; ++key)
            params.SHORE_IMAGES[key] = SheetConstants::Get("WORLDART", prefix + std::to_string(key), "");
    }
}

} // namespace veldrane
