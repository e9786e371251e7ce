/*
 * Turns tile ids into grid places and coordinates, measures marches in tiles and works out how
 * many seconds they take. GridOf yields the places that TileDistance and getWorldXYCoords take,
 * and ShareInArea yields the share that Duration takes. The functions keep no state and can be
 * called in any order.
 */
#include "game/military/marches/maths/MarchMaths.h"

#include <algorithm>
#include <cmath>

namespace veldrane::MarchMaths {

namespace {

double length(WorldPoint from, WorldPoint to) {
    return std::hypot(to.x - from.x, to.y - from.y);
}

/// Half a coordinate length is a length in tiles.
double tiles(WorldPoint from, WorldPoint to) {
    return length(from, to) / 2;
}

} // namespace

// Both ids count from 1, and anything lower is taken as 1. Chunk 5, tile 7 with 4 chunks a row,
// each 5 by 10 tiles, gives column 0 + 1 and row 10 + 1.
GridPoint GridOf(int chunk_id, int tile_id, int chunkColumns, int chunkWidth, int chunkHeight) {
    const int chunk = std::max(chunk_id - 1, 0);
    const int tile = std::max(tile_id - 1, 0);
    const int columns = std::max(chunkColumns, 1);
    const int width = std::max(chunkWidth, 1);
    return {chunk % columns * width + tile % width, chunk / columns * chunkHeight + tile / width};
}

double TileDistance(GridPoint a, GridPoint b) {
    // In the staggered layout a column step also moves half a row, so the columns cover part of the rows for free.
    const double dx = std::abs(a.x - b.x);
    // Counted in half rows, odd columns standing half a row further on: from (0, 0) to (2, 3), dx
    // is 2 and dy 6, so the distance is 2 + 2 = 4.
    const double dy = std::abs((a.y * 2 + (a.x & 1)) - (b.y * 2 + (b.x & 1)));
    return dx + std::max(0.0, (dy - dx) / 2);
}

WorldPoint getWorldXYCoords(GridPoint point) {
    return {point.x * std::sqrt(3.0), point.y * 2.0 + (point.x & 1)};
}

AreaShare ShareInArea(WorldPoint start, WorldPoint end, WorldPoint centre, double radius, double marchDistance) {
    const double along = length(start, end);
    if (along < 0.01 || marchDistance <= 0)
        return {};
    const WorldPoint u{(end.x - start.x) / along, (end.y - start.y) / along};
    const double t = (centre.x - start.x) * u.x + (centre.y - start.y) * u.y;
    if ((t < 0 && tiles(centre, start) >= radius) || (t > along && tiles(centre, end) >= radius))
        return {};
    const WorldPoint foot{start.x + t * u.x, start.y + t * u.y};
    const double h = tiles(centre, foot);
    if (h >= radius)
        return {};
    const double a = tiles(centre, start);
    const double b = tiles(centre, end);
    if (a < radius && b < radius)
        return {1, 0};
    // Half the chord in tiles; a tile is 2 coordinate units, hence 2 * c along u below. From (0,
    // 0) to (20, 0) over 10 tiles, with radius 3 around (10, 0), c is 3, the entry lies at x = 4,
    // the share is 0.6 and begin 0.2.
    const double c = std::sqrt(radius * radius - h * h);
    const double d = marchDistance;
    if (a > radius && b > radius) {
        const WorldPoint entry{foot.x - 2 * c * u.x, foot.y - 2 * c * u.y};
        return {2 * c / d, tiles(start, entry) / d};
    }
    // The start is inside the circle here, since the check on t above has refused a start outside
    // it.
    if (t < 0)
        return {(c - tiles(foot, start)) / d, 0};
    if (t > along) {
        const double inside = c - tiles(foot, end);
        return {inside / d, (d - inside) / d};
    }
    if (a < radius)
        return {(c + tiles(foot, start)) / d, 0};
    const double inside = c + tiles(foot, end);
    return {inside / d, (d - inside) / d};
}

double Duration(double distance, double speed, double share, double multiplier) {
    // 10 tiles at speed 2 take 750 seconds; a share of 0.6 at multiplier 1.5 adds 225, giving 975.
    const double raw = distance * DISTANCE_CONSTANT / (speed > 0 ? speed : MIN_MARCH_SPEED);
    return std::ceil(raw + raw * share * (multiplier - 1));
}

} // namespace veldrane::MarchMaths
