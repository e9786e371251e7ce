/*
 * Implements rotations as quaternions, with the vector part in x, y, z and the cosine of half the
 * angle in w. The methods that turn vectors or give an angle or matrix do not normalise first, so
 * they describe a pure rotation only for unit length. Product order is the reverse of the
 * matrices': for unit quaternions, the matrix of q * r is r's matrix times q's.
 */
#include "base/math/Quaternion.h"

#include "base/math/Matrix.h"

#include <cmath>

namespace veldrane {

Quaternion::Quaternion(const Vector3f& axis, double angle) {
    components::requireFinite(axis.x, axis.y, axis.z, angle);
    // The angle is halved because transformVector applies the quaternion on both sides of the
    // vector. A half turn about z gives (0, 0, 1, 0).
    const double sine = std::sin(angle / 2);
    *this = {axis.x * sine, axis.y * sine, axis.z * sine, std::cos(angle / 2)};
}

Quaternion Quaternion::operator*(const Quaternion& q) const {
    return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
            w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z};
}

double Quaternion::getLength() const {
    return std::sqrt(getLengthSquared());
}

Quaternion& Quaternion::normalize() {
    // The length is taken once, before the components change. A zero quaternion stays zero.
    if (const double length = getLength(); length != 0) {
        for (double* component : {&x, &y, &z, &w})
            *component /= length;
    }
    return *this;
}

Quaternion& Quaternion::negate() {
    // With the conjugate's sign changes all four components are negated, which leaves the rotation
    // itself the same.
    w = -w;
    return conjugate();
}

Quaternion& Quaternion::invert() {
    // The inverse is the conjugate divided by the squared length. The quaternion must not be zero,
    // or the factor is infinite and the components become NaN.
    const double factor = 1 / getLengthSquared();
    for (double* component : {&x, &y, &z, &w})
        *component *= factor;
    return conjugate();
}

Quaternion& Quaternion::conjugate() {
    x = -x;
    y = -y;
    z = -z;
    return *this;
}

Vector3f Quaternion::transformVector(const Vector3f& v) const {
    const Vector3f unit = Vector3f(v).normalize();
    const Quaternion turned = *this * (Quaternion(unit.x, unit.y, unit.z, 0) * getConjugate());
    return Vector3f(turned) * v.getLength();
}

Quaternion::AxisAngle Quaternion::getAxisAngle() const {
    const Vector3f vectorPart(*this);
    // Needs w within -1 to 1, as acos gives NaN outside it. The angle runs from 0 to a full turn;
    // w = 0 gives a half turn.
    return {.axis = vectorPart / vectorPart.getLength(), .angle = 2 * std::acos(w)};
}

Matrix3f Quaternion::getRotationMatrix() const {
    // The rows are the images of the axes, as row vectors need; transposed, the matrix would turn
    // the other way. A quarter turn about z has m12 = 1 and m21 = -1.
    Matrix3f m;
    m.m11 = 1 - 2 * (y * y + z * z);
    m.m12 = 2 * (x * y + w * z);
    m.m13 = 2 * (x * z - w * y);
    m.m21 = 2 * (x * y - w * z);
    m.m22 = 1 - 2 * (x * x + z * z);
    m.m23 = 2 * (y * z + w * x);
    m.m31 = 2 * (x * z + w * y);
    m.m32 = 2 * (y * z - w * x);
    m.m33 = 1 - 2 * (x * x + y * y);
    return m;
}

} // namespace veldrane
