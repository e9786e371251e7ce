#pragma once

#include "framework/data/Fields.h"

namespace veldrane {

/// A place on the world map.
struct TileLocation {
    int province_id = 0;
    int chunk_id = 0;
    int tile_id = 0;

    static TileLocation From(const Fields& record) {
        return {record.integer("province_id"_k), record.integer("chunk_id"_k), record.integer("tile_id"_k)};
    }
    bool operator==(const TileLocation&) const = default;
};

} // namespace veldrane
