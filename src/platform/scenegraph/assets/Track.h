#pragma once

#include "base/math/Quaternion.h"

#include <string>
#include <vector>

namespace veldrane::scenegraph {

class AssetData;
class Node;

/// The course of one property of one named node over time, in a driven key or a skeletal clip.
class Track {
public:
    explicit Track(const AssetData& data);

    const std::string& target() const { return _target; }
    double endTime() const { return _keys.back().time; }
    /// Between keys the value changes evenly, except that visibility switches at each key.
    void apply(Node& node, double time) const;

private:
    enum class Property { Position, Rotation, Scale, Color, Visible };

    struct Keyframe {
        double time;
        Vector4f value;
    };

    Vector4f readValue(const AssetData& data) const;
    Vector4f valueAt(double time) const;

    std::string _target;
    Property _property;
    /// In order, and never empty.
    std::vector<Keyframe> _keys;
};

/// Turns about x, then y, then z.
Quaternion rotationFromDegrees(const Vector3f& degrees);

} // namespace veldrane::scenegraph
