#pragma once

#include "base/Value.h"

#include <cstdint>

namespace veldrane {

class Fields;
namespace MarchMaths {
struct GridPoint;
}

/// The three parts of a place on the world map.
struct LocationParts {
    int province_id = 0;
    int chunk_id = 0;
    int tile_id = 0;

    bool operator==(const LocationParts&) const = default;
};

/// A place on the world map as one number: the key of every tile cache. A chunk's key is the id of its tile 0, which
/// no real tile has.
namespace WorldMapLocation {

using Id = std::int64_t;

Id IdFromParts(int province_id, int chunk_id, int tile_id);
/// From `province_id`, `chunk_id` and `tile_id`, or `id` where `tile_id` is absent.
Id IdFromLocation(const Fields& location);
Id IdFromLocation(const Value& location);
LocationParts PartsFromId(Id id);
inline Id ChunkKey(int province_id, int chunk_id) {
    return IdFromParts(province_id, chunk_id, 0);
}
/// The tile's column and row in its province, the chunks counted row by row over the province's `chunk_width`. Every
/// figure of a march's path (its distance, its share in the wonder area) lays tiles out by this one rule.
MarchMaths::GridPoint GridOfTile(const LocationParts& at);
/// In tiles, over the staggered grid of one province; a step to any of the six neighbours counts 1.
double GetDistanceBetweenLocations(const LocationParts& a, const LocationParts& b);
double GetDistanceBetweenLocations(const Value& a, const Value& b);
/// Spread over `range` values, from 0, and fixed by its four arguments alone.
int GetRandomXYNumber(int x, int y, int hashKey, int range);

} // namespace WorldMapLocation

} // namespace veldrane
