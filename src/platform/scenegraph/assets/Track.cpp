#include "platform/scenegraph/assets/Track.h"

#include "platform/scenegraph/assets/AssetData.h"
#include "platform/scenegraph/graph/Node.h"

#include <algorithm>
#include <numbers>

namespace veldrane::scenegraph {

Quaternion rotationFromDegrees(const Vector3f& degrees) {
    const Vector3f radians = degrees * (std::numbers::pi / 180);
    return Quaternion({0, 0, 1}, radians.z) * Quaternion({0, 1, 0}, radians.y) * Quaternion({1, 0, 0}, radians.x);
}

Track::Track(const AssetData& data)
    : _target(data["node"].text("")),
      _property(static_cast<Property>(data["property"].choice({"position", "rotation", "scale", "color", "visible"}))) {
    for (const AssetData& key : data["keys"].items()) {
        const std::vector<AssetData> pair = key.items();
        if (pair.size() != 2 || (!_keys.empty() && pair[0].number() < endTime()))
            key.fail("must be pairs of a time and a value, in order of time");
        _keys.push_back({pair[0].number(), readValue(pair[1])});
    }
    if (_keys.empty())
        data["keys"].fail("must not be empty");
}

Vector4f Track::readValue(const AssetData& data) const {
    if (_property == Property::Visible)
        return {data.flag(true) ? 1.0 : 0.0, 0, 0, 0};
    if (_property == Property::Color) {
        const ColorB color = data.color();
        return {color.r, color.g, color.b, color.a};
    }
    const Vector3f vector = data.vector(_property == Property::Scale ? Vector3f(1, 1, 1) : Vector3f());
    return {vector.x, vector.y, vector.z, 0};
}

Vector4f Track::valueAt(double time) const {
    const auto next = std::ranges::upper_bound(_keys, time, {}, &Keyframe::time);
    if (next == _keys.begin())
        return next->value;
    const Keyframe& last = *std::prev(next);
    if (next == _keys.end() || _property == Property::Visible)
        return last.value;
    return last.value + (next->value - last.value) * ((time - last.time) / (next->time - last.time));
}

void Track::apply(Node& node, double time) const {
    const Vector4f value = valueAt(time);
    switch (_property) {
    case Property::Position: return node.setPosition(Vector3f(value));
    case Property::Rotation: return node.setRotation(rotationFromDegrees(Vector3f(value)));
    case Property::Scale: return node.setScale(Vector3f(value));
    case Property::Color: return node.setColor({value.x, value.y, value.z, value.w});
    case Property::Visible: return node.setVisible(value.x != 0);
    }
}

} // namespace veldrane::scenegraph
