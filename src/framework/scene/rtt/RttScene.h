#pragma once

#include "framework/core/tasks/Task.h"
#include "framework/scene/SceneBase.h"

#include <deque>
#include <map>

namespace veldrane {

namespace scenegraph {
class Node;
}

struct LoadedPrefab;

/// A stage inside an image element: an environment prefab that places the camera, and any further prefabs. Its owner
/// adds it to the scene manager and then binds the element to its name.
class RttScene : public SceneBase {
public:
    using LoadedCallback = std::function<void(const Ref<scenegraph::Node>&)>;

    /// The environment's driven key that places the camera.
    static constexpr std::string_view CAMERA_KEY = "camera";

    explicit RttScene(std::string envPrefabName, LoadedCallback envLoadedCb = {}, bool cachePrefab = false);

    bool onLoad() override;
    void onUnload() override;

    /// A node of the environment. Empty, with a warning, until that has loaded.
    Ref<scenegraph::Node> getNode(std::string_view name, bool recursive = true) const;
    /// For a loaded scene. Loads start one at a time; the callback runs once the node is in the scene.
    void addPrefab(std::string prefabName, LoadedCallback onLoaded = {});
    /// Spares the environment.
    void removeAllPrefabs();
    void addLight(Ref<scenegraph::Light> light, int slot) { getZRObj()->addLight(std::move(light), slot); }

private:
    struct Request final : Object {
        std::string prefabName;
        LoadedCallback onLoaded;
        /// Set while the loader's call is under way and has not called back.
        bool starting = false;
    };

    void workQueue();
    void startLoad(const Ref<Request>& request);
    void finishLoad(Request& request, const LoadedPrefab& loaded);
    void adoptEnvironment(const Ref<scenegraph::Node>& node);

    std::string _envPrefabName;
    LoadedCallback _envLoadedCb;
    bool _cachePrefab;
    Ref<scenegraph::Layer> _defaultLayer;
    Ref<scenegraph::Node> _envNode;
    std::deque<Ref<Request>> _queuedRequests;
    /// By the loader's request id.
    std::map<int, Ref<Request>> _inflightRequests;
    ScopedTask _loadTask;
};

} // namespace veldrane
