#pragma once

#include <cstdint>

namespace veldrane {

class Province;

/// The zones of a province: which chunk belongs to which, and each zone's colour. The provinces of this deployment are
/// not divided, so every chunk lies in zone 0, which has no colour of its own.
namespace WorldMapZoneData {

inline constexpr int kNoZone = 0;

struct ZoneColor {
    int zone_id = kNoZone;
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

inline int GetZoneIdByProvinceChunkId(const Province* /*province*/, int /*chunk_id*/) {
    return kNoZone;
}

/// The column and row count from 0.
inline ZoneColor GetZoneIdColorByChunkXY(int /*province_id*/, int /*column*/, int /*row*/) {
    return {};
}

} // namespace WorldMapZoneData
} // namespace veldrane
