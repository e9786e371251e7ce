#include "game/world/model/WorldMapLocation.h"

#include "framework/data/Fields.h"
#include "game/world/WorldUtils.h"
#include "platform/scenegraph/map/PositionHash.h"

#include <cmath>
#include <cstdlib>

namespace veldrane::WorldMapLocation {

namespace {

constexpr Id kProvinceShift = Id(1) << 32;
constexpr Id kChunkShift = Id(1) << 16;

} // namespace

Id IdFromParts(int province_id, int chunk_id, int tile_id) {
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

double GetDistanceBetweenLocations(const LocationParts& a, const LocationParts& b) {
    const auto [ax, ay] = WorldUtils::getTileCoordsVisualXY(a.chunk_id, a.tile_id);
    const auto [bx, by] = WorldUtils::getTileCoordsVisualXY(b.chunk_id, b.tile_id);
    // A column step moves one visual row as well, so the columns cover part of the rows for free.
    const double dx = std::abs(ax - bx);
    const double dy = std::abs(ay - by);
    return dx + std::max(0.0, (dy - dx) / 2);
}

double GetDistanceBetweenLocations(const Value& a, const Value& b) {
    return GetDistanceBetweenLocations(PartsFromId(IdFromLocation(a)), PartsFromId(IdFromLocation(b)));
}

int GetRandomXYNumber(int x, int y, int hashKey, int range) {
    if (range <= 0)
        return 0;
    return static_cast<int>(scenegraph::PositionHash(x, y, hashKey, 0) % static_cast<std::uint64_t>(range));
}

} // namespace veldrane::WorldMapLocation
