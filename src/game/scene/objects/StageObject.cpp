/*
 * Draws one data record as an upright picture and keeps the two in step. bind() listens to the
 * record, and a change to it runs apply(), which copies mesh, position, scale and tint to the
 * nodes. A one-shot animation passes through two states: pending once written, then playing from
 * the next update(), which also ends it and calls its `on_end`. init() must have made the nodes
 * before bind(), since unbinding and applying both use them.
 */
#include "game/scene/objects/StageObject.h"

#include "framework/data/Watcher.h"
#include "game/scene/objects/Vector3Updater.h"
#include "platform/app/SystemTime.h"
#include "platform/scenegraph/graph/Sprite.h"
#include "platform/scenegraph/graph/SpriteNode.h"

#include <algorithm>

namespace veldrane {

namespace {

Vector3f vectorOf(const Value& field, Vector3f fallback) {
    const std::optional<Vector3Updater::Vector> read = Vector3Updater::Read(field);
    return read ? Vector3f((*read)[0], (*read)[1], (*read)[2]) : fallback;
}

/// How an animation shows on a flat picture: a tint for its kind.
ColorB tintOf(std::string_view animation) {
    // The first match wins, so a name with both "skill" and "hit" in it gets the tint of a hit.
    if (animation.find("die") != std::string_view::npos)
        return {120, 120, 120, 90};
    if (animation.find("hit") != std::string_view::npos || animation.find("damage") != std::string_view::npos)
        return {255, 150, 150, 255};
    if (animation.find("attack") != std::string_view::npos || animation.find("skill") != std::string_view::npos)
        return {255, 240, 190, 255};
    return {255, 255, 255, 255};
}

} // namespace

void StageObject::init() {
    _node = make<scenegraph::Node>();
    _picture = make<scenegraph::SpriteNode>(make<scenegraph::Sprite>());
    _picture->setBillboard(scenegraph::Billboard{});
    _node->addChild(_picture);
}

void StageObject::bind(Ref<Watcher> record) {
    // Drops the old record's listener, one-shot and transients first, so that nothing of them
    // shows on the new record.
    unbind();
    _data = std::move(record);
    _listening += _data->addListener([this](const Watcher::Change& change) {
        // A write to this key alone arms the one-shot; a change of position, say, must not start
        // it again.
        if (change.key == "animation_once")
            _oncePending = _data->get("animation_once"_k).isTable();
        apply();
    });
    // The record may already hold a one-shot from before the listener was added.
    _oncePending = _data->get("animation_once"_k).isTable();
    apply();
}

void StageObject::unbind() {
    _listening = {};
    _data = {};
    _onceEnds = 0;
    _oncePending = false;
    // A one-shot cut off here is forgotten without a call to its `on_end`.
    _onceEnd = {};
    for (const Transient& transient : _transients)
        transient.node->removeFromParent();
    _transients.clear();
    _node->removeFromParent();
}

std::string StageObject::key() const {
    return _data ? _data->get("key"_k).text() : std::string();
}

std::string StageObject::currentAnimation() const {
    if (!_data)
        return {};
    // A pending one-shot counts as the current one already, so its tint shows before update()
    // starts its clock.
    return isPlayingOnce() || _oncePending ? _onceAnimation : _data->get("animation"_k).text();
}

void StageObject::apply() {
    if (!_data)
        return;
    const std::string mesh = _data->get("mesh"_k).text();
    // An empty mesh keeps the picture that is there, and an unchanged one is not set again.
    if (auto sprite = _picture->getSprite(); sprite && sprite->getTextureName() != mesh && !mesh.empty()) {
        sprite->setTexture(mesh);
        // Stands on the ground rather than in it.
        sprite->setPosition({0, sprite->getDimensions().h / 2, 0});
    }
    _node->setPosition(vectorOf(_data->get("position"_k), {0, 0, 0}));
    _node->setScale(vectorOf(_data->get("scale"_k), {1, 1, 1}));
    if (_oncePending) {
        const Value once = _data->get("animation_once"_k).at(0);
        _onceAnimation = once["animation"_k].text();
    }
    if (auto sprite = _picture->getSprite())
        sprite->setTint(tintOf(currentAnimation()));
}

void StageObject::startOnce(double now) {
    _oncePending = false;
    const Value once = _data->get("animation_once"_k).at(0);
    _onceAnimation = once["animation"_k].text();
    _onceEnd = once["on_end"_k];
    const double fps = once["fps"_k].number();
    // At 24 frames a second the 12 frames last 0.5 seconds; a rate of 0 or none takes the default
    // 0.8.
    _onceEnds = now + (fps > 0 ? kAnimationFrames / fps : kDefaultAnimationSeconds);
}

void StageObject::endOnce() {
    // The end time is cleared before apply(), which then tints for the looping animation. The
    // callback is taken out first and called last, so it may write another one-shot or unbind the
    // object without being overwritten here.
    _onceEnds = 0;
    const Value onEnd = std::exchange(_onceEnd, Value());
    apply();
    if (onEnd.isFunction())
        onEnd();
}

void StageObject::addTransient(Ref<scenegraph::Node> node, double seconds, double rise) {
    _node->addChild(node);
    // The end is on the clock of systemTime(), so the `now` given to update() has to come from the
    // same clock.
    _transients.push_back({.node = std::move(node), .ends = systemTime() + seconds, .rise = rise});
}

void StageObject::update(double now) {
    _now = now;
    // `on_end` may drop the last outside reference to this object; this one keeps it alive until
    // the transients are done.
    const Ref<StageObject> keep(this);
    if (_data && _oncePending)
        startOnce(now);
    if (_onceEnds > 0 && now >= _onceEnds)
        endOnce();
    std::erase_if(_transients, [now](const Transient& transient) {
        if (now < transient.ends) {
            Vector3f at = transient.node->getPosition();
            at.y += transient.rise / 60;
            transient.node->setPosition(at);
            return false;
        }
        transient.node->removeFromParent();
        return true;
    });
}

} // namespace veldrane
