#pragma once

#include "base/math/Color.h"
#include "base/math/Shapes.h"
#include "platform/gfx/Canvas.h"
#include "platform/scenegraph/graph/Bounds.h"

#include <cstdint>
#include <span>

namespace veldrane::scenegraph {

class Camera;
struct Light;

enum class SortMode {
    /// The order of the tree: parents first, siblings by their sort order. It also settles ties in the other modes.
    None,
    /// By the world z of each node, the lowest first.
    BackToFrontZ,
    /// By the distance along the camera's line of sight; meshes are sorted triangle by triangle.
    BackToFront,
};

/// Where a node stands in the world, and the colour that it has from itself and its ancestors.
struct Placement {
    Matrix4f world;
    gfx::Rgba color = gfx::kWhite;
};

/// `p` transformed by `m`, inlined and unchecked: what places every corner that is drawn.
inline Vector3f placed(const Vector3f& p, const Matrix4f& m) {
    Vector3f result;
    result.x = p.x * m.m11 + p.y * m.m21 + p.z * m.m31 + m.m41;
    result.y = p.x * m.m12 + p.y * m.m22 + p.z * m.m32 + m.m42;
    result.z = p.x * m.m13 + p.y * m.m23 + p.z * m.m33 + m.m43;
    return result;
}

/// All that a draw needs of a node that shows one plain textured quad and nothing else, in its parent's space. A
/// parent keeps one for each such child, side by side, and draws from it without touching the child.
struct FlatQuad {
    /// Three corners of a parallelogram; the fourth lies across from the top left.
    Vector3f topLeft, topRight, bottomLeft;
    /// Where the node stands, which is what sorting goes by.
    Vector3f origin;
    /// Texture coordinates of the edges, as fractions of its size; mirrored where they run the other way.
    float left = 0, top = 0, right = 1, bottom = 1;
    /// Held by the picture that the record was taken from, which renews the record when it changes.
    gfx::Texture* texture = nullptr;
    ColorB tint;
};

/// Names the canvas on which scenes, layers, maps and batches draw for as long as it lives.
class DrawTarget {
public:
    explicit DrawTarget(gfx::Canvas& canvas);
    DrawTarget(const DrawTarget&) = delete;
    ~DrawTarget();

    /// Null outside of drawing, and in a frame that nobody will see.
    static gfx::Canvas* Current();

private:
    gfx::Canvas* _previous;
};

/// The projected shapes of some nodes. They can be drawn, hit or measured, so all three always agree.
///
/// Textures and texts are borrowed until the next `begin`.
class RenderQueue {
public:
    struct Options {
        SortMode sortMode = SortMode::None;
        /// Whether nodes outside the viewport are left out.
        bool culling = true;
        std::span<const Ref<Light>> lights = {};
    };

    /// A texture and the part of it to show, as fractions of its size.
    struct Skin {
        gfx::Texture* texture = nullptr;
        RectF part{0, 0, 1, 1};
    };

    struct Triangle {
        std::array<Vector3f, 3> corners;
        gfx::Rgba color;
    };

    struct Text {
        const gfx::Typeface* font;
        std::string_view text;
        /// In the node's own units, but with y down.
        RectF box;
        gfx::TextAlign align;
    };

    void begin(const Camera& camera, SizeF viewport, const Options& options);
    /// The animator's frame in which this queue was begun, for a draw; 0 for a query, which sees all.
    std::uint64_t frame() const { return _frame; }
    const Camera& camera() const { return *_camera; }
    std::span<const Ref<Light>> lights() const { return _options.lights; }
    Frustum frustum(const Matrix4f& world) const;

    void addQuad(const Placement& placement, const Quad& quad, const Skin& skin, gfx::Rgba color) {
        addQuad(placement, quad, skin, color, color);
    }
    /// Shaded from its left edge to its right.
    void addQuad(const Placement& placement, const Quad& quad, const Skin& skin, gfx::Rgba left, gfx::Rgba right);
    /// The corners are world points. Triangles that face away are dropped; the front winds anticlockwise.
    /// What leads from the space of `world` to the viewport, for `addFlatQuad`.
    Matrix4f viewOf(const Matrix4f& world) const { return world * _projection; }
    /// A child's quad from its parent's record, in `color`, the tint of the parent and of the child. `world` is the
    /// parent's, and `view` what `viewOf` makes of it.
    void addFlatQuad(const Matrix4f& world, const Matrix4f& view, const FlatQuad& flat, gfx::Rgba color);
    void addMesh(const Placement& placement, std::span<const Triangle> triangles);
    void addText(const Placement& placement, const Text& text);

    void submit(gfx::Canvas& canvas, gfx::Blend blend);
    /// In the viewport's coordinates, y down.
    bool contains(PointF point) const;
    std::optional<RectF> extent() const;

private:
    /// A triangle repeats its last corner.
    struct Shape {
        std::array<gfx::Vertex, 4> corners;
        gfx::Texture* texture = nullptr;
        float order = 0;
        int textIndex = -1;
    };

    struct Projected {
        double x, y, depth, w;

        PointF point() const { return {x / w, y / w}; }
    };

    Projected project(const Vector3f& worldPoint) const { return projectBy(worldPoint, _projection); }
    static Projected projectBy(const Vector3f& point, const Matrix4f& m);
    bool isInFront(const Projected& point) const { return point.w >= _nearest; }
    float orderOf(const Placement& placement) const { return orderAt(placement.world.translation()); }
    float orderAt(const Vector3f& worldPoint) const;
    void addPatch(const std::array<Projected, 4>& corners, const Skin& skin, gfx::Rgba left, gfx::Rgba right,
                  float order);
    void addForeshortened(const std::array<Projected, 4>& corners, const Skin& skin, gfx::Rgba left, gfx::Rgba right,
                          float order);
    void sort();
    void drawText(gfx::Canvas& canvas, const Shape& shape) const;

    const Camera* _camera = nullptr;
    SizeF _viewport;
    Options _options;
    Matrix4f _projection;
    double _nearest = 0;
    std::vector<Shape> _shapes;
    std::uint64_t _frame = 0;
    std::vector<Text> _texts;
    /// Each shape's order above its index, as collected and as sorted; those that were sorted last.
    std::vector<std::uint64_t> _keys;
    std::vector<std::uint64_t> _sorted;
    std::vector<std::uint64_t> _sortedKeys;
    std::vector<std::uint64_t> _spare;
    /// The corners of a run of shapes with one texture.
    std::vector<gfx::Vertex> _vertices;
};

} // namespace veldrane::scenegraph
