#pragma once

#include "base/Runtime.h"
#include "framework/core/events/LuaEvent.h"
#include "framework/scene/SceneBase.h"
#include "framework/scene/UIContext.h"

#include <map>

namespace veldrane {

namespace scenegraph {
class SceneDirector;
}

template <class T> class SceneSingleton;

/// Holds the scene objects, among them the managed ones and the default scene, and switches the active scene.
class SceneManager final : public Singleton<SceneManager> {
public:
    /// Posted after every switch, with "prev_name" (empty when there was none) and "scene_name".
    static constexpr std::string_view kSceneChanged = "scene_manager_scene_changed";

    SceneManager();
    void shutdown() { removeAllScenes(); }

    // The default scene. Misuse throws ScriptError.

    static std::optional<std::string> GetDefaultSceneName() { return GetInstance()._defaultSceneName; }
    /// May be called once.
    static void SetDefaultSceneName(std::string name);
    static Ref<SceneBase> ShowDefaultScene();
    /// Shows the default scene unless some scene is active.
    static Ref<SceneBase> ShowAnyScene();
    static bool IdlingOnDefaultOrInactive();

    // Managed scenes: one instance of each registered class.

    template <class T>
        requires std::derived_from<T, SceneSingleton<T>>
    static void RegisterManagedScene() {
        GetInstance().registerClass(
            {&typeid(T), std::string(T::GetName()), []() -> Ref<SceneBase> { return make<T>(); }});
    }
    /// Makes those that have no instance yet.
    void initializeManagedScenes();
    /// Empty, with a warning, when there is no instance.
    template <class T> Ref<T> getSceneInstance() const { return static_cast<T*>(getSceneInstance(typeid(T)).get()); }
    template <class T> void resetManagedScene() { resetManagedScene(typeid(T)); }
    void resetManagedScene(const SceneBase& scene) { resetManagedScene(typeid(scene)); }
    void cleanupManagedScenes();

    // All scenes

    void addScene(const Ref<SceneBase>& scene);
    /// Ends and unloads the scene and cuts it off from the engine for good. It may be the caller's own.
    void removeScene(Ref<SceneBase> scene);
    void removeAllScenes();
    Ref<SceneBase> getScene(std::string_view name) const;

    /// Returns the scene that is active afterwards; empty for an unknown name, which changes nothing. With
    /// `closePrevious`, a `CloseOnExitScene` that is left is removed.
    Ref<SceneBase> setActiveScene(Ref<SceneBase> scene, bool closePrevious = false);
    Ref<SceneBase> setActiveScene(std::string_view name, bool closePrevious = false);
    Ref<SceneBase> getActiveScene() const;
    std::optional<std::string> getActiveSceneName() const;
    /// That of the active scene. There is one even while no scene is active.
    UIContext getUIContext() const;

    // The events of the active scene. A listener is a function, for which a Connection is returned, or an Object and
    // one of its methods.

    template <class... Listener> auto addBeginSceneCallback(Listener... listener) {
        return _beginSceneEvent.addListener(std::move(listener)...);
    }
    template <class... Listener> void removeBeginSceneCallback(Listener&&... listener) {
        _beginSceneEvent.removeListener(listener...);
    }
    void triggerBeginSceneCallback(const std::string& sceneName) const { _beginSceneEvent(sceneName); }

    template <class... Listener> auto addSceneUpdateCallback(Listener... listener) {
        return _updateEvent.addListener(std::move(listener)...);
    }
    template <class... Listener> void removeSceneUpdateCallback(Listener&&... listener) {
        _updateEvent.removeListener(listener...);
    }
    void triggerSceneUpdateCallback(double dt) const { _updateEvent(dt); }

    template <class... Listener> auto addDocumentPreLoadCallback(Listener... listener) {
        return _documentPreLoadEvent.addListener(std::move(listener)...);
    }
    template <class... Listener> void removeDocumentPreLoadCallback(Listener&&... listener) {
        _documentPreLoadEvent.removeListener(listener...);
    }
    void triggerDocumentPreLoadCallback(const std::string& documentName) const { _documentPreLoadEvent(documentName); }

private:
    struct ManagedScene {
        const std::type_info* type;
        std::string sceneName;
        Ref<SceneBase> (*create)();
        Ref<SceneBase> instance;
    };

    void registerClass(ManagedScene managed);
    std::optional<std::size_t> findInstance(const std::type_info& type) const;
    void initializeManagedScene(std::size_t index);
    Ref<SceneBase> getSceneInstance(const std::type_info& type) const;
    void resetManagedScene(const std::type_info& type);
    Ref<SceneBase> objectOf(const Ref<scenegraph::Scene>& engineScene) const;
    Ref<SceneBase> activate(const Ref<scenegraph::Scene>& engineScene, bool closePrevious);

    scenegraph::SceneDirector& _director;
    std::optional<std::string> _defaultSceneName;
    std::map<const scenegraph::Scene*, Ref<SceneBase>> _scenes;
    std::vector<ManagedScene> _managedScenes;
    LuaEvent<const std::string&> _beginSceneEvent;
    LuaEvent<double> _updateEvent;
    LuaEvent<const std::string&> _documentPreLoadEvent;
};

/// Marks a scene class of which the manager holds one instance. `T` has a default constructor and a static
/// `GetName()`, and is named with `SceneManager::RegisterManagedScene<T>()`.
template <class T> class SceneSingleton {
public:
    /// Empty, with a warning, until the managed scenes are initialised.
    static Ref<T> GetInstance() { return SceneManager::GetInstance().getSceneInstance<T>(); }
};

} // namespace veldrane
