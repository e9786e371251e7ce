#pragma once

#include "base/Signal.h"
#include "framework/scene/SceneBase.h"

namespace veldrane {

namespace rml {
class Element;
}
namespace scenegraph {
class Node;
}

/// What a `PrefabRTTScene` shows. Of the four cameras, the first that is asked for is used.
struct PrefabRTTOptions {
    /// For a table with fields of the same names; a vector is a table of `x`, `y` and `z`, or a list.
    static PrefabRTTOptions From(const Value& fields);

    /// The prefab's file.
    std::string mesh;
    /// Names the scene by this and the mesh, so that a document that rebuilds its elements finds the same one again.
    std::optional<std::string> useSceneNamePrefix;

    bool use_manual_cam = false;
    std::optional<double> width;
    std::optional<double> height;
    std::optional<Vector3f> camera_position;
    std::optional<Vector3f> target_position;

    /// Implied by a mesh whose name begins with "world_".
    bool use_world_cam = false;
    Vector3f world_cam_offset;

    /// The prefab's own key that places the camera.
    std::optional<std::string> camera_drivenkey;

    /// Of the default camera from the origin; counts when above 0.
    double camera_distance = 0;

    /// With both, the loaded prefab's children "cameraPos" and "targetPos" aim the camera.
    bool camera_pos_node = false;
    bool target_pos_node = false;
    bool no_default_lighting = false;
};

/// Shows one prefab inside an image element. It cannot be loaded a second time: make a new one.
class PrefabRTTScene final : public SceneBase {
public:
    /// Adds a scene to the manager, or finds the one of that prefix and mesh, and binds the element to it.
    static Ref<PrefabRTTScene> createInstance(const Ref<rml::Element>& element, PrefabRTTOptions info);
    static void removeInstance(std::string_view sceneName);

    PrefabRTTScene(const Ref<rml::Element>& element, std::string sceneName, PrefabRTTOptions info);

    bool onLoad() override;
    void onUnload() override;

    /// Empty until the prefab has loaded.
    Ref<scenegraph::Node> pfInstance;
    /// Once the prefab has loaded and stands in the scene; not when its load failed.
    Signal<> onPrefabLoaded;

private:
    SizeF textureSize() const;
    void chooseCamera();
    void addDefaultLights();
    void loadPrefab();
    void showPrefab(const Ref<scenegraph::Node>& instance);
    void frameLoadedPrefab();
    void clean();

    Weak<rml::Element> _element;
    std::optional<PrefabRTTOptions> _info;
    std::optional<std::string> _cameraDrivenKey;
    /// The id of the load, until it ends.
    std::optional<int> _pendingLoad;
};

} // namespace veldrane
