#pragma once

#include "framework/render/camera/CameraLayoutService.h"
#include "framework/render/camera/CameraScroller.h"
#include "framework/render/camera/SceneCamera.h"
#include "framework/render/tree/InteractiveService.h"
#include "framework/render/tree/Renderer.h"

namespace veldrane {

class MixedScene;

/// The renderer of a whole scene, with its camera, scroller, layout and presses. It pauses when the scene ends.
class SceneRenderer : public Renderer {
public:
    using Renderer::Renderer;

    void cleanup() override;
    /// Called by the scene's renderable as it initialises.
    void setupSceneRenderer(BasicRenderable& scene_renderable);

    // These follow `initialize`, in this order.
    SceneRenderer& buildOrthographicCamera(double ortho_w, double ortho_h, double cam_width, double cam_height);
    SceneRenderer& buildOrthographicCameraScroller(const ScrollGeometry& geometry);
    SceneRenderer& buildCameraLayoutService(const Vector3f& world_top_left);

    /// Both are empty before the set-up and after the cleanup.
    const Ref<CameraScroller>& getScroller() const { return _cameraScroller; }
    const Ref<CameraLayoutService>& getLayoutService() const { return _layoutService; }

protected:
    void onRenderableRegister(BasicRenderable& renderable) override;
    void onRenderableLoad(BasicRenderable& renderable) override;
    void onRenderableUnload(BasicRenderable& renderable) override;

private:
    void listenTo(MixedScene& scene);
    void onUpdate(double dt);

    Ref<SceneCamera> _sceneCamera;
    Ref<CameraScroller> _cameraScroller;
    Ref<CameraLayoutService> _layoutService;
    Ref<InteractiveService> _interactiveService;
};

} // namespace veldrane
