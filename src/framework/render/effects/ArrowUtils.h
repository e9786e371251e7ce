#pragma once

#include "platform/scenegraph/graph/SpriteNode.h"

#include <map>

/// Points at something in a flat scene with an arrow, one at a time.
namespace veldrane::ArrowUtils {

struct Flips {
    bool x = false;
    bool y = false;
};

struct ArrowData {
    /// By target id, or else under "default".
    template <class T> using ByTarget = std::map<std::string, T>;

    std::string texture;
    std::optional<double> scale;
    /// Sizes a new arrow in place of `scale`, which still decides how far it is raised.
    std::optional<double> scale_override = {};
    ByTarget<Vector2f> offset = {};
    /// In radians about each axis.
    ByTarget<Vector3f> rotation = {};
    ByTarget<Flips> flip = {};
    Vector3f targetPosition = {};
    std::string targetId = {};
    /// These two take the place of the maps.
    std::optional<Vector3f> targetRotation = {};
    std::optional<Flips> targetFlips = {};
};

struct Tapping {
    double offset = 0;
    double direction = 1;
};

/// Puts the arrow on the parent or takes it off. Keep the result and pass it as `node` the next time.
Ref<scenegraph::SpriteNode> setupArrow(const Ref<scenegraph::Node>& parent, Ref<scenegraph::SpriteNode> node,
                                       const ArrowData& data, bool is_on);
/// One step of the motion to and fro. Pass the result back in the next frame.
std::optional<Tapping> updateArrowPos(const Ref<scenegraph::SpriteNode>& node, std::optional<Tapping> motion = {},
                                      double speed = 0.3);

} // namespace veldrane::ArrowUtils
