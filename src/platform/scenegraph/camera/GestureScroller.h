#pragma once

#include "base/Ref.h"
#include "base/math/Rect.h"

#include <optional>
#include <vector>

namespace veldrane::scenegraph {

struct ScrollOptions {
    bool scrollingX = true;
    bool scrollingY = true;
    bool clampingX = true;
    bool clampingY = true;
    /// Whether a fling glides on, and animated moves take time.
    bool animating = true;
    /// Without it the wheel scrolls.
    bool zooming = false;
    /// Whether two fingers drag as well as pinch.
    bool multiTouchScrolling = true;
    double minZoom = 0.5;
    double maxZoom = 3;
};

/// Turns drags, flings, pinches and the wheel into a point of some content and a zoom level, which is greater when
/// closer. Locations are device coordinates and time stamps seconds.
class GestureScroller : public Object {
public:
    /// Switches flings off or on for all scrollers.
    static void SetInertiaEnabled(bool enabled);

    /// Starts a gesture, or goes on with it from another set of fingers.
    void processCursorsDown(const std::vector<PointF>& locations, double timestamp);
    void processCursorsMoved(const std::vector<PointF>& locations, double timestamp);
    void processCursorsUp(double timestamp);
    /// A zoom keeps the content under `at`, where the pointer is, in place where the scroller knows how; without it,
    /// that under the view's middle.
    void processCursorsScrolled(Vector2f wheelDelta, std::optional<PointF> at = {});
    void processCursorsMagnified(double magnifyDelta, std::optional<PointF> at = {});
    void update(double dt);
    /// Ends the gesture and any motion where they are.
    void cancelScroll();

    double getZoomLevel() const { return _zoom; }
    void zoomTo(double zoom, bool animate = false) { moveTo(_point, limitZoom(zoom), animate); }
    bool hasActiveCursor() const { return _fingers.has_value(); }
    bool isScrolling() const { return _fling || _glide || (_fingers && _velocity != Vector2f()); }
    /// Of the finger, or of the fling that it left, in points a second.
    Vector2f getScrollVelocity() const { return _velocity; }

    void setDecelerateDuration(double seconds) { _decelerateDuration = seconds; }
    /// The share of the finger's speed with which a fling starts.
    void setDecelerateVelocityScale(double scale) { _decelerateVelocityScale = scale; }
    /// How far the content moves, at zoom level 1, for each point that a finger does.
    void setScrollScaling(Vector2f scaling) { _scrollScaling = scaling; }
    /// The share by which one wheel step zooms. Of this and the next, only the size counts.
    void setScrollWheelScaling(double scaling) { _wheelScaling = scaling; }
    /// 10 zooms as far as the fingers on the trackpad spread.
    void setMagnifyScaling(double scaling) { _magnifyScaling = scaling; }

protected:
    GestureScroller(const ScrollOptions& options, PointF point, double zoom)
        : _options(options), _point(point), _zoom(zoom) {}

    /// Where the point may lie. A side shorter than zero holds it at that side's middle.
    virtual RectF range(double zoom) const = 0;
    /// Which way the point goes for a finger that moves right and down.
    virtual Vector2f dragDirection() const = 0;
    virtual double limitZoom(double zoom) const;
    /// The point that keeps the content under the device location `at` in place when the zoom goes from one level to
    /// the other; by default the point stays, and so the view's middle.
    virtual PointF pointKeeping(PointF at, double fromZoom, double toZoom) const;

    const ScrollOptions& options() const { return _options; }
    PointF point() const { return _point; }
    void moveTo(PointF point, double zoom, bool animate);

private:
    struct Fingers {
        PointF centre;
        double spread;
        std::size_t count;
    };
    struct Sample {
        PointF centre;
        double time;
    };
    struct Fling {
        Vector2f velocity;
        double elapsed = 0;
    };
    struct Glide {
        PointF from, to;
        double fromZoom, toZoom;
        double elapsed = 0;
    };

    static Fingers Measure(const std::vector<PointF>& locations);

    void place(PointF point, double zoom);
    void drag(Vector2f points);
    void zoomBy(double factor, std::optional<PointF> at = {});
    void trackVelocity(PointF centre, double timestamp);
    void advanceFling(double dt);
    void advanceGlide(double dt);

    ScrollOptions _options;
    PointF _point;
    double _zoom;
    Vector2f _velocity;
    std::optional<Fingers> _fingers;
    std::vector<Sample> _samples;
    std::optional<Fling> _fling;
    std::optional<Glide> _glide;
    double _decelerateDuration = 1.5;
    double _decelerateVelocityScale = 1;
    Vector2f _scrollScaling{1, 1};
    double _wheelScaling = 0.2;
    double _magnifyScaling = 10;
};

} // namespace veldrane::scenegraph
