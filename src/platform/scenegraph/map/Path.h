#pragma once

#include "base/Ref.h"
#include "base/math/Vector.h"

#include <string>
#include <vector>

namespace veldrane::scenegraph {

/// A named row of points on a tile map.
struct Path final : Object {
    struct Point {
        std::string name;
        Vector3f position;
    };

    std::string name;
    std::vector<Point> nodes;
    /// Whether the last node leads on to the first.
    bool closed = false;
};

} // namespace veldrane::scenegraph
