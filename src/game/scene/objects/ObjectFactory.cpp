/*
 * Keeps one live object for each record key and reuses the objects that were given back. A request
 * looks among the live objects first, then in the pool for the key's class, and creates an object
 * when both fail. Recycling moves an object from the live map to its pool.
 */
#include "game/scene/objects/ObjectFactory.h"

#include "framework/data/Watcher.h"
#include "framework/scene/SceneManager.h"
#include "game/scene/objects/ObjectScene.h"
#include "game/scene/objects/SceneHero.h"
#include "game/scene/objects/SceneMonster.h"
#include "platform/scenegraph/graph/Node.h"

namespace veldrane {

namespace {

using ObjectFactoryVariant::SceneObjectClass;

Ref<StageObject> create(SceneObjectClass kind) {
    switch (kind) {
    case SceneObjectClass::SceneHero: return make<SceneHero>();
    case SceneObjectClass::SceneMonster: return make<SceneMonster>();
    case SceneObjectClass::SceneObject: break;
    }
    return make<StageObject>();
}

} // namespace

namespace ObjectFactoryVariant {

// The prefix must open the key and match in case: "monster_wolf" gives a monster, while
// "big_monster_wolf" gives a plain scene object.
SceneObjectClass GetClassFromKey(std::string_view key) {
    if (key.starts_with("monster_"))
        return SceneObjectClass::SceneMonster;
    if (key.starts_with("hero_"))
        return SceneObjectClass::SceneHero;
    return SceneObjectClass::SceneObject;
}

} // namespace ObjectFactoryVariant

Ref<ObjectFactory> ObjectFactory::GetFactory(const Ref<SceneBase>& scene) {
    const Ref<SceneBase> shown = scene ? scene : SceneManager::GetInstance().getActiveScene();
    const Ref<ObjectScene> objects = shown.as<ObjectScene>();
    return objects ? objects->getFactory() : nullptr;
}

Ref<StageObject> ObjectFactory::getObjectFromData(const Ref<Watcher>& record) {
    const std::string key = record->get("key"_k).text();
    // A second record with the same key takes over the existing object, which is already live and
    // is not added to the stage again.
    if (const auto existing = _live.find(key); existing != _live.end()) {
        existing->second->bind(record);
        return existing->second;
    }
    const SceneObjectClass kind = ObjectFactoryVariant::GetClassFromKey(key);
    // Pools are kept by class, so a spare hero is never handed out for a monster's key.
    std::vector<Ref<StageObject>>& spare = _pool[static_cast<int>(kind)];
    Ref<StageObject> object;
    if (spare.empty()) {
        object = create(kind);
    } else {
        object = spare.back();
        spare.pop_back();
    }
    object->bind(record);
    // Without a stage the object still becomes live, and setStage adds its node later.
    if (const Ref<scenegraph::Node> stage = _stage.lock())
        stage->addChild(object->node());
    _live[key] = object;
    return object;
}

Ref<StageObject> ObjectFactory::getObjectByKey(std::string_view key) const {
    const auto found = _live.find(key);
    return found == _live.end() ? nullptr : found->second;
}

void ObjectFactory::recycle(const Ref<StageObject>& object) {
    if (!object)
        return;
    const auto found = _live.find(object->key());
    // The entry goes only if it holds this very object; another object that is live under the same
    // key stays.
    if (found != _live.end() && found->second == object)
        _live.erase(found);
    // The class is worked out while the object is still bound, since it depends on the object's
    // key.
    const SceneObjectClass kind = ObjectFactoryVariant::GetClassFromKey(object->key());
    object->unbind();
    _pool[static_cast<int>(kind)].push_back(object);
}

void ObjectFactory::setStage(const Ref<scenegraph::Node>& stage) {
    _stage = stage;
    for (const auto& [key, object] : _live)
        stage->addChild(object->node());
}

std::size_t ObjectFactory::pooled() const {
    std::size_t count = 0;
    for (const auto& [kind, objects] : _pool)
        count += objects.size();
    return count;
}

} // namespace veldrane
