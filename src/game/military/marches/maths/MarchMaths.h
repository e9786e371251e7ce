#pragma once

// The sandbox compiles this folder too, so that its marches take the times the client shows. It may include only
// `base` and the standard library.

namespace veldrane::MarchMaths {

/// Seconds a march takes per tile at speed 1.
inline constexpr double DISTANCE_CONSTANT = 150;
/// The least base speed of an army; a slower or unknown speed marches at this one.
inline constexpr double MIN_MARCH_SPEED = 1;
/// A scout march with the instant-scout bonus takes this long, whatever the distance.
inline constexpr double INSTANT_SCOUT_DURATION = 1;
/// A returning army this long past its arrival counts as stuck.
inline constexpr double NEAR_SECONDS = 2;

/// A tile's column and row in its province, from 0, the columns standing staggered.
struct GridPoint {
    int x = 0;
    int y = 0;
};
struct WorldPoint {
    double x = 0;
    double y = 0;
};

/// The grid place of a tile of a province of `chunkColumns` chunks a row, each `chunkWidth` by `chunkHeight` tiles.
GridPoint GridOf(int chunk_id, int tile_id, int chunkColumns, int chunkWidth, int chunkHeight);
/// In tiles: a step to any of the six neighbours counts 1.
double TileDistance(GridPoint a, GridPoint b);
/// Coordinates in which every neighbour lies 2 away: half a length is a distance in tiles.
WorldPoint getWorldXYCoords(GridPoint point);

/// The share of a march's path that lies within a circle, and the share it covers before it enters. Not clamped.
struct AreaShare {
    double share = 0;
    double begin = 0;
};
/// A straight march from `start` to `end` over `marchDistance` tiles, through the circle of `radius` tiles around
/// `centre`. A march of no distance has no share.
AreaShare ShareInArea(WorldPoint start, WorldPoint end, WorldPoint centre, double radius, double marchDistance);

/// Whole seconds: `distance` tiles at `speed`, the `share` of the way inside an area slowed by `multiplier`. A speed
/// that is not above 0 marches at the least speed.
double Duration(double distance, double speed, double share, double multiplier);

} // namespace veldrane::MarchMaths
