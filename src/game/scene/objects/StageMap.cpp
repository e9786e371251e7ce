/*
 * Slides a row of ground pictures along the depth axis, one ground at a time. Grounds count from
 * 1, and a ground's offset is the sum of the lengths before it. forward() merely sets a target and
 * a speed; update() then moves the root node there frame by frame, makes the next ground current
 * and lays the row out again. Nothing is drawn until attach() has made the root.
 */
#include "game/scene/objects/StageMap.h"

#include "platform/scenegraph/graph/Sprite.h"
#include "platform/scenegraph/graph/SpriteNode.h"

#include <algorithm>
#include <numbers>

namespace veldrane {

namespace {

constexpr double kWidth = 1400;
/// How far in front of the heroes the current ground begins.
constexpr double kNearEdge = 400;

} // namespace

StageMap::StageMap(Settings settings, int startLevel, Ref<ObjectFactory> factory)
    : _settings(std::move(settings)), _current(std::max(1, startLevel)), _factory(std::move(factory)) {
    _shift = offsetOf(_current);
    _target = _shift;
}

double StageMap::offsetOf(int ground) const {
    double offset = 0;
    // Lengths of 100 and 200 put ground 3 at 300. The size test keeps a start level beyond the
    // last ground from reading past the list.
    for (int index = 1; index < ground && index <= static_cast<int>(_settings.grounds.size()); ++index)
        offset += _settings.grounds[static_cast<std::size_t>(index - 1)].z_length;
    return offset;
}

void StageMap::attach(const Ref<scenegraph::Node>& parent) {
    _root = make<scenegraph::Node>("stage_map");
    parent->addChild(_root);
    layOut();
}

// The grounds from the current one to `preload` ahead, each placed along the depth axis by the lengths before it.
void StageMap::layOut() {
    if (!_root)
        return;
    _root->removeAllChildren();
    const int last = std::min<int>(static_cast<int>(_settings.grounds.size()), _current + _settings.preload);
    for (int index = _current; index <= last; ++index) {
        const Ground& ground = _settings.grounds[static_cast<std::size_t>(index - 1)];
        auto sprite = make<scenegraph::Sprite>(ground.mesh);
        // Laid flat, as long as the ground's length and as wide as the stage.
        sprite->setDimensions({kWidth * ground.scale[0], std::max(1.0, ground.z_length)});
        auto piece = make<scenegraph::SpriteNode>(sprite);
        piece->setName("ground_" + std::to_string(index));
        piece->setRotation(Quaternion(Vector3f(1, 0, 0), -std::numbers::pi / 2 + ground.rotation));
        // With a length of 1000 and no anchor, the current ground is centred on z = -100, and a
        // next one of the same length on -1100.
        piece->setPosition(
            {0, 0, offsetOf(_current) - offsetOf(index) - ground.z_anchor - ground.z_length / 2 + kNearEdge});
        _root->addChild(piece);
    }
}

void StageMap::forward(double speed, std::function<void()> onArrival) {
    if (_current >= static_cast<int>(_settings.grounds.size())) {
        if (onArrival)
            onArrival();
        return;
    }
    _target = offsetOf(_current + 1);
    _speed = speed;
    _onArrival = std::move(onArrival);
}

void StageMap::update(double dt) {
    // The waiting callback doubles as the sign that a move is under way.
    if (!_onArrival)
        return;
    _shift = _speed > 0 ? std::min(_target, _shift + _speed * dt) : _target;
    if (_root)
        _root->setPosition({0, 0, _shift - offsetOf(_current)});
    if (_shift < _target)
        return;
    ++_current;
    // The root has moved by one ground's length by now. Laying out from the new current ground and
    // zeroing the root together keep the pictures where they stood.
    layOut();
    if (_root)
        _root->setPosition({0, 0, 0});
    // Emptied before it runs, so that a forward() made inside the callback keeps its own callback.
    std::exchange(_onArrival, {})();
}

} // namespace veldrane
