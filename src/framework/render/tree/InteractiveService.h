/*
 * Defines what a renderable must offer to be pressed, and the service that finds those under a
 * press. The load and unload calls keep the service's set current, and onCursorPress goes through
 * it.
 */
#pragma once

#include "framework/render/tree/RenderableSet.h"

namespace veldrane {

namespace input {
struct Cursor;
}
namespace scenegraph {
class Camera;
}

class CursorInteractive {
public:
    virtual ~CursorInteractive() = default;

    virtual void disableCursorInteractive() = 0;
    virtual void enableCursorInteractive() = 0;
    virtual bool isCursorInteractiveEnabled() const = 0;
    // The service asks this only of an enabled target.
    virtual bool hitTest(const scenegraph::Camera& camera, PointF window_position) const = 0;
    virtual void onCursorPress() = 0;
};

/// Hands a press on the scene to every loaded, enabled renderable under it.
class InteractiveService final : public Object {
public:
    explicit InteractiveService(Ref<scenegraph::Camera> camera) : _camera(std::move(camera)) {}

    void cleanup();
    // A renderable without the CursorInteractive role is ignored, so callers need not sort them.
    void onRenderableLoad(BasicRenderable& renderable) { _interactives.add(renderable); }
    void onRenderableUnload(BasicRenderable& renderable) { _interactives.remove(renderable); }
    void onCursorPress(const input::Cursor& cursor);

private:
    Ref<scenegraph::Camera> _camera;
    RenderableSet<CursorInteractive> _interactives;
};

} // namespace veldrane
