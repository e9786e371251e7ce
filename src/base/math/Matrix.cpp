/*
 * Implements row-vector matrices: transforming a vector combines the rows, weighted by its
 * components, and the products are built by transforming rows. makeTransform joins a scale, a
 * rotation and a translation into one Matrix4f, taking the rotation from
 * Quaternion::getRotationMatrix, which uses the same row layout. Results returned through the
 * element constructors are checked for finiteness, while the functions that fill a matrix in place
 * assign elements directly.
 */
#include "base/math/Matrix.h"

#include "base/Numbers.h"
#include "base/math/Quaternion.h"

namespace veldrane {
namespace {

// The separator is chosen after each element but written only before the next one, so two rows of
// two come out as "(a b, c d )".
std::string rowsToString(std::initializer_list<std::initializer_list<double>> rows) {
    std::string text;
    const char* separator = "(";
    for (const auto& row : rows) {
        for (const double element : row) {
            text += separator + numberToText(element);
            separator = " ";
        }
        separator = ", ";
    }
    return text + " )";
}

} // namespace

Matrix3f::Matrix3f(double m11, double m12, double m13, double m21, double m22, double m23, double m31, double m32,
                   double m33)
    : m11(m11), m12(m12), m13(m13), m21(m21), m22(m22), m23(m23), m31(m31), m32(m32), m33(m33) {
    components::requireFinite(m11, m12, m13, m21, m22, m23, m31, m32, m33);
}

Matrix3f Matrix3f::multiply(const Matrix3f& b) const {
    // Each row is the image of an axis under this matrix, and b then carries that image on. This
    // is why the left factor acts first. A product that overflows throws in the constructor.
    const Vector3f r1 = b.transformVector(xAxis());
    const Vector3f r2 = b.transformVector(yAxis());
    const Vector3f r3 = b.transformVector(zAxis());
    return {r1.x, r1.y, r1.z, r2.x, r2.y, r2.z, r3.x, r3.y, r3.z};
}

Vector3f Matrix3f::transformVector(const Vector3f& v) const {
    // Each result component is v dotted with one column, so (1, 0, 0) yields row 1.
    return {v.x * m11 + v.y * m21 + v.z * m31, v.x * m12 + v.y * m22 + v.z * m32, v.x * m13 + v.y * m23 + v.z * m33};
}

std::string Matrix3f::toString() const {
    return rowsToString({{m11, m12, m13}, {m21, m22, m23}, {m31, m32, m33}});
}

Matrix4f::Matrix4f(double m11, double m12, double m13, double m14, double m21, double m22, double m23, double m24,
                   double m31, double m32, double m33, double m34, double m41, double m42, double m43, double m44)
    : m11(m11), m12(m12), m13(m13), m14(m14), m21(m21), m22(m22), m23(m23), m24(m24), m31(m31), m32(m32), m33(m33),
      m34(m34), m41(m41), m42(m42), m43(m43), m44(m44) {
    components::requireFinite(m11, m12, m13, m14, m21, m22, m23, m24, m31, m32, m33, m34, m41, m42, m43, m44);
}

Matrix4f Matrix4f::multiply(const Matrix4f& b) const {
    // The rows must go through the Vector4f overload, which weights b's translation by the fourth
    // element: 0 in a direction row, 1 in a translation row. The Vector3f overload would add the
    // translation to all of them.
    const Vector4f r1 = b.transformVector(Vector4f(m11, m12, m13, m14));
    const Vector4f r2 = b.transformVector(Vector4f(m21, m22, m23, m24));
    const Vector4f r3 = b.transformVector(Vector4f(m31, m32, m33, m34));
    const Vector4f r4 = b.transformVector(Vector4f(m41, m42, m43, m44));
    return {r1.x, r1.y, r1.z, r1.w, r2.x, r2.y, r2.z, r2.w, r3.x, r3.y, r3.z, r3.w, r4.x, r4.y, r4.z, r4.w};
}

Matrix4f& Matrix4f::makeTranslation(double x, double y, double z) {
    makeIdentity();
    m41 = x;
    m42 = y;
    m43 = z;
    return *this;
}

Matrix4f& Matrix4f::makeScale(double x, double y, double z) {
    makeIdentity();
    m11 = x;
    m22 = y;
    m33 = z;
    return *this;
}

void Matrix4f::makeTransform(const Vector3f& t, const Quaternion& q, const Vector3f& s) {
    const Matrix3f r = q.getRotationMatrix();
    // This must come before the assignments below, since it resets the whole matrix. It also
    // leaves the last column at 0, 0, 0, 1, which nothing below touches.
    makeTranslation(t);
    // Scaling whole rows makes the scale act before the turn. With s = (2, 1, 1) and a quarter
    // turn about z, row 1 becomes (0, 2, 0): the x axis is doubled, then turned onto y.
    m11 = s.x * r.m11;
    m12 = s.x * r.m12;
    m13 = s.x * r.m13;
    m21 = s.y * r.m21;
    m22 = s.y * r.m22;
    m23 = s.y * r.m23;
    m31 = s.z * r.m31;
    m32 = s.z * r.m32;
    m33 = s.z * r.m33;
}

Vector3f Matrix4f::transformVector(const Vector3f& v) const {
    return {v.x * m11 + v.y * m21 + v.z * m31 + m41, v.x * m12 + v.y * m22 + v.z * m32 + m42,
            v.x * m13 + v.y * m23 + v.z * m33 + m43};
}

Vector4f Matrix4f::transformVector(const Vector4f& v) const {
    return {v.x * m11 + v.y * m21 + v.z * m31 + v.w * m41, v.x * m12 + v.y * m22 + v.z * m32 + v.w * m42,
            v.x * m13 + v.y * m23 + v.z * m33 + v.w * m43, v.x * m14 + v.y * m24 + v.z * m34 + v.w * m44};
}

std::string Matrix4f::toString() const {
    return rowsToString({{m11, m12, m13, m14}, {m21, m22, m23, m24}, {m31, m32, m33, m34}, {m41, m42, m43, m44}});
}

} // namespace veldrane
