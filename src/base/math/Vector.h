#pragma once

#include "base/math/Components.h"

namespace veldrane {

/// The operations of every vector, written over V's `combine(other, f)`, which replaces each component by
/// f(own, other's), and V's `dot` and `checked`. Operators make a new, checked vector. The named methods that return
/// V& work in place and check nothing.
template <class V> struct VectorOperations {
    constexpr double getLengthSquared() const { return self().dot(self()); }
    double getLength() const { return __builtin_sqrt(getLengthSquared()); }

    /// A zero vector stays as it is.
    V& normalize() {
        const double length = getLength();
        return length == 0 ? self() : map([=](double c) { return c / length; });
    }
    constexpr V& square() { return mul(self()); }
    constexpr V& abs() {
        return map([](double c) { return __builtin_fabs(c); });
    }
    constexpr V& negate() { return scale(-1); }
    constexpr V& scale(double k) {
        return map([=](double c) { return c * k; });
    }
    constexpr V& add(const V& v) {
        return self().combine(v, [](double a, double b) { return a + b; });
    }
    constexpr V& sub(const V& v) {
        return self().combine(v, [](double a, double b) { return a - b; });
    }
    constexpr V& mul(const V& v) {
        return self().combine(v, [](double a, double b) { return a * b; });
    }
    constexpr V& div(const V& v) {
        return self().combine(v, [](double a, double b) { return a / b; });
    }

    friend constexpr V operator+(V a, const V& b) { return a.add(b).checked(); }
    friend constexpr V operator-(V a, const V& b) { return a.sub(b).checked(); }
    friend constexpr V operator-(V v) { return v.negate().checked(); }
    friend constexpr V operator*(V v, double n) { return v.scale(n).checked(); }
    friend constexpr V operator*(double n, V v) { return v.scale(n).checked(); }
    friend constexpr V operator/(V v, double n) {
        return v.map([=](double c) { return c / n; }).checked();
    }
    friend constexpr V operator/(double n, V v) {
        return v.map([=](double c) { return n / c; }).checked();
    }
    constexpr V& operator+=(const V& v) { return self() = self() + v; }
    constexpr V& operator-=(const V& v) { return self() = self() - v; }

    /// Replaces each component c by f(c).
    template <class F> constexpr V& map(F f) {
        return self().combine(self(), [&](double c, double) { return f(c); });
    }

private:
    constexpr V& self() { return static_cast<V&>(*this); }
    constexpr const V& self() const { return static_cast<const V&>(*this); }
};

/// A position or offset in the plane. Never checked. `Meant` only keeps Vector2i and Vector2f apart.
template <class Meant> struct Vector2 : VectorOperations<Vector2<Meant>> {
    double x = 0, y = 0;

    constexpr Vector2() = default;
    constexpr Vector2(double x, double y) : x(x), y(y) {}
    /// Takes x and y of any other vector.
    template <class V>
        requires requires(V v) { v.x + v.y; }
    explicit constexpr Vector2(const V& other) : x(other.x), y(other.y) {}

    constexpr double dot(const Vector2& v) const { return x * v.x + y * v.y; }
    constexpr bool operator==(const Vector2& v) const { return x == v.x && y == v.y; }
    std::string toString() const { return components::toString({x, y}); }

    constexpr Vector2 checked() const { return *this; }
    template <class F> constexpr Vector2& combine(const Vector2& v, F f) {
        x = f(x, v.x);
        y = f(y, v.y);
        return *this;
    }
};

using Vector2i = Vector2<int>;
using Vector2f = Vector2<float>;
using PointI = Vector2i;
using PointF = Vector2f;

/// A position, direction or scale in space, made from finite components.
struct Vector3f : VectorOperations<Vector3f> {
    double x = 0, y = 0, z = 0;

    constexpr Vector3f() = default;
    constexpr Vector3f(double x, double y, double z) : x(x), y(y), z(z) { components::requireFinite(x, y, z); }
    /// Takes x, y and z of a longer vector or a quaternion.
    template <class V>
        requires requires(V v) { v.x + v.y + v.z; }
    explicit constexpr Vector3f(const V& other) : x(other.x), y(other.y), z(other.z) {}

    constexpr double dot(const Vector3f& v) const { return x * v.x + y * v.y + z * v.z; }
    constexpr Vector3f cross(const Vector3f& v) const {
        return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x};
    }
    constexpr bool operator==(const Vector3f& v) const { return x == v.x && y == v.y && z == v.z; }
    std::string toString() const { return components::toString({x, y, z}); }

    constexpr Vector3f checked() const { return {x, y, z}; }
    template <class F> constexpr Vector3f& combine(const Vector3f& v, F f) {
        x = f(x, v.x);
        y = f(y, v.y);
        z = f(z, v.z);
        return *this;
    }
};

/// A four-component vector, made from finite components.
struct Vector4f : VectorOperations<Vector4f> {
    double x = 0, y = 0, z = 0, w = 0;

    constexpr Vector4f() = default;
    constexpr Vector4f(double x, double y, double z, double w) : x(x), y(y), z(z), w(w) {
        components::requireFinite(x, y, z, w);
    }

    constexpr double dot(const Vector4f& v) const { return x * v.x + y * v.y + z * v.z + w * v.w; }
    constexpr bool operator==(const Vector4f& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
    std::string toString() const { return components::toString({x, y, z, w}); }

    constexpr Vector4f checked() const { return {x, y, z, w}; }
    template <class F> constexpr Vector4f& combine(const Vector4f& v, F f) {
        x = f(x, v.x);
        y = f(y, v.y);
        z = f(z, v.z);
        w = f(w, v.w);
        return *this;
    }
};

} // namespace veldrane
