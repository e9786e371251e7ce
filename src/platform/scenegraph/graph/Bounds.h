#pragma once

#include "base/math/Matrix.h"

#include <array>

namespace veldrane::scenegraph {

/// An upright box around something that is drawn, small enough for a parent to scan those of many children. Empty by
/// default.
struct Bounds {
    static constexpr float kFar = 1e12f;

    std::array<float, 3> min{kFar, kFar, kFar};
    std::array<float, 3> max{-kFar, -kFar, -kFar};

    /// For what is never left out.
    static constexpr Bounds Everything() { return {{-kFar, -kFar, -kFar}, {kFar, kFar, kFar}}; }

    bool isEmpty() const { return min[0] > max[0]; }
    void add(const Vector3f& point);
    void add(const Bounds& other);
    Bounds grown(double margin) const;
    Bounds transformed(const Matrix4f& matrix) const;
};

/// The four sides of a view, in the space of some node.
class Frustum {
public:
    /// Holds everything.
    Frustum() = default;
    /// `projection` leads to a viewport of that size; see `Camera::getProjection`.
    Frustum(const Matrix4f& projection, double width, double height);

    bool touches(const Bounds& box) const {
        for (const Side& side : _sides) {
            const auto reach = [&](std::size_t i) { return side[i] * (side[i] > 0 ? box.max[i] : box.min[i]); };
            if (reach(0) + reach(1) + reach(2) + side[3] < 0)
                return false;
        }
        return !box.isEmpty();
    }

private:
    using Side = std::array<float, 4>;

    std::array<Side, 4> _sides{};
};

} // namespace veldrane::scenegraph
