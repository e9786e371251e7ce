#pragma once

#include "framework/render/camera/CameraSetup.h"
#include "framework/scene/entities/SceneEntity.h"

namespace veldrane {

class CursorInput;

/// Ties a scene's camera to its cursor input: the camera follows the cursor and looks at it, while its distance, its
/// field of view and the feel of scrolling follow the zoom.
class SceneMenuEntities final : public Object {
public:
    /// Puts the cursor at the set-up's default position, zoomed out.
    SceneMenuEntities(Ref<CursorInput> cursorInput, Ref<scenegraph::Camera> camera, const CameraSetup& camSetup);

    Vector3f getCameraOffset(double zoomP, double rotationA) const;

    void addRegistryEntries();
    void removeRegistryEntries();
    /// Follows `removeRegistryEntries`.
    void unload();

    /// Gives the camera to an entity with a `sceneCameraFocus`, one at a time, until that is removed again.
    void addOverrideCameraEntity(const Ref<SceneEntity>& entity);
    void removeOverrideCameraEntity(const Ref<SceneEntity>& entity);

private:
    struct Pose {
        double zoom;
        double rotation;
    };

    Pose cursorPose() const;
    /// Adapts the scrolling to the zoom, and answers with the camera's offset.
    Vector3f applyPose(const Pose& pose);
    Transformer zoomToCamera();
    Transformer zoomToFov(Ref<scenegraph::Camera> camera);
    void attachCursorEntity();
    static void Detach(const Ref<SceneEntity>& entity);

    Ref<CursorInput> _cursorInput;
    CameraSetup _setup;
    Ref<SceneEntity> _zoomToCameraEntity = make<SceneEntity>();
    Ref<SceneEntity> _zoomToFovEntity = make<SceneEntity>();
    Ref<SceneEntity> _cursorEntity = make<SceneEntity>();
    Ref<SceneEntity> _alternativeCursorEntity;
};

} // namespace veldrane
