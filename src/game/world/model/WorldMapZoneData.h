#pragma once

#include "base/NotBuilt.h"

#include <cstdint>

namespace veldrane {

class Province;

/// The zones of a province: which chunk belongs to which, and each zone's colour.
namespace WorldMapZoneData {

struct ZoneColor {
    int zone_id = 0;
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

/// 0 where the province has no zones.
inline int GetZoneIdByProvinceChunkId(const Province* /*province*/, int /*chunk_id*/) {
    NOT_BUILT("WorldMapZoneData::GetZoneIdByProvinceChunkId");
    return 0;
}

/// The column and row count from 0.
inline ZoneColor GetZoneIdColorByChunkXY(int /*province_id*/, int /*column*/, int /*row*/) {
    NOT_BUILT("WorldMapZoneData::GetZoneIdColorByChunkXY");
    return {};
}

} // namespace WorldMapZoneData
} // namespace veldrane
