#include "platform/scenegraph/camera/Camera.h"

#include "base/Numbers.h"
#include "platform/gfx/Window.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace veldrane::scenegraph {

namespace {

constexpr double kUnboundedZoomFactor = 10;

PointF project(const Camera& camera, const Vector3f& point, SizeF viewport) {
    const Vector4f p = camera.getProjection(viewport).transformVector(Vector4f(point.x, point.y, point.z, 1));
    return PointF(p.x, p.y) / std::max(p.w, kF32Tolerance);
}

PointF projectUpward(const Camera& camera, const Vector3f& point, SizeF viewport) {
    const PointF projected = project(camera, point, viewport);
    return {projected.x, viewport.h - projected.y};
}

} // namespace

Quaternion rotationOfAxes(const Vector3f& x, const Vector3f& y, const Vector3f& z) {
    // Each candidate is the rotation times one of its components; the longest has lost the least precision.
    Quaternion candidates[] = {
        {y.z - z.y, z.x - x.z, x.y - y.x, 1 + x.x + y.y + z.z},
        {1 + x.x - y.y - z.z, x.y + y.x, z.x + x.z, y.z - z.y},
        {x.y + y.x, 1 - x.x + y.y - z.z, y.z + z.y, z.x - x.z},
        {z.x + x.z, y.z + z.y, 1 - x.x - y.y + z.z, x.y - y.x},
    };
    return std::ranges::max_element(candidates, {}, &Quaternion::getLengthSquared)->normalize();
}

void Camera::setOrthographic(SizeF size, Vector2f anchor, double nearPlane, double farPlane) {
    _perspective = false;
    _orthoSize = SizeF(std::max(size.w, kF32Tolerance), std::max(size.h, kF32Tolerance));
    _anchor = anchor;
    _nearPlane = nearPlane;
    _farPlane = farPlane;
}

void Camera::setPerspective(double fieldOfView, std::optional<double> aspect, double nearPlane, double farPlane) {
    _perspective = true;
    _fieldOfView = clamp(fieldOfView, 0.01, 179);
    _aspect = aspect > 0 ? aspect : std::nullopt;
    _anchor = {0.5, 0.5};
    _nearPlane = std::max(nearPlane, kF32Tolerance);
    _farPlane = farPlane;
}

void Camera::lookAt(const Vector3f& position, const Vector3f& target, const Vector3f& up) {
    _position = position;
    if (position == target)
        return;
    const Vector3f back = (position - target).normalize();
    Vector3f right = up.cross(back);
    if (right.getLength() < kF32Tolerance)
        right = std::abs(back.x) < 0.5 ? back.cross({1, 0, 0}).cross(back) : Vector3f(0, 1, 0).cross(back);
    right.normalize();
    _rotation = rotationOfAxes(right, back.cross(right), back);
}

SizeF Camera::getOrthoSize() const {
    return _orthoSize ? *_orthoSize : gfx::Window::GetInstance().getFrame().size;
}

void Camera::setOrthoZoomFactor(double factor) {
    _zoomFactor = std::max(factor, kF32Tolerance);
}

double Camera::getMaxOrthoZoomFactor() const {
    if (_maxZoomFactor)
        return *_maxZoomFactor;
    if (!_maxOrthoSize)
        return kUnboundedZoomFactor;
    const SizeF size = getOrthoSize();
    return std::min(_maxOrthoSize->w / size.w, _maxOrthoSize->h / size.h) * _maxZoomFactorScale;
}

SizeF Camera::viewSize(SizeF viewport) const {
    if (!_perspective)
        return getOrthoSize() * _zoomFactor;
    const double height = 2 * std::tan(_fieldOfView * std::numbers::pi / 360);
    return {height * _aspect.value_or(viewport.w / viewport.h), height};
}

Matrix4f Camera::getProjection(SizeF viewport) const {
    const auto measure = [&](const Vector3f& axis) { return Vector4f(axis.x, axis.y, axis.z, -axis.dot(_position)); };
    const SizeF view = viewSize(viewport);
    const Vector4f depth = measure(getForward());
    const Vector4f w = _perspective ? depth : Vector4f(0, 0, 0, 1);
    const Vector4f x = (measure(getRight()) / view.w + w * _anchor.x) * viewport.w;
    const Vector4f y = (w * (1 - _anchor.y) - measure(getUp()) / view.h) * viewport.h;
    return {x.x, y.x, depth.x, w.x, x.y, y.y, depth.y, w.y, x.z, y.z, depth.z, w.z, x.w, y.w, depth.w, w.w};
}

PointF Camera::worldToWindow(const Vector3f& point) const {
    return projectUpward(*this, point, gfx::Window::GetInstance().getFrame().size);
}

PointF Camera::worldToScreen(const Vector3f& point) const {
    return projectUpward(*this, point, gfx::Window::GetInstance().getDimensions());
}

PointF Camera::worldToDocument(const Vector3f& point) const {
    return project(*this, point, gfx::Window::GetInstance().getDimensions());
}

Ray Camera::windowToRay(PointF point) const {
    const SizeF window = gfx::Window::GetInstance().getFrame().size;
    const SizeF view = viewSize(window);
    const Vector3f aside = getRight() * ((point.x / window.w - _anchor.x) * view.w) +
                           getUp() * ((point.y / window.h - _anchor.y) * view.h);
    if (_perspective)
        return {_position, (getForward() + aside).normalize()};
    return {_position + aside + getForward() * _nearPlane, getForward()};
}

std::optional<Vector3f> Camera::windowToWorld(PointF point, const Plane& plane) const {
    const Ray ray = windowToRay(point);
    const auto [hit, distance] = ray.intersects(plane);
    if (!hit && (_perspective || distance == 0))
        return {};
    return ray.origin + ray.direction * distance;
}

std::optional<Vector3f> Camera::documentToWorld(PointF point, const Plane& plane) const {
    const gfx::Window& window = gfx::Window::GetInstance();
    return windowToWorld(window.deviceToWindow(window.pixelsToDevice(point)), plane);
}

} // namespace veldrane::scenegraph
