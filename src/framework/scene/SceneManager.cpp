/*
 * Keeps scene objects in step with the director's engine scenes and carries out switches of the
 * active scene. The _scenes map, keyed by engine scene, ties the two together: lookups ask the
 * director first and turn its answer into an object through objectOf. Both setActiveScene
 * overloads end in activate, which switches, reports and notifies. Managed scenes are registered
 * as rows first and get their instances later, from initializeManagedScenes.
 */
#include "framework/scene/SceneManager.h"

#include "base/Errors.h"
#include "base/Log.h"
#include "base/TypeName.h"
#include "framework/core/hooks/DiagnosticsHooks.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/scenegraph/SceneDirector.h"

namespace veldrane {

SceneManager::SceneManager() : _director(scenegraph::SceneDirector::GetInstance()) {}

void SceneManager::SetDefaultSceneName(std::string name) {
    std::optional<std::string>& defaultName = GetInstance()._defaultSceneName;
    if (defaultName)
        throw ScriptError("default scene already set");
    if (name.empty())
        throw ScriptError("invalid scene name");
    defaultName = std::move(name);
}

Ref<SceneBase> SceneManager::ShowDefaultScene() {
    const std::optional<std::string> name = GetDefaultSceneName();
    if (!name)
        throw ScriptError("no default scene set");
    const Ref<SceneBase> scene = GetInstance().setActiveScene(*name);
    if (!scene)
        throw ScriptError("could not set default scene");
    return scene;
}

Ref<SceneBase> SceneManager::ShowAnyScene() {
    const Ref<SceneBase> active = GetInstance().getActiveScene();
    return active ? active : ShowDefaultScene();
}

bool SceneManager::IdlingOnDefaultOrInactive() {
    const Ref<SceneBase> active = GetInstance().getActiveScene();
    // A string is unequal to an empty optional, so while a scene is active and no default is set
    // the answer is false.
    return !active || (active->getName() == GetDefaultSceneName() && active->isIdling());
}

// The first class registered under a name keeps it. Registering the same class again does nothing,
// so callers may repeat it.
void SceneManager::registerClass(ManagedScene managed) {
    for (const ManagedScene& known : _managedScenes) {
        if (known.sceneName != managed.sceneName)
            continue;
        if (*known.type != *managed.type)
            log::critical("Tried to register scene '%s' but a different class of the same name is already registered",
                          managed.sceneName);
        return;
    }
    _managedScenes.push_back(std::move(managed));
}

// Managed scenes go by position, because a scene's constructor may register more.
std::optional<std::size_t> SceneManager::findInstance(const std::type_info& type) const {
    for (std::size_t index = 0; index < _managedScenes.size(); ++index) {
        if (*_managedScenes[index].type == type && _managedScenes[index].instance)
            return index;
    }
    return std::nullopt;
}

void SceneManager::initializeManagedScenes() {
    // The size is read afresh on each pass, so rows that a constructor adds meanwhile get their
    // instance in this same loop.
    for (std::size_t index = 0; index < _managedScenes.size(); ++index)
        initializeManagedScene(index);
}

void SceneManager::initializeManagedScene(std::size_t index) {
    if (_managedScenes[index].instance)
        return;
    const Ref<SceneBase> instance = _managedScenes[index].create();
    // Taken only after create(), which may append rows and move the vector's storage; a reference
    // from before would dangle.
    ManagedScene& managed = _managedScenes[index];
    managed.instance = instance;
    addScene(instance);
    log::info("Initialized scene %s class_instance %s", typeName(*managed.type), managed.sceneName);
}

Ref<SceneBase> SceneManager::getSceneInstance(const std::type_info& type) const {
    if (const std::optional<std::size_t> index = findInstance(type))
        return _managedScenes[*index].instance;
    log::warning("Scene %s does not implement %s. This function should never be called!  Did you remember to call "
                 "RegisterManagedScene()?",
                 typeName(type), "SceneSingleton");
    return nullptr;
}

void SceneManager::resetManagedScene(const std::type_info& type) {
    const std::optional<std::size_t> index = findInstance(type);
    if (!index)
        return;
    removeScene(_managedScenes[*index].instance);
    // initializeManagedScene returns early while an instance is set, so the old one has to go
    // first. The index still fits, as rows are only appended.
    _managedScenes[*index].instance.reset();
    initializeManagedScene(*index);
    log::info("reset scene %s", typeName(type));
}

void SceneManager::cleanupManagedScenes() {
    // All scenes are removed before an instance is dropped, so a scene that is unloading can still
    // get at the others. The rows stay, and initializeManagedScenes can fill them again.
    for (std::size_t index = 0; index < _managedScenes.size(); ++index)
        removeScene(_managedScenes[index].instance);
    for (ManagedScene& managed : _managedScenes)
        managed.instance.reset();
}

void SceneManager::addScene(const Ref<SceneBase>& scene) {
    // emplace reports false for a scene already in the map, so the director is not given it a
    // second time.
    if (scene && _scenes.emplace(scene->getZRObj().get(), scene).second)
        _director.addScene(scene->getZRObj());
}

void SceneManager::removeScene(Ref<SceneBase> scene) {
    if (!scene || !_scenes.contains(scene->getZRObj().get()))
        return;
    Runtime::keepUntilFrameEnd(scene);
    // The director goes first, while the callbacks are still bound and the map still leads to this
    // object, so the scene can handle its own end and unload.
    _director.removeScene(scene->getZRObj());
    scene->clearEventDelegates();
    _scenes.erase(scene->getZRObj().get());
}

void SceneManager::removeAllScenes() {
    _director.removeAllScenes();
    for (const auto& [engineScene, scene] : std::exchange(_scenes, {}))
        Runtime::keepUntilFrameEnd(scene);
}

Ref<SceneBase> SceneManager::objectOf(const Ref<scenegraph::Scene>& engineScene) const {
    if (!engineScene)
        return nullptr;
    const auto found = _scenes.find(engineScene.get());
    // A scene missing from the map gets a new wrapper on each call, so two results for it are
    // different objects.
    return found != _scenes.end() ? found->second : make<SceneBase>(engineScene);
}

Ref<SceneBase> SceneManager::getScene(std::string_view name) const {
    return objectOf(_director.getScene(name));
}

Ref<SceneBase> SceneManager::getActiveScene() const {
    return objectOf(_director.getActiveScene());
}

std::optional<std::string> SceneManager::getActiveSceneName() const {
    const Ref<scenegraph::Scene>& active = _director.getActiveScene();
    return active ? std::optional(active->getName()) : std::nullopt;
}

UIContext SceneManager::getUIContext() const {
    return UIContext(_director.getUIContext());
}

Ref<SceneBase> SceneManager::setActiveScene(Ref<SceneBase> scene, bool closePrevious) {
    if (!scene)
        return nullptr;
    addScene(scene);
    return activate(scene->getZRObj(), closePrevious);
}

Ref<SceneBase> SceneManager::setActiveScene(std::string_view name, bool closePrevious) {
    if (const Ref<scenegraph::Scene> engineScene = _director.getScene(name))
        return activate(engineScene, closePrevious);
    log::error("SceneManager cannot set active scene: invalid scene name '%s'", name);
    return nullptr;
}

Ref<SceneBase> SceneManager::activate(const Ref<scenegraph::Scene>& engineScene, bool closePrevious) {
    const Ref<SceneBase> previous = getActiveScene();
    const std::string previousName = previous ? previous->getName() : "";

    DiagnosticsHooks::GetInstance().trackScene(engineScene->getName());
    _director.setActiveScene(engineScene);

    // Read back from the director, so the reports and the result name the scene that is really
    // active. A switch from "menu" to "game" records "setScene:game".
    const Ref<SceneBase> active = getActiveScene();
    const std::string name = active ? active->getName() : "<missing>";
    DiagnosticsHooks::GetInstance().reportUIChange(previousName, name);
    DiagnosticsHooks::GetInstance().addToUIHistory(formatText("setScene:%s", name));

    // Showing the active scene again must not remove it, hence the comparison. Wrappers from
    // objectOf are plain SceneBase objects, so the cast rules them out.
    if (closePrevious && previous != active && dynamic_cast<CloseOnExitScene*>(previous.get()))
        removeScene(previous);
    ZRNotificationCenter::GetInstance().post(kSceneChanged, {{"prev_name", previousName}, {"scene_name", name}});
    return active;
}

} // namespace veldrane
