#pragma once

#include "base/Ref.h"
#include "base/math/Matrix.h"
#include "base/math/Quaternion.h"
#include "base/math/Shapes.h"
#include "base/math/Size.h"

#include <optional>

namespace veldrane::scenegraph {

/// Looks down its own negative z axis, with y up. A new camera is orthographic, and under it the world's x and y are
/// window coordinates.
///
/// Window coordinates are points with y up, screen coordinates pixels with y up, and document coordinates pixels with
/// y down.
class Camera final : public Object {
public:
    /// `anchor` is where in the view the camera's position appears, from (0, 0) at the bottom left to (1, 1). An
    /// orthographic camera draws all depths, whatever its planes.
    void setOrthographic(SizeF size, Vector2f anchor = {0.5, 0.5}, double nearPlane = -1000, double farPlane = 1000);
    /// The field of view is vertical, in degrees. Without an aspect, that of the viewport is taken.
    void setPerspective(double fieldOfView, std::optional<double> aspect, double nearPlane, double farPlane);
    bool isPerspective() const { return _perspective; }
    double getFieldOfView() const { return _fieldOfView; }
    double getNearPlane() const { return _nearPlane; }
    double getFarPlane() const { return _farPlane; }

    const Vector3f& getPosition() const { return _position; }
    void setPosition(const Vector3f& position) { _position = position; }
    const Quaternion& getRotation() const { return _rotation; }
    void setRotation(const Quaternion& rotation) { _rotation = rotation; }
    void lookAt(const Vector3f& position, const Vector3f& target, const Vector3f& up = {0, 1, 0});
    Vector3f getRight() const { return _rotation * Vector3f(1, 0, 0); }
    Vector3f getUp() const { return _rotation * Vector3f(0, 1, 0); }
    Vector3f getForward() const { return _rotation * Vector3f(0, 0, -1); }

    /// The view's size in world units at zoom factor 1.
    SizeF getOrthoSize() const;
    /// Multiplies the size of the view, so a greater factor shows more. Only scrollers keep to the limits below.
    double getOrthoZoomFactor() const { return _zoomFactor; }
    void setOrthoZoomFactor(double factor);
    double getMinOrthoZoomFactor() const { return _minZoomFactor; }
    void setMinOrthoZoomFactor(double factor) { _minZoomFactor = factor; }
    /// The factor that was set, or else the one at which the view just fits the maximum size, times the scale.
    double getMaxOrthoZoomFactor() const;
    void setMaxOrthoZoomFactor(double factor) { _maxZoomFactor = factor; }
    void setMaxOrthoSize(SizeF size) { _maxOrthoSize = size; }
    void setMaxOrthoZoomFactorScale(double scale) { _maxZoomFactorScale = scale; }

    /// Takes a world point to (x w, y w, depth, w), where x and y are pixels of the viewport with y down.
    Matrix4f getProjection(SizeF viewport) const;

    PointF worldToWindow(const Vector3f& point) const;
    PointF worldToScreen(const Vector3f& point) const;
    PointF worldToDocument(const Vector3f& point) const;
    Ray windowToRay(PointF point) const;
    /// Where the line of sight meets the plane, which is z = 0 by default.
    std::optional<Vector3f> windowToWorld(PointF point, const Plane& plane = {}) const;
    std::optional<Vector3f> documentToWorld(PointF point, const Plane& plane = {}) const;

private:
    /// The size of the view: in world units, or for a perspective camera at a distance of 1.
    SizeF viewSize(SizeF viewport) const;

    Vector3f _position;
    Quaternion _rotation;
    bool _perspective = false;
    Vector2f _anchor;
    double _nearPlane = -1000;
    double _farPlane = 1000;
    double _fieldOfView = 45;
    std::optional<double> _aspect;
    std::optional<SizeF> _orthoSize;
    std::optional<SizeF> _maxOrthoSize;
    double _zoomFactor = 1;
    double _minZoomFactor = 0.1;
    std::optional<double> _maxZoomFactor;
    double _maxZoomFactorScale = 1;
};

/// The rotation that takes the x, y and z axes onto three perpendicular unit vectors.
Quaternion rotationOfAxes(const Vector3f& x, const Vector3f& y, const Vector3f& z);

} // namespace veldrane::scenegraph
