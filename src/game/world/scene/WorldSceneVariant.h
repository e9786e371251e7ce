#pragma once

#include <array>

namespace veldrane {
class Watcher;
}
#include <string_view>

/// This build's settings of the world map scene.
namespace veldrane::WorldSceneVariant {

/// Whether the alliances' territory overlay is drawn.
inline constexpr bool hasTerritoryManager = true;
/// Whether each tile draws its own terrain.
inline constexpr bool useBackgroundTiles = true;
inline constexpr bool usePrefabBackgroundTiles = false;
inline constexpr bool showBiomeSticker = false;
inline constexpr bool SKIP_WATER_TILES = false;

/// Smoothed noise above this is water.
inline constexpr double RANGE_LIMIT = 60;
/// Added to the squared radius of the wonder's area, within which no water forms.
inline constexpr double WONDER_LAKE_BARRIER = 40;

/// Zoom values, ascending: a smaller zoom is farther out. At zoom 1 the view is eight windows wide.
inline constexpr std::array<double, 5> ZOOM_STAGES{0.6, 0.9, 1.5, 2.2, 3.2};
/// The tilt, in radians about the X axis, of prefab march drawings; the map is seen from straight above.
inline constexpr double ARMY_CAMERA_PITCH = 0;
/// The prefab of the world's light; empty where the map is lit by its scene's own lights, as here.
inline constexpr std::string_view LIGHT_PREFAB_FILE = {};
inline constexpr double kCameraZoomMin = 0.45;
inline constexpr double kCameraZoomMax = 8;
inline constexpr double kCameraZoomDefault = 3.6;
/// At or below these the high and then the mid icons take over from the tiles.
inline constexpr double kCameraUltraZoomThreshold = 0.9;
inline constexpr double kCameraZoomMegaZoomThreshold = 2.2;

/// Which icons of a level each zoom stage shows, by the icon's data; a stage without a filter shows none.
using IconFilter = bool (*)(const Watcher& data);
IconFilter MID_ZOOM_FILTER(int stage);
IconFilter HIGH_ZOOM_FILTER(int stage);

/// The sheet of placement constants of a province whose record names none.
inline constexpr std::string_view kDefaultMapPlacement = "kingdom_standard";

/// The size of a background cell, in scene units.
/// A background cell is a chunk: 16 columns of half a tile and 16 rows of a tile.
inline constexpr double BACKGROUND_TILE_WIDTH = 16 * 64;
inline constexpr double BACKGROUND_TILE_HEIGHT = 16 * 64;

} // namespace veldrane::WorldSceneVariant
