/*
 * Gives a prefab a stable parent node that can be placed and turned before the prefab has loaded.
 * init starts the load and show ends it by attaching the prefab, playing the queued animations and
 * then calling the loaded callback. A nonzero _loadId means that the load is still running, which
 * is what makes playOnce queue.
 */
#include "framework/render/prefabs/SceneObject.h"

#include "framework/render/prefabs/PrefabLoader.h"
#include "platform/scenegraph/graph/Node.h"
#include "platform/scenegraph/prefab/PrefabComponent.h"

namespace veldrane {

SceneObject::SceneObject(SceneObjectData data) : _data(std::move(data)), _node(make<scenegraph::Node>()) {
    _node->setScale(_data.scale);
    _node->setPosition(_data.position);
}

SceneObject::~SceneObject() {
    PrefabLoader::CancelPrefabLoad(_data.mesh, _loadId);
}

void SceneObject::init() {
    // Counts on show running only after LoadPrefab has returned, since this assignment would
    // otherwise overwrite the 0 set there.
    _loadId = PrefabLoader::LoadPrefab(guard([this](const LoadedPrefab& loaded) { show(loaded.node); }), _data.mesh);
}

void SceneObject::show(const Ref<scenegraph::Node>& prefab) {
    // Must come before the loop below, or playOnce would queue the animations again.
    _loadId = 0;
    _prefab = prefab;
    if (prefab)
        _node->addChild(prefab);
    // Runs after a failed load too, so that each queued on_end is still called. The loaded
    // callback is skipped in that case.
    for (OneTimeAnimation& animation : std::exchange(_data.animation_once, {}))
        playOnce(std::move(animation));
    if (prefab && _data.loaded_callback)
        std::exchange(_data.loaded_callback, {})(prefab);
}

void SceneObject::setRotation(const Vector3f& angles) {
    const auto about = [](const Vector3f& axis, double angle) { return Quaternion(axis, angle); };
    // Rotations do not commute, so the order of this product is part of what the angles mean.
    _node->setRotation(about({0, 0, 1}, angles.z) * about({0, 1, 0}, angles.y) * about({1, 0, 0}, angles.x));
}

void SceneObject::setPosition(const Vector3f& position) {
    _data.position = position;
    _node->setPosition(position);
}

void SceneObject::setScale(const Vector3f& scale) {
    _data.scale = scale;
    _node->setScale(scale);
}

Ref<scenegraph::Node> SceneObject::findNode(std::string_view name) const {
    return _prefab ? _prefab->findNamedSubNode(name) : Ref<scenegraph::Node>();
}

void SceneObject::playOnce(OneTimeAnimation animation) {
    if (_loadId != 0)
        return _data.animation_once.push_back(std::move(animation));
    const auto component = _prefab ? _prefab->getPrefabComponent() : nullptr;
    // Tries the name as an action sequence first, then as a driven key. on_end is not moved, since
    // the second attempt or the fallback below may still need it.
    const bool started = component && (component->runActionSequence(animation.animation, {}, animation.on_end) ||
                                       component->playDrivenKey(animation.animation, animation.on_end));
    if (!started && animation.on_end)
        animation.on_end();
}

} // namespace veldrane
