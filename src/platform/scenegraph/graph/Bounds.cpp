/*
 * Joins, grows and transforms upright boxes, and takes the sides of a view from a projection, so
 * that `Frustum::touches` can compare the two.
 */
#include "platform/scenegraph/graph/Bounds.h"

#include "base/Numbers.h"

#include <algorithm>

namespace veldrane::scenegraph {

namespace {

// With both factors held to 1e12, the products in `Frustum::touches` stay near 1e24, well within a
// float.
float narrow(double value) {
    return static_cast<float>(clamp<double>(value, -Bounds::kFar, Bounds::kFar));
}

} // namespace

void Bounds::add(const Vector3f& point) {
    const std::array corner{narrow(point.x), narrow(point.y), narrow(point.z)};
    add(Bounds{corner, corner});
}

// An empty box changes nothing here, as its least values are the greatest possible and its
// greatest the least.
void Bounds::add(const Bounds& other) {
    for (std::size_t i = 0; i < 3; ++i) {
        min[i] = std::min(min[i], other.min[i]);
        max[i] = std::max(max[i], other.max[i]);
    }
}

Bounds Bounds::grown(double margin) const {
    // Adding the two corners of an empty box would otherwise turn it into one that spans nearly
    // everything.
    if (isEmpty())
        return {};
    Bounds result;
    result.add(Vector3f(min[0] - margin, min[1] - margin, min[2] - margin));
    result.add(Vector3f(max[0] + margin, max[1] + margin, max[2] + margin));
    return result;
}

Bounds Bounds::transformed(const Matrix4f& matrix) const {
    if (isEmpty())
        return {};
    const Vector3f low(min[0], min[1], min[2]);
    const Vector3f half = (Vector3f(max[0], max[1], max[2]) - low) / 2;
    const Vector3f centre = matrix.transformVector(low + half);
    // Absolute axes give the half size of the upright box around the turned one: a square with
    // half sides of 1, turned by 45 degrees, reaches 0.71 + 0.71 = 1.41 each way.
    const Vector3f reach =
        matrix.xAxis().abs() * half.x + matrix.yAxis().abs() * half.y + matrix.zAxis().abs() * half.z;
    Bounds result;
    result.add(centre - reach);
    result.add(centre + reach);
    return result;
}

Frustum::Frustum(const Matrix4f& m, double width, double height) {
    const Vector4f x(m.m11, m.m21, m.m31, m.m41);
    const Vector4f y(m.m12, m.m22, m.m32, m.m42);
    const Vector4f w(m.m14, m.m24, m.m34, m.m44);
    const auto side = [](const Vector4f& v) { return Side{narrow(v.x), narrow(v.y), narrow(v.z), narrow(v.w)}; };
    // A point is in view when 0 <= x <= width * w, and likewise for y, which needs no division by
    // w: at w = 2 and width 800, x = 1000 leaves 1600 - 1000 = 600, so it is inside.
    _sides = {side(x), side(w * width - x), side(y), side(w * height - y)};
}

} // namespace veldrane::scenegraph
