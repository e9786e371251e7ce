#pragma once

#include "base/math/Vector.h"

namespace veldrane {

struct Matrix3f;

/// A rotation; the identity by default. The product q * r turns a vector by r first. Angles are in radians.
struct Quaternion {
    double x = 0, y = 0, z = 0, w = 1;

    struct AxisAngle {
        Vector3f axis;
        double angle = 0;
    };

    constexpr Quaternion() = default;
    constexpr Quaternion(double x, double y, double z, double w) : x(x), y(y), z(z), w(w) {
        components::requireFinite(x, y, z, w);
    }
    /// The axis is not normalised: only a unit axis gives a unit quaternion.
    Quaternion(const Vector3f& axis, double angle);

    Quaternion operator+(const Quaternion& q) const { return {x + q.x, y + q.y, z + q.z, w + q.w}; }
    Quaternion operator-(const Quaternion& q) const { return {x - q.x, y - q.y, z - q.z, w - q.w}; }
    Quaternion operator/(double n) const { return {x / n, y / n, z / n, w / n}; }
    Quaternion operator*(const Quaternion& q) const;
    Vector3f operator*(const Vector3f& v) const { return transformVector(v); }
    bool operator==(const Quaternion&) const = default;

    double dot(const Quaternion& q) const { return x * q.x + y * q.y + z * q.z + w * q.w; }
    double getLengthSquared() const { return dot(*this); }
    double getLength() const;

    /// These four work in place and check nothing.
    Quaternion& normalize();
    Quaternion& negate();
    Quaternion& invert();
    Quaternion& conjugate();

    Quaternion getConjugate() const { return {-x, -y, -z, w}; }
    /// Turns v, and scales it by the squared length of this quaternion.
    Vector3f transformVector(const Vector3f& v) const;
    /// Throws ScriptError for the identity, which has no axis.
    AxisAngle getAxisAngle() const;
    Matrix3f getRotationMatrix() const;

    std::string toString() const { return components::toString({x, y, z, w}); }
};

} // namespace veldrane
