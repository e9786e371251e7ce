#pragma once

#include "base/math/Vector.h"
#include "framework/engine/ZrWrapper.h"

#include <optional>

namespace veldrane {

namespace input {
struct Cursor;
}
namespace scenegraph {
class Camera;
class OrthoScroller;
} // namespace scenegraph

/// The size of a camera's view and the area that it may show, in world units.
template <class Length> struct BasicScrollGeometry {
    Length cam_width = {};
    Length cam_height = {};
    Length scroll_left = {};
    Length scroll_bottom = {};
    Length scroll_width = {};
    Length scroll_height = {};
};
using ScrollGeometry = BasicScrollGeometry<double>;
/// What is left out keeps its value.
using ScrollGeometryChange = BasicScrollGeometry<std::optional<double>>;

/// Lets the player drag and fling an orthographic camera up and down. It does nothing until it is built.
class CameraScroller final : public ZrWrapper {
public:
    static Ref<scenegraph::OrthoScroller> CreateOrthographicCameraScroller(const Ref<scenegraph::Camera>& camera,
                                                                           const ScrollGeometry& geometry);

    explicit CameraScroller(Ref<scenegraph::Camera> camera) : _camera(std::move(camera)) {}

    void cleanup() override;
    void buildOrthographicCameraScroller(const ScrollGeometry& geometry);
    /// Builds the scroller anew and leaves the camera where it is.
    void update(const ScrollGeometryChange& change = {});
    const ScrollGeometry& getGeometry() const { return _geometry; }
    /// Whether the camera is as high as the area lets it go.
    bool showsTop() const;

    /// `zoom` is the camera's zoom factor.
    void scrollTo(const Vector3f& position, std::optional<double> zoom = {});
    /// Jumps in the scheduler's next run, and gives the camera's position. After a cleanup it never settles.
    Promise<Vector3f> scrollToAnimate(const Vector3f& position);

    void onUpdate(double dt);
    void onCursorDown(const input::Cursor& cursor);
    void onCursorAdd(const input::Cursor& cursor) { onCursorDown(cursor); }
    void onCursorRemove(const input::Cursor& cursor) { onCursorDown(cursor); }
    void onCursorMove(const input::Cursor& cursor);
    void onCursorUp(const input::Cursor& cursor);
    void onCursorScroll(const input::Cursor& cursor);
    void onCursorMagnify(const input::Cursor& cursor);

private:
    Ref<scenegraph::Camera> _camera;
    Ref<scenegraph::OrthoScroller> _scroller;
    ScrollGeometry _geometry;
};

} // namespace veldrane
