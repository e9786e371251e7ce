/*
 * Turns rectangles, images and borders into triangle meshes and hands them to `submit`. Each
 * canvas operation here counts its shape first, drops what cannot show, then snaps the rectangle
 * and builds a mesh around it. Smoothed fills and borders take their points from an `Outline`;
 * other fills are a bare quad. Lengths are in the units of the current transform, so the size of
 * an output pixel is passed along.
 */
#include "platform/gfx/Canvas.h"

#include "base/Numbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

// Edges are smoothed by a fringe, one pixel wide, that fades to nothing.

namespace veldrane::gfx {
namespace {

constexpr int kCorners = 4;
constexpr int kMostSegments = 24;

/// The outline of a rounded rectangle, clockwise from the start of the top left corner.
class Outline {
public:
    Outline(const RectF& rect, const CornerRadii& radii, double pixel)
        : _rect(rect), _radii{radii.topLeft, radii.topRight, radii.bottomRight, radii.bottomLeft} {
        for (double& radius : _radii)
            radius = std::max(radius, 0.0);
        // Even corners check the width, odd ones the height. Radii of 30 on a 40 by 40 rectangle
        // give a factor of 40 / 60, so each becomes 20.
        double shrink = 1;
        for (std::size_t corner = 0; corner < kCorners; ++corner) {
            const double sum = _radii[corner] + _radii[(corner + 1) % kCorners];
            if (sum > 0)
                shrink = std::min(shrink, (corner % 2 == 0 ? rect.size.w : rect.size.h) / sum);
        }
        for (double& radius : _radii)
            radius *= shrink;
        const double largest = *std::max_element(_radii.begin(), _radii.end());
        // A radius of 16 pixels gives 2 * 4 = 8 segments. The count is even, so borders of equal
        // width can meet at the middle point of a corner.
        _segments = toInt(std::clamp(2 * std::ceil(std::sqrt(largest / pixel)), 2.0, 1.0 * kMostSegments));
    }

    int pointsPerCorner() const { return _segments + 1; }
    int pointCount() const { return kCorners * pointsPerCorner(); }

    /// A point of the outline that runs `inset` inside this one. Indices wrap around.
    PointF point(int index, const Sides<double>& inset) const {
        const int corner = index / pointsPerCorner() % kCorners;
        const bool atLeft = corner == 0 || corner == 3;
        const bool atTop = corner < 2;
        const double insetX = std::min(atLeft ? inset.left : inset.right, _rect.size.w);
        const double insetY = std::min(atTop ? inset.top : inset.bottom, _rect.size.h);
        const double radius = _radii[static_cast<std::size_t>(corner)];
        // The arc keeps its centre while its radius shrinks with the inset, down to a square
        // corner. A radius of 0 stays 0 even for a negative inset, so a sharp corner moves
        // outwards still sharp.
        const double radiusX = radius > 0 ? std::max(radius - insetX, 0.0) : 0;
        const double radiusY = radius > 0 ? std::max(radius - insetY, 0.0) : 0;
        // Since y points down, corner 0 runs from pi, on the left edge, to 3 pi / 2, on the top
        // edge.
        const double angle = (2 + corner + 1.0 * (index % pointsPerCorner()) / _segments) * std::numbers::pi / 2;
        return {
            (atLeft ? _rect.left() + insetX + radiusX : _rect.right() - insetX - radiusX) + radiusX * std::cos(angle),
            (atTop ? _rect.top() + insetY + radiusY : _rect.bottom() - insetY - radiusY) + radiusY * std::sin(angle)};
    }

private:
    RectF _rect;
    std::array<double, kCorners> _radii;
    int _segments;
};

struct Mesh {
    std::vector<Vertex> vertices;
    std::vector<int> indices;

    /// Takes the vertices from `first` on as rungs of `width` vertices each, and joins every rung to the next.
    void joinRungs(int first, int width) {
        // Runs to the last vertex, so join one set of rungs before appending the next.
        for (int rung = first; rung + 2 * width <= static_cast<int>(vertices.size()); rung += width) {
            for (int a = rung; a < rung + width - 1; ++a)
                indices.insert(indices.end(), {a, a + 1, a + width, a + 1, a + width + 1, a + width});
        }
    }
};

/// A filled rectangle. `vertexAt` is given each point with its place in the rectangle, from (0, 0) to (1, 1).
template <class VertexAt>
Mesh fillMesh(const RectF& rect, const CornerRadii& radii, double pixel, bool smooth, VertexAt vertexAt) {
    const auto vertex = [&](PointF point) {
        // Fringe points lie outside the rectangle, hence the clamp. The size must not be 0 here.
        return vertexAt(point, PointF(std::clamp((point.x - rect.left()) / rect.size.w, 0.0, 1.0),
                                      std::clamp((point.y - rect.top()) / rect.size.h, 0.0, 1.0)));
    };
    if (!smooth) {
        return {{vertex(rect.pos), vertex({rect.right(), rect.top()}), vertex({rect.right(), rect.bottom()}),
                 vertex({rect.left(), rect.bottom()})},
                {0, 1, 2, 0, 2, 3}};
    }

    const Outline outline(rect, radii, pixel);
    Mesh mesh{.vertices = {vertex(rect.pos + Vector2f(rect.size.w, rect.size.h) / 2)}};
    for (int i = 0; i <= outline.pointCount(); ++i) {
        mesh.vertices.push_back(vertex(outline.point(i, pixel / 2)));
        mesh.vertices.push_back(vertex(outline.point(i, -pixel / 2)));
        mesh.vertices.back().color.a = 0;
    }
    // The fan starts with the top edge, since the first triangle tells how large a texture is shown.
    for (int i = 0; i < outline.pointCount(); ++i) {
        // With 3 points a corner, the first triangle is 0, 5, 7: from the end of the top left
        // corner to the start of the top right. A triangle within a sharp corner would have no
        // area to judge by.
        const int inner = 1 + 2 * ((i + outline.pointsPerCorner() - 1) % outline.pointCount());
        mesh.indices.insert(mesh.indices.end(), {0, inner, inner + 2});
    }
    mesh.joinRungs(1, 2);
    return mesh;
}

template <class F> Sides<double> mapSides(const Sides<double>& sides, F f) {
    return {f(sides.top), f(sides.right), f(sides.bottom), f(sides.left)};
}

Mesh borderMesh(const Outline& outline, const Sides<double>& widths, const Sides<Rgba>& colors, double pixel) {
    const double half = pixel / 2;
    // For a width of 3 pixels the insets across the border are -0.5, 0.5, 2.5 and 3.5, transparent
    // at both ends; for 1 pixel the two solid ones meet at 0.5.
    const Sides<double> solidFrom = mapSides(widths, [=](double width) { return std::min(half, width); });
    const Sides<double> solidTo = mapSides(widths, [=](double width) { return std::max(width - half, 0.0); });
    const Sides<double> fadedAt = mapSides(widths, [=](double width) { return width + half; });
    const std::array sideWidths{widths.top, widths.right, widths.bottom, widths.left};
    const std::array sideColors{colors.top, colors.right, colors.bottom, colors.left};

    // Two sides share the corner between them by their widths.
    const auto firstPointOf = [&](std::size_t side) {
        // With 8 segments, a left width of 3 and a top width of 1, the left side takes 0.75 of
        // their corner and the top starts at point 6. Side 4 stands for the end of side 3 and
        // relies on the outline wrapping.
        const double before = sideWidths[(side + 3) % kCorners];
        const double share = before / (before + sideWidths[side % kCorners]);
        return static_cast<int>(side) * outline.pointsPerCorner() +
               toInt(std::round(share * (outline.pointsPerCorner() - 1)));
    };

    Mesh mesh;
    for (std::size_t side = 0; side < kCorners; ++side) {
        const Rgba color = sideColors[side];
        // The skip also keeps `firstPointOf` from dividing 0 by 0, since both calls below count in
        // this side's width.
        if (sideWidths[side] == 0 || color.a == 0)
            continue;
        const int first = static_cast<int>(mesh.vertices.size());
        for (int i = firstPointOf(side); i <= firstPointOf(side + 1); ++i) {
            mesh.vertices.insert(mesh.vertices.end(),
                                 {Vertex(outline.point(i, -half), color.withOpacity(0)),
                                  Vertex(outline.point(i, solidFrom), color), Vertex(outline.point(i, solidTo), color),
                                  Vertex(outline.point(i, fadedAt), color.withOpacity(0))});
        }
        mesh.joinRungs(first, 4);
    }
    return mesh;
}

bool hasArea(const RectF& rect) {
    return rect.size.w > 0 && rect.size.h > 0;
}

} // namespace

void Canvas::fillRect(const RectF& rect, const Fill& fill, const CornerRadii& radii) {
    if (!beginShape() || !hasArea(rect) || !isVisible(rect) || (fill.from.a == 0 && fill.to.a == 0))
        return;
    // Square corners under an upright transform lie on whole pixels after snapping, so they need
    // no fringe.
    const bool smooth = radii != CornerRadii() || !_state.transform.isUpright();
    const Mesh mesh = fillMesh(snap(rect), radii, pixelSize(), smooth, [&](PointF point, PointF place) {
        return Vertex(point, fill.from.mix(fill.to, fill.direction == Fill::Direction::Down ? place.y : place.x));
    });
    submit(mesh.vertices, mesh.indices, nullptr);
}

void Canvas::drawImage(Texture& texture, const RectF& destination, const ImageOptions& options) {
    const SizeF size = texture.getSize();
    if (!beginShape() || !hasArea(destination) || !hasArea({{}, size}) || !isVisible(destination))
        return;
    const RectF source = options.source.value_or(RectF({}, size));
    const bool smooth = options.radii != CornerRadii();
    // Places become texture coordinates by way of the source: one that starts at 16 and is 32
    // wide, in a texture 64 wide, takes place 0.25 to (16 + 8) / 64 = 0.375.
    const Mesh mesh = fillMesh(snap(destination), options.radii, pixelSize(), smooth, [&](PointF point, PointF place) {
        return Vertex(point, options.color,
                      {std::clamp((source.left() + place.x * source.size.w) / size.w, 0.0, 1.0),
                       std::clamp((source.top() + place.y * source.size.h) / size.h, 0.0, 1.0)});
    });
    submit(mesh.vertices, mesh.indices, &texture);
}

void Canvas::strokeRect(const RectF& rect, const Sides<double>& widths, const Sides<Rgba>& colors,
                        const CornerRadii& radii) {
    if (!beginShape() || !hasArea(rect) || !isVisible(rect))
        return;
    const double pixel = pixelSize();
    // A positive width never rounds away: with pixels of 0.5, a width of 0.1 becomes 0.5 and one
    // of 0.8 becomes 1.
    const Sides<double> wholePixels = mapSides(
        widths, [=](double width) { return width > 0 ? std::max(std::round(width / pixel), 1.0) * pixel : 0; });
    const Mesh mesh = borderMesh(Outline(snap(rect), radii, pixel), wholePixels, colors, pixel);
    submit(mesh.vertices, mesh.indices, nullptr);
}

PointF Canvas::snap(PointF point) const {
    const Affine& t = _state.transform;
    if (!t.isUpright())
        return point;
    const PointF output = t.apply(point);
    // Rounds in output pixels, then undoes the transform. At a scale of 1.5 without offset, 3 goes
    // to 4.5, rounds to 5 and comes back as 3.33.
    return {(std::round(output.x) - t.tx) / t.a, (std::round(output.y) - t.ty) / t.d};
}

RectF Canvas::snap(const RectF& rect) const {
    // Edges are snapped rather than the size, so that neighbours still meet. At scale 1, edges at
    // 0.6 and 1.4 both land on 1, and the size is then raised to one pixel.
    const PointF topLeft = snap(rect.pos);
    const PointF bottomRight = snap(PointF(rect.right(), rect.bottom()));
    const double least = pixelSize();
    return {topLeft, {std::max(bottomRight.x - topLeft.x, least), std::max(bottomRight.y - topLeft.y, least)}};
}

} // namespace veldrane::gfx
