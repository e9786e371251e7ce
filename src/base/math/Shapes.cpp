/*
 * Provides the geometry of quads and the meeting of a ray with a plane, along with the text forms
 * of the shapes. A quad is stored as four independent corners, and its centre, directions and size
 * are worked out from them on each call. These results therefore follow any change to the corners,
 * but they describe the whole quad only while it stays a parallelogram.
 */
#include "base/math/Shapes.h"

#include "base/Numbers.h"

#include <cmath>
#include <fmt/core.h>

namespace veldrane {

Quad::Quad(const Vector2f& dimensions) {
    const Vector3f up(0, dimensions.y / 2, 0);
    const Vector3f right(dimensions.x / 2, 0, 0);
    const Vector3f down = Vector3f() - up; // Negating would leave zeros that print as "-0".
    // Dimensions of 4 by 2 put the top left corner at (-2, 1, 0) and the bottom right one at (2,
    // -1, 0).
    kTopLeft = up - right;
    kBottomLeft = down - right;
    kBottomRight = down + right;
    kTopRight = up + right;
}

Vector3f Quad::getCenter() const {
    // Half of each edge is added to the bottom left corner, so the top right corner is not read.
    return kBottomLeft + (kBottomRight - kBottomLeft) * 0.5 + (kTopLeft - kBottomLeft) * 0.5;
}

Vector3f Quad::getNormal() const {
    return (kBottomRight - kBottomLeft).cross(kTopLeft - kBottomLeft).normalize();
}

Vector3f Quad::getUp() const {
    return (kTopLeft - kBottomLeft).normalize();
}

Vector3f Quad::getRight() const {
    return (kTopRight - kTopLeft).normalize();
}

Vector2f Quad::getDimensions() const {
    return {(kTopRight - kTopLeft).getLength(), (kTopLeft - kBottomLeft).getLength()};
}

Quad& Quad::translate(const Vector3f& offset) {
    const Vector3f step = offset; // The offset may be one of the corners.
    for (Vector3f* corner : {&kTopLeft, &kBottomLeft, &kBottomRight, &kTopRight})
        *corner += step;
    return *this;
}

std::string Quad::toString() const {
    return fmt::format("TL={} TR={} BL={} BR={}", kTopLeft.toString(), kTopRight.toString(), kBottomLeft.toString(),
                       kBottomRight.toString());
}

std::string Plane::toString() const {
    return fmt::format("n={} d={}", normal.toString(), numberToText(d));
}

Ray::Intersection Ray::intersects(const Plane& plane) const {
    const double approach = plane.dotn(direction);
    // The direction is not normalised here, so a very short one also counts as parallel, whatever
    // its angle.
    if (std::abs(approach) < kF32Tolerance)
        return {};
    // Solves normal . (origin + t * direction) + d = 0 for t. With normal (0, 0, 1), d = -5,
    // origin zero and direction (0, 0, 2), approach is 2 and t is 2.5.
    const double distance = (-plane.d - plane.dotn(origin)) / approach;
    if (distance < -kF32Tolerance)
        return {.hit = false, .distance = distance};
    // A distance within the tolerance behind the origin counts as starting on the plane, and is
    // reported as 0.
    return {.hit = true, .distance = distance < 0 ? 0 : distance};
}

std::string Ray::toString() const {
    return fmt::format("pos={} dir={}", origin.toString(), direction.toString());
}

std::string Box::toString() const {
    return fmt::format("min={} max={}", min.toString(), max.toString());
}

} // namespace veldrane
