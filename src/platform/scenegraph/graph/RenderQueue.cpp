/*
 * Turns placed quads, meshes and text into shapes on the screen, sorts them and draws them.
 * `begin` has to come first: it sets the projection that the adding methods use and empties the
 * lists. Those methods project corners and append four-cornered shapes, each with an order number;
 * `submit` then sorts by that number and joins neighbours that share a texture into one call.
 * `contains` and `extent` answer queries from the same shapes, without sorting. `DrawTarget`
 * separately keeps track of the canvas that drawing goes to.
 */
#include "platform/scenegraph/graph/RenderQueue.h"

#include "base/Runtime.h"
#include "platform/scenegraph/Animator.h"
#include "platform/scenegraph/camera/Camera.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>

namespace veldrane::scenegraph {

namespace {

/// Textures are mapped without perspective, so a quad whose corners differ more than this in distance is cut up.
constexpr double kFlatEnough = 1.05;
// A power of two, so that the step of 0.125 is exact and the edges of neighbouring cells meet.
constexpr int kCellsPerSide = 8;
/// How many shapes ahead of the one that is drawn are fetched.
constexpr std::size_t kLookAhead = 8;

// Set by the innermost living `DrawTarget`, and null outside of any.
struct CurrentCanvas {
    gfx::Canvas* canvas = nullptr;
};

/// An integer that orders as the float does.
std::uint32_t sortable(float value) {
    // Adding zero turns -0 into +0, so that both sort alike. Negative values have all bits
    // flipped, since their bits grow as they fall: -2 gives 0x3fffffff, -1 gives 0x407fffff, 0
    // gives 0x80000000 and 1 gives 0xbf800000.
    const auto bits = std::bit_cast<std::uint32_t>(value + 0.0f);
    return bits >> 31 ? ~bits : bits | 0x80000000u;
}

/// Orders entries by their upper half, a byte at a time, and keeps equal ones as they were.
void radixSort(std::vector<std::uint64_t>& entries, std::vector<std::uint64_t>& spare) {
    spare.resize(entries.size());
    // Goes from the lowest byte of the order to the highest. This works only because each pass
    // keeps entries with the same byte in the sequence that the pass before left them in.
    for (int shift = 32; shift < 64; shift += 8) {
        std::array<std::uint32_t, 256> next{};
        for (const std::uint64_t entry : entries)
            ++next[entry >> shift & 0xff];
        // Turns the counts into the place where each byte value starts: counts of 2, 0 and 3
        // become 0, 2 and 2.
        std::exclusive_scan(next.begin(), next.end(), next.begin(), 0u);
        for (const std::uint64_t entry : entries)
            spare[next[entry >> shift & 0xff]++] = entry;
        entries.swap(spare);
    }
}

PointF pointOf(const gfx::Vertex& vertex) {
    return {vertex.x, vertex.y};
}

/// Negative where the three points turn anticlockwise on the screen.
double turn(PointF a, PointF b, PointF c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Multiplying by `whole` makes either winding work, and points on an edge count as inside. A
// triangle without area is refused first, as its products could all be zero and so let in points
// outside it. With corners (0, 0), (4, 0) and (0, 4), `whole` is 16, and the point (1, 1) gives 4,
// 8 and 4, so it is inside.
bool triangleContains(PointF a, PointF b, PointF c, PointF p) {
    const double whole = turn(a, b, c);
    return whole != 0 && turn(a, b, p) * whole >= 0 && turn(b, c, p) * whole >= 0 && turn(c, a, p) * whole >= 0;
}

/// Our textures keep alpha apart from colour, so blending as for premultiplied ones has to multiply it in.
gfx::Blend forStraightAlpha(gfx::Blend blend) {
    // A blend of `One` and `Zero` replaces what is there and is left as it is.
    if (blend.source == gfx::BlendFactor::One && blend.destination != gfx::BlendFactor::Zero)
        blend.source = gfx::BlendFactor::SourceAlpha;
    return blend;
}

} // namespace

// Targets nest: each puts back the canvas it found, so they have to end in the reverse order of
// their making.
DrawTarget::DrawTarget(gfx::Canvas& canvas) : _previous(std::exchange(Runtime::get<CurrentCanvas>().canvas, &canvas)) {}

DrawTarget::~DrawTarget() {
    Runtime::get<CurrentCanvas>().canvas = _previous;
}

gfx::Canvas* DrawTarget::Current() {
    gfx::Canvas* canvas = Runtime::get<CurrentCanvas>().canvas;
    // A canvas that is not rasterizing counts as none, and `Layer::draw` then returns before it
    // collects anything.
    return canvas && canvas->isRasterizing() ? canvas : nullptr;
}

// Starts a new filling. The sorted keys of the last one are left alone, because `sort` compares
// the new ones with them.
void RenderQueue::begin(const Camera& camera, SizeF viewport, const Options& options) {
    _camera = &camera;
    _viewport = viewport;
    _options = options;
    _projection = camera.getProjection(viewport);
    _nearest = camera.isPerspective() ? camera.getNearPlane() : 0;
    _shapes.clear();
    _texts.clear();
    _frame = 0;
    // A queue that culls stands for a real draw and takes the animator's frame; a query keeps 0,
    // by which `Node::collect` tells them apart.
    if (options.culling) {
        Animator& animator = Animator::GetInstance();
        animator.noteDraw();
        _frame = animator.getFrame();
    }
}

Frustum RenderQueue::frustum(const Matrix4f& world) const {
    return _options.culling ? Frustum(world * _projection, _viewport.w, _viewport.h) : Frustum();
}

// Multiplies the point as a row vector with a fourth component of 1. The result is not yet divided
// by `w`, which the tests for distance and the cutting of quads still need.
RenderQueue::Projected RenderQueue::projectBy(const Vector3f& p, const Matrix4f& m) {
    return {p.x * m.m11 + p.y * m.m21 + p.z * m.m31 + m.m41, p.x * m.m12 + p.y * m.m22 + p.z * m.m32 + m.m42,
            p.x * m.m13 + p.y * m.m23 + p.z * m.m33 + m.m43, p.x * m.m14 + p.y * m.m24 + p.z * m.m34 + m.m44};
}

// Shapes with a lower number are drawn first. Depths of 10 and 3 give -10 and -3, so the farther
// shape comes first; with `None` all are equal and stay as they were added.
float RenderQueue::orderAt(const Vector3f& worldPoint) const {
    switch (_options.sortMode) {
    case SortMode::None: break;
    case SortMode::BackToFrontZ: return static_cast<float>(worldPoint.z);
    case SortMode::BackToFront: return static_cast<float>(-project(worldPoint).depth);
    }
    return 0;
}

void RenderQueue::addQuad(const Placement& placement, const Quad& quad, const Skin& skin, gfx::Rgba left,
                          gfx::Rgba right) {
    const auto place = [&](const Vector3f& corner) { return project(placed(corner, placement.world)); };
    const std::array corners{place(quad.kTopLeft), place(quad.kTopRight), place(quad.kBottomRight),
                             place(quad.kBottomLeft)};
    if (placement.color != gfx::kWhite) {
        left = left * placement.color;
        right = right * placement.color;
    }
    const auto [nearest, farthest] = std::minmax({corners[0].w, corners[1].w, corners[2].w, corners[3].w});
    // With `w` from 10 to 10.4 the quad stays whole, since 10.5 is the limit; from 10 to 12 it is
    // cut up. If all four are -2, the first test fails as -2 > -2.1, and the second one then drops
    // the quad.
    if (farthest <= nearest * kFlatEnough)
        addPatch(corners, skin, left, right, orderOf(placement));
    else if (farthest >= _nearest)
        addForeshortened(corners, skin, left, right, orderOf(placement));
}

// Here `view` takes the corners straight to the projected space, while `world` serves only to
// place the origin for sorting. Both have to belong to the parent, in whose space the flat quad is
// given.
void RenderQueue::addFlatQuad(const Matrix4f& world, const Matrix4f& view, const FlatQuad& flat, gfx::Rgba color) {
    Vector3f bottomRight;
    // The quad is a parallelogram, so three corners give the fourth: (0, 2), (3, 2) and (0, 0)
    // lead to (3, 0).
    bottomRight.x = flat.topRight.x + flat.bottomLeft.x - flat.topLeft.x;
    bottomRight.y = flat.topRight.y + flat.bottomLeft.y - flat.topLeft.y;
    bottomRight.z = flat.topRight.z + flat.bottomLeft.z - flat.topLeft.z;
    const std::array corners{projectBy(flat.topLeft, view), projectBy(flat.topRight, view),
                             projectBy(bottomRight, view), projectBy(flat.bottomLeft, view)};
    gfx::Rgba tint = flat.tint;
    if (color != gfx::kWhite)
        tint = tint * color;
    const float order = _options.sortMode == SortMode::None ? 0 : orderAt(placed(flat.origin, world));
    const Skin skin{flat.texture, {flat.left, flat.top, flat.right - flat.left, flat.bottom - flat.top}};
    const auto [nearest, farthest] = std::minmax({corners[0].w, corners[1].w, corners[2].w, corners[3].w});
    if (farthest <= nearest * kFlatEnough)
        addPatch(corners, skin, tint, tint, order);
    else if (farthest >= _nearest)
        addForeshortened(corners, skin, tint, tint, order);
}

void RenderQueue::addPatch(const std::array<Projected, 4>& corners, const Skin& skin, gfx::Rgba left, gfx::Rgba right,
                           float order) {
    // A patch with even one corner that is not in front is dropped whole, as that corner has no
    // usable place on the screen. `addText` has to allow for this.
    if (!std::ranges::all_of(corners, [this](const Projected& corner) { return isInFront(corner); }))
        return;
    const RectF& part = skin.part;
    Shape& shape = _shapes.emplace_back();
    shape.corners[0] = {corners[0].point(), left, {part.left(), part.top()}};
    shape.corners[1] = {corners[1].point(), right, {part.right(), part.top()}};
    shape.corners[2] = {corners[2].point(), right, {part.right(), part.bottom()}};
    shape.corners[3] = {corners[3].point(), left, {part.left(), part.bottom()}};
    shape.texture = skin.texture;
    shape.order = order;
}

void RenderQueue::addForeshortened(const std::array<Projected, 4>& corners, const Skin& skin, gfx::Rgba left,
                                   gfx::Rgba right, float order) {
    const auto between = [](const Projected& a, const Projected& b, double t) {
        // Blending happens before the division by `w`, so the inner points land where perspective
        // puts them. The depth may be 0 because `addPatch` does not read it and the order is
        // passed along.
        return Projected{std::lerp(a.x, b.x, t), std::lerp(a.y, b.y, t), 0, std::lerp(a.w, b.w, t)};
    };
    const auto at = [&](double u, double v) {
        return between(between(corners[0], corners[1], u), between(corners[3], corners[2], u), v);
    };
    constexpr double step = 1.0 / kCellsPerSide;
    for (int cell = 0; cell < kCellsPerSide * kCellsPerSide; ++cell) {
        // The cells go row by row: cell 19 is column 3 of row 2, which gives `u` 0.375 and `v`
        // 0.25.
        const double u = cell % kCellsPerSide * step;
        const double v = std::floor(cell * step) * step;
        const RectF part(skin.part.pos + PointF(u * skin.part.size.w, v * skin.part.size.h), skin.part.size * step);
        // The cells share one order, so sorting keeps them together in sequence among themselves.
        // A quad that reaches behind the camera loses only the cells that do so.
        addPatch({at(u, v), at(u + step, v), at(u + step, v + step), at(u, v + step)}, {skin.texture, part},
                 left.mix(right, u), left.mix(right, u + step), order);
    }
}

void RenderQueue::addMesh(const Placement& placement, std::span<const Triangle> triangles) {
    const std::size_t first = _shapes.size();
    for (const Triangle& triangle : triangles) {
        // The corners are projected as they come, without `placement.world`, so they have to be in
        // world space already.
        const Projected a = project(triangle.corners[0]);
        const Projected b = project(triangle.corners[1]);
        const Projected c = project(triangle.corners[2]);
        // Triangles that are turned away or seen edge-on are left out here.
        if (!isInFront(a) || !isInFront(b) || !isInFront(c) || turn(a.point(), b.point(), c.point()) >= 0)
            continue;
        const gfx::Rgba color = triangle.color * placement.color;
        // The third corner is given twice, so that a triangle can be stored and drawn as a quad.
        _shapes.push_back({{gfx::Vertex(a.point(), color), {b.point(), color}, {c.point(), color}, {c.point(), color}},
                           nullptr,
                           static_cast<float>(-(a.depth + b.depth + c.depth) / 3)});
    }
    // In this mode each triangle keeps the order from its own mean depth and can sort between the
    // shapes of other nodes.
    if (_options.sortMode == SortMode::BackToFront)
        return;

    // In the other modes the triangles are put in depth order among themselves and then all take
    // the mesh's one order. The later sorting leaves equal orders in sequence, so the mesh keeps
    // this arrangement.
    const std::span added = std::span(_shapes).subspan(first);
    std::ranges::sort(added, {}, [](const Shape& shape) { return sortable(shape.order); });
    const float order = orderOf(placement);
    for (Shape& shape : added)
        shape.order = order;
}

void RenderQueue::addText(const Placement& placement, const Text& text) {
    // `drawText` divides by both sides of the box.
    if (text.box.size.w <= 0 || text.box.size.h <= 0)
        return;
    const auto place = [&](double x, double y) { return project(placement.world.transformVector(Vector3f(x, -y, 0))); };
    const RectF& box = text.box;
    const std::size_t count = _shapes.size();
    addPatch({place(box.left(), box.top()), place(box.right(), box.top()), place(box.right(), box.bottom()),
              place(box.left(), box.bottom())},
             {}, placement.color, placement.color, orderOf(placement));
    // The patch may have been dropped, and the index below would then go to some earlier shape, or
    // to none at all.
    if (_shapes.size() == count)
        return;
    _shapes.back().textIndex = static_cast<int>(_texts.size());
    _texts.push_back(text);
}

void RenderQueue::sort() {
    _keys.clear();
    // The order fills the upper half and the shape's index the lower, so equal orders stay in the
    // sequence of adding.
    for (const Shape& shape : _shapes)
        _keys.push_back(std::uint64_t{sortable(shape.order)} << 32 | _keys.size());
    // A frame in which nothing moved has the same orders as the last, and so the same sorting.
    if (_keys == _sortedKeys)
        return;
    // The unsorted keys are kept for the comparison with the next frame, and the swap hands the
    // old buffer to `_keys` for reuse.
    _sortedKeys = _keys;
    _sorted.swap(_keys);
    if (!std::ranges::is_sorted(_sorted))
        radixSort(_sorted, _spare);
}

void RenderQueue::submit(gfx::Canvas& canvas, gfx::Blend blend) {
    const gfx::Canvas::Scope scope(canvas);
    canvas.setBlend(forStraightAlpha(blend));
    sort();

    const auto shapeAt = [this](std::size_t index) -> const Shape& {
        // The cast drops the upper half of the key, which leaves the shape's index.
        return _shapes[static_cast<std::uint32_t>(_sorted[index])];
    };
    for (std::size_t first = 0, end = 0; first < _sorted.size(); first = end) {
        // Sorting scatters the shapes, so the next few are fetched while this one is drawn.
        if (first + kLookAhead < _sorted.size())
            __builtin_prefetch(&shapeAt(first + kLookAhead));
        const Shape& shape = shapeAt(first);
        end = first + 1;
        if (shape.textIndex >= 0) {
            drawText(canvas, shape);
            continue;
        }
        // Only neighbours in the sorted sequence are joined. Textures A, A, B, A take three calls,
        // because moving the last A forward would draw it under B.
        while (end < _sorted.size() && shapeAt(end).texture == shape.texture && shapeAt(end).textIndex < 0)
            ++end;
        // A single shape already holds its four corners side by side and needs no copying.
        if (end == first + 1) {
            canvas.drawQuads(shape.corners, shape.texture);
            continue;
        }
        _vertices.resize((end - first) * 4);
        for (std::size_t index = first; index < end; ++index)
            std::ranges::copy(shapeAt(index).corners, &_vertices[(index - first) * 4]);
        canvas.drawQuads(_vertices, shape.texture);
    }
}

void RenderQueue::drawText(gfx::Canvas& canvas, const Shape& shape) const {
    const Text& text = _texts[static_cast<std::size_t>(shape.textIndex)];
    const PointF origin = pointOf(shape.corners[0]);
    // How far one unit of the text's width goes on the screen: a box 200 wide whose top edge runs
    // from x 100 to 500 gives (2, 0).
    const Vector2f across = (pointOf(shape.corners[1]) - origin) / text.box.size.w;
    const Vector2f down = (pointOf(shape.corners[3]) - origin) / text.box.size.h;

    const gfx::Canvas::Scope scope(canvas);
    // Three corners settle this transform, so the text can be turned and slanted but does not
    // narrow with distance. It already holds the box's top left corner, which is why the text is
    // laid out from zero.
    canvas.transform({across.x, across.y, down.x, down.y, origin.x, origin.y});
    canvas.drawTextBlock(*text.font, text.text, {{}, text.box.size}, shape.corners[0].color, text.align);
}

bool RenderQueue::contains(PointF point) const {
    return std::ranges::any_of(_shapes, [&](const Shape& shape) {
        const auto corner = [&](std::size_t index) { return pointOf(shape.corners[index]); };
        // The quad is split along the diagonal from its first corner to its third. For a mesh
        // triangle the second half has no area and so contains nothing.
        return triangleContains(corner(0), corner(1), corner(2), point) ||
               triangleContains(corner(0), corner(2), corner(3), point);
    });
}

std::optional<RectF> RenderQueue::extent() const {
    Bounds bounds;
    for (const Shape& shape : _shapes)
        for (const gfx::Vertex& corner : shape.corners)
            bounds.add(Vector3f(corner.x, corner.y, 0));
    // This is the case when nothing was added, or when all of it was dropped for not being in
    // front.
    if (bounds.isEmpty())
        return {};
    return RectF(bounds.min[0], bounds.min[1], bounds.max[0] - bounds.min[0], bounds.max[1] - bounds.min[1]);
}

} // namespace veldrane::scenegraph
