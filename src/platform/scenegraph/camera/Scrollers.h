#pragma once

#include "platform/scenegraph/camera/Camera.h"
#include "platform/scenegraph/camera/GestureScroller.h"

namespace veldrane::scenegraph {

/// Scrolls a view over content that grows with the zoom level. y points down, and (0, 0) is the content's top left.
class ContentScroller final : public GestureScroller {
public:
    ContentScroller(SizeF view, SizeF content, const ScrollOptions& options);

    /// The view's top left corner in the zoomed content.
    PointF getScrollPosition() const { return point() * getZoomLevel(); }
    /// With a zoom other than the present one, `position` is given unzoomed.
    void scrollTo(PointF position, bool animate = false, std::optional<double> zoom = {});

private:
    RectF range(double zoom) const override;
    Vector2f dragDirection() const override { return {-1, -1}; }

    SizeF _view;
    SizeF _content;
};

/// Moves a perspective camera that looks straight down over an area of the world, y up. The scroll position is, as for
/// `ContentScroller`, the view's top left corner within the area, zoomed, with y down; the camera stands over the
/// view's centre at the height of the zoom offset divided by the zoom level, so that a greater zoom comes closer.
class PerspectiveScroller final : public GestureScroller {
public:
    /// `view` is the size that the camera sees at zoom level 1, in world units; the position of `area` is its corner
    /// with the least x and y.
    PerspectiveScroller(Ref<Camera> camera, SizeF view, const RectF& area, const ScrollOptions& options);
    PointF getScrollPosition() const { return point() * getZoomLevel(); }
    /// With a zoom other than the present one, `position` is given unzoomed.
    void scrollTo(PointF position, bool animate = false, std::optional<double> zoom = {});
    /// Where the camera stands for that scroll position, at the present zoom.
    Vector3f scrollToWorld(PointF scroll) const;
    /// The scroll position that puts the world point under the view's centre at that zoom level.
    PointF worldToScroll(const Vector3f& world, double zoom) const;
    /// Its z is the camera's height at zoom level 1; the camera's own height until it is set.
    void setZoomOffset(const Vector3f& offset) { _zoomOffset = offset; }
    /// Gives the camera the scroller's position. Nothing else moves it.
    void setCameraPosition();

private:
    RectF range(double zoom) const override;
    Vector2f dragDirection() const override { return {-1, -1}; }
    PointF pointKeeping(PointF at, double fromZoom, double toZoom) const override;

    Ref<Camera> _camera;
    SizeF _view;
    RectF _area;
    Vector3f _zoomOffset;
};

/// Keeps the view of a centred orthographic camera within an area of the world. The zoom level is the inverse of the
/// camera's zoom factor, and obeys the limits of both.
class OrthoScroller final : public GestureScroller {
public:
    /// `frame` holds the position to start from and the view's size at zoom level 1. The position of `area` is its
    /// bottom left corner.
    OrthoScroller(Ref<Camera> camera, const RectF& frame, const RectF& area, const ScrollOptions& options);

    Vector3f getPosition() const { return {point().x, point().y, _z}; }
    void scrollTo(const Vector3f& position, std::optional<double> zoomLevel = {}, bool animate = false);
    /// For a zoom that is given as the camera's factor.
    void scrollToZoomFactor(const Vector3f& position, double factor);
    /// Gives the camera the scroller's position and zoom. Nothing else moves it.
    void setCameraPosition();

    /// Both move an edge of the area up by so many points of the screen, to let its content clear a bar.
    void setTopOffset(double points) { _topOffset = points; }
    void setBottomOffset(double points) { _bottomOffset = points; }
    /// Added to the camera's position once for each zoom level above 1.
    void setZoomOffset(const Vector3f& offset) { _zoomOffset = offset; }

private:
    RectF range(double zoom) const override;
    Vector2f dragDirection() const override { return {-1, 1}; }
    double limitZoom(double zoom) const override;
    PointF pointKeeping(PointF at, double fromZoom, double toZoom) const override;
    double limitFactor(double factor) const;

    Ref<Camera> _camera;
    SizeF _view;
    RectF _area;
    double _z;
    /// The lowest level that was asked for as a factor. It may lie beyond the options, and gestures can return to it.
    double _widestZoom;
    double _topOffset = 0;
    double _bottomOffset = 0;
    Vector3f _zoomOffset;
};

} // namespace veldrane::scenegraph
