#pragma once

/// How this build draws the scenery stickers of empty tiles.
namespace veldrane::WorldMapBiomeVariant {

/// The sticker's scale on its tile.
inline constexpr double SCALE = 1;

} // namespace veldrane::WorldMapBiomeVariant
