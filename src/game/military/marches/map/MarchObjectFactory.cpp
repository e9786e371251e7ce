/*
 * Supplies marches with scene objects and reuses them by mesh. Each object is steered by a watched
 * data table: reset applies what the table holds, and later changes reach apply through the
 * listener. Prefabs may load after an object is handed out, so the load callback starts the
 * animation again and then tells the owner. An object given to recycle waits in the pool until
 * createObject asks for its mesh.
 */
#include "game/military/marches/map/MarchObjectFactory.h"

#include "framework/render/prefabs/SceneObject.h"
#include "platform/scenegraph/graph/Node.h"
#include "platform/scenegraph/prefab/PrefabComponent.h"

#include <numbers>

namespace veldrane {

MarchSceneObject::MarchSceneObject(std::string mesh) : _mesh(std::move(mesh)) {}

const Ref<scenegraph::Node>& MarchSceneObject::getNode() {
    if (!_object) {
        // The callback holds the object weakly, because the object owns the scene object that
        // stores it; a strong reference would keep both alive.
        _object = make<SceneObject>(SceneObjectData{
            .mesh = _mesh, .loaded_callback = [self = Weak<MarchSceneObject>(this)](const Ref<scenegraph::Node>&) {
                if (const Ref<MarchSceneObject> object = self.lock()) {
                    object->playAnimation();
                    if (object->_onLoaded)
                        object->_onLoaded();
                }
            }});
        apply("rotation");
    }
    return _object->getNode();
}

Ref<scenegraph::Node> MarchSceneObject::getAssetImpl() const {
    return _object ? _object->getPrefab() : Ref<scenegraph::Node>();
}

// Has no effect until the prefab is there; the value is not stored for later.
void MarchSceneObject::setAssetDrivenKey(std::string_view name, double value) {
    const Ref<scenegraph::Node> prefab = getAssetImpl();
    if (prefab && prefab->getPrefabComponent())
        prefab->getPrefabComponent()->setDrivenKey(name, value);
}

void MarchSceneObject::reset(Ref<Watcher> data) {
    _data = std::move(data);
    _listening = _data->addListener([this](const Watcher::Change& change) { apply(change.key); });
    // The listener reports changes, so the fields already in the table are applied here by hand.
    apply("rotation");
    playAnimation();
    apply("animation_once");
}

void MarchSceneObject::setOnLoaded(std::function<void()> callback) {
    _onLoaded = std::move(callback);
    // A pooled object may have loaded long ago, so the callback runs at once instead of waiting
    // for a load.
    if (_onLoaded && getAssetImpl())
        _onLoaded();
}

void MarchSceneObject::apply(std::string_view field) {
    if (!_object || !_data)
        return;
    if (field == "animation") {
        playAnimation();
    } else if (field == "rotation") {
        const Value rotation = _data->get("rotation"_k);
        // The data holds degrees and the scene object takes radians: 90 becomes about 1.571.
        const auto degrees = [&](std::size_t axis) { return rotation.at(axis).number() * std::numbers::pi / 180; };
        _object->setRotation({degrees(0), degrees(1), degrees(2)});
    } else if (field == "animation_once") {
        for (const Value& entry : _data->get("animation_once"_k).items())
            _object->playOnce({entry["animation"_k].text()});
    }
}

void MarchSceneObject::playAnimation() {
    const Ref<scenegraph::Node> prefab = getAssetImpl();
    const std::string animation = _data ? _data->get("animation"_k).text() : std::string();
    // Without a prefab nothing is lost, as the load callback calls this again. An empty name
    // leaves the present animation alone.
    if (!prefab || !prefab->getPrefabComponent() || animation.empty())
        return;
    prefab->getPrefabComponent()->playDrivenKey(animation, scenegraph::PlayMode::Loop);
}

Ref<MarchSceneObject> MarchObjectFactory::createObject(Ref<Watcher> data) {
    const std::string mesh = data->get("mesh"_k).text();
    Ref<MarchSceneObject> object;
    if (auto found = _free.find(mesh); found != _free.end() && !found->second.empty()) {
        object = found->second.back();
        found->second.pop_back();
    } else {
        object = make<MarchSceneObject>(mesh);
        ++_made;
    }
    // Must precede reset: apply ignores every field while there is no scene object, and the
    // animations to be played once would be lost.
    object->getNode();
    object->reset(std::move(data));
    return object;
}

// The caller must give up its reference and hand an object back once; a second entry in the pool
// would let two marches share it.
void MarchObjectFactory::recycle(const Ref<MarchSceneObject>& object) {
    if (!object)
        return;
    // Cleared first, so that a late load does not call the former owner.
    object->setOnLoaded({});
    object->getNode()->removeFromParent();
    // The former owner may have hidden it, as a march does with its info panel, and the next one
    // expects to see it.
    object->getNode()->setVisible(true);
    _free[object->mesh()].push_back(object);
}

// Counts the idle objects of all meshes, not those in use.
std::size_t MarchObjectFactory::pooledCount() const {
    std::size_t count = 0;
    for (const auto& [mesh, objects] : _free)
        count += objects.size();
    return count;
}

} // namespace veldrane
