#pragma once

#include "base/math/Vector.h"

// Vectors are rows, multiplied on the left: rows 1 to 3 are the images of the axes, row 4 is the translation, and in
// a * b it is a that acts first. m23 is row 2, column 3. Both matrices are the identity by default.

namespace veldrane {

struct Quaternion;

struct Matrix3f {
    double m11 = 1, m12 = 0, m13 = 0;
    double m21 = 0, m22 = 1, m23 = 0;
    double m31 = 0, m32 = 0, m33 = 1;

    constexpr Matrix3f() = default;
    /// Finite elements, row by row.
    Matrix3f(double m11, double m12, double m13, double m21, double m22, double m23, double m31, double m32,
             double m33);

    Matrix3f multiply(const Matrix3f& b) const;
    Matrix3f operator*(const Matrix3f& b) const { return multiply(b); }
    bool operator==(const Matrix3f&) const = default;

    Vector3f xAxis() const { return {m11, m12, m13}; }
    Vector3f yAxis() const { return {m21, m22, m23}; }
    Vector3f zAxis() const { return {m31, m32, m33}; }

    Matrix3f& makeZero() { return *this = {0, 0, 0, 0, 0, 0, 0, 0, 0}; }
    Matrix3f& makeIdentity() { return *this = {}; }

    Vector3f transformVector(const Vector3f& v) const;
    Vector3f transformNormal(const Vector3f& n) const { return transformVector(n).normalize(); }

    std::string toString() const;
};

struct Matrix4f {
    double m11 = 1, m12 = 0, m13 = 0, m14 = 0;
    double m21 = 0, m22 = 1, m23 = 0, m24 = 0;
    double m31 = 0, m32 = 0, m33 = 1, m34 = 0;
    double m41 = 0, m42 = 0, m43 = 0, m44 = 1;

    constexpr Matrix4f() = default;
    /// Finite elements, row by row.
    Matrix4f(double m11, double m12, double m13, double m14, double m21, double m22, double m23, double m24, double m31,
             double m32, double m33, double m34, double m41, double m42, double m43, double m44);

    Matrix4f multiply(const Matrix4f& b) const;
    Matrix4f operator*(const Matrix4f& b) const { return multiply(b); }
    bool operator==(const Matrix4f&) const = default;

    Vector3f xAxis() const { return {m11, m12, m13}; }
    Vector3f yAxis() const { return {m21, m22, m23}; }
    Vector3f zAxis() const { return {m31, m32, m33}; }
    Vector3f translation() const { return {m41, m42, m43}; }

    /// Each of these replaces the whole matrix.
    Matrix4f& makeZero() { return *this = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}; }
    Matrix4f& makeIdentity() { return *this = {}; }
    Matrix4f& makeTranslation(double x, double y, double z);
    Matrix4f& makeTranslation(const Vector3f& v) { return makeTranslation(v.x, v.y, v.z); }
    Matrix4f& makeScale(double x, double y, double z);
    Matrix4f& makeScale(const Vector3f& v) { return makeScale(v.x, v.y, v.z); }
    /// Scales by s, turns by q, then moves by t.
    void makeTransform(const Vector3f& t, const Quaternion& q, const Vector3f& s);

    /// Takes v as the point (x, y, z, 1), and does not divide by the fourth component.
    Vector3f transformVector(const Vector3f& v) const;
    Vector4f transformVector(const Vector4f& v) const;
    /// The translation takes part, as it does for any point: pass a Vector4f with w = 0 to leave it out.
    Vector3f transformNormal(const Vector3f& n) const { return transformVector(n).normalize(); }
    Vector4f transformNormal(const Vector4f& n) const { return transformVector(n).normalize(); }

    std::string toString() const;
};

} // namespace veldrane
