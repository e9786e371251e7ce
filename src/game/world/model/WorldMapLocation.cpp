/*
 * Packs a province, chunk and tile into one number, takes it apart again, and measures distances.
 * Two records are compared by way of their ids, which become parts, then grid points, then a
 * distance.
 */
#include "game/world/model/WorldMapLocation.h"

#include "framework/data/Fields.h"
#include "game/military/marches/maths/MarchMaths.h"
#include "game/world/WorldUtils.h"
#include "game/world/provinces/Province.h"
#include "platform/scenegraph/map/PositionHash.h"

#include <cmath>
#include <cstdlib>

namespace veldrane::WorldMapLocation {

namespace {

constexpr Id kProvinceShift = Id(1) << 32;
constexpr Id kChunkShift = Id(1) << 16;

} // namespace

Id IdFromParts(int province_id, int chunk_id, int tile_id) {
    // Province 2, chunk 3, tile 5 gives 2 * 4294967296 + 3 * 65536 + 5 = 8590131205. The masks
    // keep chunk and tile within 16 bits, so neither spills into the part above it.
    return Id(province_id) * kProvinceShift + Id(chunk_id & 0xffff) * kChunkShift + Id(tile_id & 0xffff);
}

Id IdFromLocation(const Fields& location) {
    const int tile = location.has("tile_id"_k) ? location.integer("tile_id"_k) : location.integer("id"_k);
    return IdFromParts(location.integer("province_id"_k), location.integer("chunk_id"_k), tile);
}

Id IdFromLocation(const Value& location) {
    return IdFromLocation(Fields(location));
}

LocationParts PartsFromId(Id id) {
    return {static_cast<int>(id / kProvinceShift), static_cast<int>((id / kChunkShift) & 0xffff),
            static_cast<int>(id & 0xffff)};
}

MarchMaths::GridPoint GridOfTile(const LocationParts& at) {
    const Ref<Province> province = Province::getProvinceInfo(at.province_id);
    // The chunk width decides where a chunk's row ends, so without province data the grid point
    // rests on the default width.
    const int columns = province ? province->chunk_width() : WorldUtils::DEFAULT_PROVINCE_CHUNK_WIDTH;
    return MarchMaths::GridOf(at.chunk_id, at.tile_id, columns, WorldUtils::CHUNK_TILES_WIDTH,
                              WorldUtils::CHUNK_TILES_HEIGHT);
}

double GetDistanceBetweenLocations(const LocationParts& a, const LocationParts& b) {
    // Both places must lie in one province, since grid points carry no offset between provinces.
    return MarchMaths::TileDistance(GridOfTile(a), GridOfTile(b));
}

double GetDistanceBetweenLocations(const Value& a, const Value& b) {
    return GetDistanceBetweenLocations(PartsFromId(IdFromLocation(a)), PartsFromId(IdFromLocation(b)));
}

int GetRandomXYNumber(int x, int y, int hashKey, int range) {
    // Keeps a zero range from dividing by zero and a negative one from turning into a huge
    // unsigned divisor.
    if (range <= 0)
        return 0;
    return static_cast<int>(scenegraph::PositionHash(x, y, hashKey, 0) % static_cast<std::uint64_t>(range));
}

} // namespace veldrane::WorldMapLocation
