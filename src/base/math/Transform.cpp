/*
 * Keeps a scale, a rotation and a translation together with the matrix they make. The setters only
 * mark that matrix as stale, and getTransformMatrix rebuilds it on the next request, so several
 * changes in a row cost one rebuild. FromMatrix goes the other way and splits a matrix into the
 * three parts, from which the constructor builds a fresh matrix.
 */
#include "base/math/Transform.h"

#include <fmt/core.h>

#include <cmath>

namespace veldrane {

Transform::Transform(const Vector3f& translation, const Quaternion& rotation, const Vector3f& scale)
    : _pos(translation), _rot(rotation), _scale(scale) {
    // Built at once, because _stale starts as false and the cached matrix would otherwise be taken
    // as current while still the identity.
    _mat.makeTransform(_pos, _rot, _scale);
}

const Matrix4f& Transform::getTransformMatrix() const {
    // This const method writes the mutable cache. A reference returned earlier shows the new
    // values after a rebuild.
    if (_stale) {
        _mat.makeTransform(_pos, _rot, _scale);
        _stale = false;
    }
    return _mat;
}

Transform Transform::FromMatrix(const Matrix4f& m) {
    // makeTransform multiplies each rotation row, of length 1, by one scale factor, so the row
    // lengths give the factors back, without a sign.
    const Vector3f scale{std::hypot(m.m11, m.m12, m.m13), std::hypot(m.m21, m.m22, m.m23),
                         std::hypot(m.m31, m.m32, m.m33)};
    // A row scaled to zero has no direction left; it becomes zeros instead of NaN.
    const auto unscaled = [](double value, double by) { return by > 0 ? value / by : 0; };
    // The rows of the rotation, as `Quaternion::getRotationMatrix` lays them out.
    const double r11 = unscaled(m.m11, scale.x), r12 = unscaled(m.m12, scale.x), r13 = unscaled(m.m13, scale.x);
    const double r21 = unscaled(m.m21, scale.y), r22 = unscaled(m.m22, scale.y), r23 = unscaled(m.m23, scale.y);
    const double r31 = unscaled(m.m31, scale.z), r32 = unscaled(m.m32, scale.z), r33 = unscaled(m.m33, scale.z);
    Quaternion q;
    // Worked out from the largest of the four terms, where the division is safe.
    if (const double trace = r11 + r22 + r33; trace > 0) {
        // For a rotation the trace is 4w² - 1, so s is 4w. The identity has trace 3, hence s = 4
        // and w = 1.
        const double s = 2 * std::sqrt(trace + 1);
        q = {(r23 - r32) / s, (r31 - r13) / s, (r12 - r21) / s, s / 4};
    } else if (r11 > r22 && r11 > r33) {
        // Here s is 4x. A half turn about x has r11 = 1 and r22 = r33 = -1, so s = 4 and q = (1,
        // 0, 0, 0). The next two branches do the same for y and z.
        const double s = 2 * std::sqrt(1 + r11 - r22 - r33);
        q = {s / 4, (r12 + r21) / s, (r31 + r13) / s, (r23 - r32) / s};
    } else if (r22 > r33) {
        const double s = 2 * std::sqrt(1 + r22 - r11 - r33);
        q = {(r12 + r21) / s, s / 4, (r23 + r32) / s, (r31 - r13) / s};
    } else {
        const double s = 2 * std::sqrt(1 + r33 - r11 - r22);
        q = {(r31 + r13) / s, (r23 + r32) / s, s / 4, (r12 - r21) / s};
    }
    return Transform({m.m41, m.m42, m.m43}, q, scale);
}

std::string Transform::toString() const {
    // The matrix is printed only while it is current, so equal transforms can give different
    // texts, and calling getTransformMatrix can lengthen one.
    return fmt::format("(translation={}, rotation={}, scale={}){}", _pos.toString(), _rot.toString(), _scale.toString(),
                       _stale ? "" : " " + _mat.toString());
}

} // namespace veldrane
