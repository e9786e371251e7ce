#pragma once

#include "base/Ref.h"
#include "base/math/Size.h"
#include "base/math/Vector.h"

#include <optional>

namespace veldrane {

namespace input {
struct Cursor;
}
namespace scenegraph {
class ContentScroller;
}

struct CursorInputOptions {
    /// The width runs along world x and the height along world z.
    SizeF contentSize;
    /// Where in the world the content begins.
    Vector3f contentOffset;
    double minZoom = 1;
    double maxZoom = 1;
    /// In radians. Without a proper range within [-pi, pi], rotation is off.
    std::optional<double> minRotation, maxRotation;
    /// With both, a turn counts only when its size lies between them.
    std::optional<double> minRotationThreshold, maxRotationThreshold;
};

/// Turns a 3D scene's gestures into a point on the ground plane, a zoom and an angle. The scene forwards its update
/// and its cursor callbacks. A zoom percentage runs from 0 at `minZoom` to 1 at `maxZoom`.
class CursorInput final : public Object {
public:
    explicit CursorInput(const CursorInputOptions& options);
    /// No further calls may follow.
    void cleanup() { _scroller.reset(); }

    /// During a zoom gesture, the point at which that began.
    Vector3f getPosition() const;
    double getZoomPercentage() const;
    double getRotationAngle() const { return _rotation; }
    /// The nearest point that gestures can reach, which is the same at every zoom.
    Vector3f clipPosition(const Vector3f& position, double zoomPercentage = 0) const;
    /// Ends a zoom gesture and jumps. What is left out stays as it is.
    void forceUpdate(std::optional<Vector3f> position = {}, std::optional<double> zoomPercentage = {});

    /// A flag for the owning scene to read; gestures are handled regardless.
    bool isEnabled() const { return _enabled; }
    void setEnabled(bool enabled) { _enabled = enabled; }
    void setRotationEnabled(bool enabled) { _rotationEnabled = enabled; }
    void setDecelerateVelocityScale(double scale);
    void setScrollScale(double scale);

    void onUpdate(double dt);
    void onCursorDown(const input::Cursor& cursor);
    void onCursorAdd(const input::Cursor& cursor) { onCursorDown(cursor); }
    void onCursorRemove(const input::Cursor& cursor) { onCursorDown(cursor); }
    void onCursorMove(const input::Cursor& cursor);
    void onCursorUp(const input::Cursor& cursor);
    void onCursorScroll(const input::Cursor& cursor);
    void onCursorMagnify(const input::Cursor& cursor);

private:
    double zoomLevelOf(double percentage) const;
    PointF groundPoint() const;
    void setZoomMode(bool on);
    void rotateTowards(Vector2f direction);

    CursorInputOptions _options;
    Ref<scenegraph::ContentScroller> _scroller;
    bool _enabled = true;
    /// Set during a zoom gesture, to the ground point at its start.
    std::optional<PointF> _zoomAnchor;
    bool _canRotate;
    bool _rotationEnabled = true;
    double _rotation = 0;
    /// From the second finger to the first, at the last turn that counted.
    std::optional<Vector2f> _referenceDirection;
};

} // namespace veldrane
