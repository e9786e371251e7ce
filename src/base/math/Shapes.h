#pragma once

#include "base/math/Vector.h"

namespace veldrane {

/// Four corners in space.
struct Quad {
    Vector3f kTopLeft, kBottomLeft, kBottomRight, kTopRight;

    Quad() = default;
    /// A flat quad of that width and height, centred on the origin, with y pointing up.
    explicit Quad(const Vector2f& dimensions);

    const Vector3f& getTopLeft() const { return kTopLeft; }
    const Vector3f& getBottomLeft() const { return kBottomLeft; }
    const Vector3f& getBottomRight() const { return kBottomRight; }
    const Vector3f& getTopRight() const { return kTopRight; }

    Vector3f getCenter() const;
    /// The three directions are unit vectors, or zero for a quad without extent.
    Vector3f getNormal() const;
    Vector3f getUp() const;
    Vector3f getRight() const;
    /// Width and height.
    Vector2f getDimensions() const;

    Quad& translate(const Vector3f& offset);
    std::string toString() const;
};

/// The points p with normal . p + d = 0. The normal need not have unit length.
struct Plane {
    Vector3f normal{0, 0, 1};
    double d = 0;

    constexpr Plane() = default;
    constexpr Plane(const Vector3f& normal, double d) : normal(normal), d(d) {}
    constexpr Plane(double x, double y, double z, double d) : normal(x, y, z), d(d) { components::requireFinite(d); }

    constexpr double dotn(const Vector3f& n) const { return normal.dot(n); }
    std::string toString() const;
};

/// A half line. The direction need not have unit length.
struct Ray {
    Vector3f origin, direction;

    struct Intersection {
        bool hit = false;
        /// In lengths of the direction; negative for a plane behind the origin, 0 for a parallel one.
        double distance = 0;
    };

    Intersection intersects(const Plane& plane) const;
    std::string toString() const;
};

/// An axis-aligned box. Nothing orders min and max.
struct Box {
    Vector3f min, max;

    constexpr Box() = default;
    constexpr Box(const Vector3f& min, const Vector3f& max) : min(min), max(max) {}
    constexpr Box(double minX, double minY, double maxX, double maxY) : min(minX, minY, 0), max(maxX, maxY, 0) {}
    constexpr Box(double minX, double minY, double minZ, double maxX, double maxY, double maxZ)
        : min(minX, minY, minZ), max(maxX, maxY, maxZ) {}

    std::string toString() const;
};

} // namespace veldrane
