#pragma once

#include "base/math/Size.h"
#include "framework/core/tasks/Task.h"
#include "framework/render/camera/CameraRoles.h"
#include "framework/render/tree/RenderableSet.h"

namespace veldrane {

namespace scenegraph {
class Camera;
}

/// Keeps a scene's renderables in step with its camera, and brings the deferred and the pooled ones to life as they
/// come into view, a few in each frame.
///
/// An anchored element is placed once; from then on its whole document scrolls with the camera.
class CameraLayoutService final : public Object {
public:
    CameraLayoutService(Renderer& renderer, Ref<scenegraph::Camera> camera);

    /// Nothing is laid out before this. The point is the origin of the anchored documents.
    void buildCameraLayoutService(const Vector3f& world_top_left) { _worldTopLeft = world_top_left; }
    void cleanup();

    void onRenderableRegister(BasicRenderable& renderable);
    void onRenderableLoad(BasicRenderable& renderable);
    void onRenderableUnload(BasicRenderable& renderable);
    void onUpdate();
    void forceLayout(BasicRenderable& renderable);

    /// The pixels by which elements that are laid out from now on are raised.
    void setNotchOffsetY(double pixels) { _notchOffsetY = pixels; }
    double getNotchOffsetY() const { return _notchOffsetY; }

private:
    void layOut();
    void scrollContainer(const BasicRenderable& container) const;
    void shift(Parallaxable& sprite) const;
    bool isInView(const BasicRenderable& renderable) const;
    void enqueue(BasicRenderable& renderable);
    void workQueue();
    void bringUpToDate(BasicRenderable& renderable, const Renderer& renderer);

    Weak<Renderer> _renderer;
    Ref<scenegraph::Camera> _camera;
    std::optional<Vector3f> _worldTopLeft;
    double _ptScale;
    /// How far from the camera a point still counts as in view.
    SizeF _reach;
    double _windowHeight;
    double _notchOffsetY = 0;

    // As of the last pass.
    Vector3f _cameraPosition;
    double _cameraPathDiff = 0;
    std::optional<PointF> _anchor;
    double _passTime = 0;

    int _frameId = 0;
    double _frameTime = 0;
    /// Widens the queue's budget for good on a device that is too slow for it.
    int _backoffFactor = 1;

    RenderableSet<Anchorable> _anchorables;
    RenderableSet<Parallaxable> _parallaxables;
    RenderableSet<Lockable> _lockables;
    RenderableSet<CameraPoolable> _cameraPoolables;
    /// Those that were in view when they were last brought up to date.
    RenderableSet<> _borrowing;
    RenderableSet<> _deferrables;
    RenderableSet<> _containers;

    RenderableSet<> _pending;
    /// Worked from the back. It may name a renderable more than once.
    std::vector<Weak<BasicRenderable>> _order;
    ScopedTask _queueTask;
};

} // namespace veldrane
