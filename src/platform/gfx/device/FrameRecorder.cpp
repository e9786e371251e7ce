#include "platform/gfx/device/FrameRecorder.h"

#include "platform/gfx/device/PixelRects.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace veldrane::gfx {
namespace {

using namespace pixels;

// Vertices are compared as bytes: a difference in the last bit is a change, and no padding may take part.
static_assert(sizeof(Vertex) == 4 * sizeof(float) + sizeof(Rgba));

/// The most triangles that may be passed over, in both frames together, to find the two alike again.
constexpr std::size_t kLongestResync = 24;
/// The most commands that may be passed over, in both frames together, to find the two alike again.
constexpr std::size_t kCommandResync = 8;
/// The same between pieces of one kind of command: two quads.
constexpr std::size_t kShortResync = 4;
/// The side of the squares of texels whose opacity is kept.
constexpr int kOpacityBlock = 4;
/// A changed triangle of a texture smaller than this, in pixels, is taken to change all of its bounds.
constexpr double kLeastTrimmed = 16 * 16;
/// Of a larger one, what clear texels leave unchanged is found in a grid of at most this many cells a side, each at
/// least `kLeastTrimCell` pixels a side.
constexpr int kTrimCells = 16;
constexpr int kLeastTrimCell = 6;
/// Past this share of the output changed, a frame is drawn whole even over a backdrop.
constexpr double kMostInPartsOverBackdrop = 0.9;

unsigned versionOf(const std::shared_ptr<Bitmap>& bitmap) {
    return bitmap ? bitmap->version : 0;
}

/// The texels that a triangle shows, and one more on each side for filtering.
PixelRect texelsOf(const Bitmap& texture, const std::array<Vertex, 3>& corners) {
    auto left = std::numeric_limits<float>::infinity(), top = left;
    auto right = -left, bottom = -left;
    for (const Vertex& corner : corners) {
        left = std::min(left, corner.u), right = std::max(right, corner.u);
        top = std::min(top, corner.v), bottom = std::max(bottom, corner.v);
    }
    const auto texel = [](float position, int size, bool up) {
        const float at = std::clamp(position * static_cast<float>(size), -1e6F, 1e6F);
        return static_cast<int>(up ? std::ceil(at) : std::floor(at));
    };
    const int width = texture.image.width(), height = texture.image.height();
    // Past its edges a texture repeats the texels of the edge.
    const int first = std::clamp(texel(left, width, false) - 1, 0, std::max(width - 1, 0));
    const int firstRow = std::clamp(texel(top, height, false) - 1, 0, std::max(height - 1, 0));
    return {first, firstRow, std::clamp(texel(right, width, true) + 1, first + 1, std::max(width, first + 1)),
            std::clamp(texel(bottom, height, true) + 1, firstRow + 1, std::max(height, firstRow + 1))};
}

/// Of one of a command's quads, when it is an upright rectangle of opaque colour: where it lies, and which texels
/// it shows there, as the position on the texture of its left and right, top and bottom edges.
struct Rectangle {
    float left, top, right, bottom;
    float uLeft, uRight, vTop, vBottom;
};

/// Two triangles that share a diagonal of the rectangle that they make together, in any order.
std::optional<Rectangle> opaqueRectangle(std::span<const Vertex> vertices, std::span<const int> six) {
    std::array<int, 4> corners{};
    std::size_t count = 0, shared = 0;
    for (std::size_t i = 0; i < 6; ++i) {
        const int index = six[i];
        if (index < 0 || static_cast<std::size_t>(index) >= vertices.size())
            return {};
        if (const auto known = std::span(corners).first(count); std::ranges::find(known, index) != known.end()) {
            shared += i >= 3 ? 1 : 0;
            continue;
        }
        if (count == 4)
            return {};
        corners[count++] = index;
    }
    if (count != 4 || shared != 2)
        return {};
    const Vertex& first = vertices[static_cast<std::size_t>(corners[0])];
    Rectangle box{first.x, first.y, first.x, first.y, first.u, first.u, first.v, first.v};
    for (const int index : corners) {
        const Vertex& corner = vertices[static_cast<std::size_t>(index)];
        if (corner.color.a != 255)
            return {};
        box.left = std::min(box.left, corner.x), box.right = std::max(box.right, corner.x);
        box.top = std::min(box.top, corner.y), box.bottom = std::max(box.bottom, corner.y);
    }
    if (!(box.left < box.right && box.top < box.bottom))
        return {};
    // Each corner of the rectangle once, each edge of one texture position along it, and the shared corners across
    // a diagonal, so that the triangles cover it without a gap.
    bool seen[2][2] = {};
    for (const int index : corners) {
        const Vertex& corner = vertices[static_cast<std::size_t>(index)];
        const bool right = corner.x == box.right, bottom = corner.y == box.bottom;
        if ((!right && corner.x != box.left) || (!bottom && corner.y != box.top) ||
            std::exchange(seen[right][bottom], true))
            return {};
        (right ? box.uRight : box.uLeft) = corner.u;
        (bottom ? box.vBottom : box.vTop) = corner.v;
    }
    for (const int index : corners) {
        const Vertex& corner = vertices[static_cast<std::size_t>(index)];
        if (corner.u != (corner.x == box.right ? box.uRight : box.uLeft) ||
            corner.v != (corner.y == box.bottom ? box.vBottom : box.vTop))
            return {};
    }
    std::array<const Vertex*, 2> diagonal{};
    std::size_t ends = 0;
    for (const int index : corners)
        if (std::count(six.begin(), six.end(), index) == 2 && ends < 2)
            diagonal[ends++] = &vertices[static_cast<std::size_t>(index)];
    if (ends != 2)
        return {};
    const Vertex& a = *diagonal[0];
    const Vertex& b = *diagonal[1];
    if (a.x == b.x || a.y == b.y)
        return {};
    return box;
}

} // namespace

std::pair<std::uint32_t, std::uint32_t> FrameRecorder::Opacity::countIn(const std::vector<std::uint32_t>& summed,
                                                                        int left, int top, int right,
                                                                        int bottom) const {
    // Filtering past an edge repeats the texels of the edge.
    left = std::clamp(left, 0, width - 1), right = std::clamp(right, left + 1, width);
    top = std::clamp(top, 0, height - 1), bottom = std::clamp(bottom, top + 1, height);
    const int firstColumn = left / kOpacityBlock, lastColumn = (right - 1) / kOpacityBlock + 1;
    const int firstRow = top / kOpacityBlock, lastRow = (bottom - 1) / kOpacityBlock + 1;
    const auto sum = [&](int row, int column) {
        return summed[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns + 1) +
                      static_cast<std::size_t>(column)];
    };
    return {sum(lastRow, lastColumn) - sum(firstRow, lastColumn) - sum(lastRow, firstColumn) +
                sum(firstRow, firstColumn),
            static_cast<std::uint32_t>((lastRow - firstRow) * (lastColumn - firstColumn))};
}

bool FrameRecorder::Opacity::isOpaque(int left, int top, int right, int bottom) const {
    const auto [opaque, blocks] = countIn(sums, left, top, right, bottom);
    return opaque == blocks;
}

bool FrameRecorder::Opacity::isBlank(int left, int top, int right, int bottom) const {
    return countIn(marked, left, top, right, bottom).first == 0;
}

const FrameRecorder::Opacity& FrameRecorder::opacityOf(const std::shared_ptr<Bitmap>& bitmap) const {
    Opacity& opacity = _opacity[bitmap.get()];
    if (opacity.bitmap.lock() == bitmap && opacity.version == bitmap->version)
        return opacity;
    const Image& image = bitmap->image;
    opacity = {.version = bitmap->version,
               .bitmap = bitmap,
               .width = image.width(),
               .height = image.height(),
               .columns = (image.width() + kOpacityBlock - 1) / kOpacityBlock,
               .rows = (image.height() + kOpacityBlock - 1) / kOpacityBlock};
    const auto stride = static_cast<std::size_t>(opacity.columns + 1);
    const std::size_t blocks = static_cast<std::size_t>(opacity.columns) * static_cast<std::size_t>(opacity.rows);
    std::vector<bool> clear(blocks), marked(blocks);
    constexpr Rgba kBlank{0, 0, 0, 0};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const std::size_t block =
                static_cast<std::size_t>(y / kOpacityBlock) * static_cast<std::size_t>(opacity.columns) +
                static_cast<std::size_t>(x / kOpacityBlock);
            const Rgba texel = image.at(x, y);
            if (texel.a != 255)
                clear[block] = true;
            if (texel != kBlank)
                marked[block] = true;
        }
    const auto summed = [&](const std::vector<bool>& counted, bool value) {
        std::vector<std::uint32_t> sums(stride * static_cast<std::size_t>(opacity.rows + 1), 0);
        for (std::size_t row = 0; row < static_cast<std::size_t>(opacity.rows); ++row)
            for (std::size_t column = 0; column < static_cast<std::size_t>(opacity.columns); ++column)
                sums[(row + 1) * stride + column + 1] =
                    (counted[row * static_cast<std::size_t>(opacity.columns) + column] == value ? 1 : 0) +
                    sums[row * stride + column + 1] + sums[(row + 1) * stride + column] - sums[row * stride + column];
        return sums;
    };
    opacity.sums = summed(clear, false);
    opacity.marked = summed(marked, true);
    return opacity;
}

std::optional<FrameRecorder::TexelMap> FrameRecorder::texelMapOf(const Command& command,
                                                                 const std::array<Vertex, 3>& corners) const {
    const BlendFactor below = command.blend.destination;
    // The texels of a texture changed in place since are no longer those that the triangle showed.
    if (!command.texture || command.texture->isTarget || command.textureVersion != command.texture->version ||
        (below != BlendFactor::One && below != BlendFactor::OneMinusSourceAlpha &&
         below != BlendFactor::OneMinusSourceColor))
        return {};
    const Image& image = command.texture->image;
    if (image.width() <= 0 || image.height() <= 0)
        return {};
    // The position on the texture, in texels, as a function of the position on the output.
    const Vertex &a = corners[0], &b = corners[1], &c = corners[2];
    const double determinant =
        static_cast<double>(b.x - a.x) * (c.y - a.y) - static_cast<double>(c.x - a.x) * (b.y - a.y);
    if (!(std::abs(determinant) > 1e-6))
        return {};
    const auto plane = [&](double ta, double tb, double tc) {
        const double x = ((tb - ta) * (c.y - a.y) - (tc - ta) * (b.y - a.y)) / determinant;
        const double y = ((b.x - a.x) * (tc - ta) - (c.x - a.x) * (tb - ta)) / determinant;
        return TexelMap::Plane{x, y, ta - x * a.x - y * a.y};
    };
    const TexelMap map{.u = plane(static_cast<double>(a.u) * image.width(), static_cast<double>(b.u) * image.width(),
                                  static_cast<double>(c.u) * image.width()),
                       .v = plane(static_cast<double>(a.v) * image.height(), static_cast<double>(b.v) * image.height(),
                                  static_cast<double>(c.v) * image.height()),
                       .opacity = &opacityOf(command.texture)};
    if (!std::isfinite(map.u.x + map.u.y + map.u.at + map.v.x + map.v.y + map.v.at))
        return {};
    return map;
}

bool FrameRecorder::TexelMap::isBlankIn(int left, int top, int right, int bottom) const {
    // The texels under its pixels and the pixel about them, and one more on each side for filtering.
    double uLeast = std::numeric_limits<double>::infinity(), uMost = -uLeast, vLeast = uLeast, vMost = -uLeast;
    for (const int x : {left - 1, right + 1})
        for (const int y : {top - 1, bottom + 1}) {
            uLeast = std::min(uLeast, u(x, y)), uMost = std::max(uMost, u(x, y));
            vLeast = std::min(vLeast, v(x, y)), vMost = std::max(vMost, v(x, y));
        }
    const auto texel = [](double at) { return std::clamp(at, -1e6, 1e6); };
    return opacity->isBlank(
        static_cast<int>(std::floor(texel(uLeast))) - 1, static_cast<int>(std::floor(texel(vLeast))) - 1,
        static_cast<int>(std::ceil(texel(uMost))) + 1, static_cast<int>(std::ceil(texel(vMost))) + 1);
}

void FrameRecorder::partsShown(const Command& command, const std::array<Vertex, 3>& corners, const PixelRect& bounds,
                               std::vector<PixelRect>& parts) const {
    parts.assign(1, bounds);
    if (areaOf(bounds) < kLeastTrimmed)
        return;
    const std::optional<TexelMap> map = texelMapOf(command, corners);
    if (!map)
        return;
    const auto blank = [&](int left, int top, int right, int bottom) {
        return map->isBlankIn(left, top, right, bottom);
    };
    // A grid of at most `kTrimCells` a side, each row of it a run of the cells that may change.
    const int width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    const int side =
        std::max({kLeastTrimCell, (width + kTrimCells - 1) / kTrimCells, (height + kTrimCells - 1) / kTrimCells});
    parts.clear();
    for (int top = bounds.top; top < bounds.bottom; top += side) {
        const int bottom = std::min(top + side, bounds.bottom);
        std::optional<int> runStart;
        for (int left = bounds.left;; left += side) {
            const bool atEnd = left >= bounds.right;
            const bool shown = !atEnd && !blank(left, top, std::min(left + side, bounds.right), bottom);
            if (shown && !runStart)
                runStart = left;
            if (!shown && runStart) {
                const PixelRect run{*runStart, top, std::min(left, bounds.right), bottom};
                // A run under one just like it above makes one part with it.
                if (!parts.empty() && parts.back().left == run.left && parts.back().right == run.right &&
                    parts.back().bottom == run.top)
                    parts.back().bottom = run.bottom;
                else
                    parts.push_back(run);
                runStart.reset();
            }
            if (atEnd)
                break;
        }
    }
}

bool FrameRecorder::hides(const Command& command, const PixelRect& rect) const {
    if (command.clears || command.target || !contains(command.clip, rect) || !contains(command.bounds, rect))
        return false;
    // Each of these leaves an opaque colour as it is, whatever lay below it.
    constexpr Blend kPremultiplied{BlendFactor::One, BlendFactor::OneMinusSourceAlpha};
    if (command.blend != kAlphaBlend && command.blend != kCopy && command.blend != kPremultiplied)
        return false;
    const std::span<const Vertex> vertices = _current.verticesOf(command);
    const std::span<const int> indices = _current.indicesOf(command);
    for (std::size_t first = 0; first + 6 <= indices.size(); first += 6) {
        const std::optional<Rectangle> box = opaqueRectangle(vertices, indices.subspan(first, 6));
        if (!box || box->left > static_cast<float>(rect.left) || box->top > static_cast<float>(rect.top) ||
            box->right < static_cast<float>(rect.right) || box->bottom < static_cast<float>(rect.bottom))
            continue;
        if (!command.texture)
            return true;
        const Image& image = command.texture->image;
        // The texels that the part shows, and one more on each side for filtering.
        const auto along = [](float from, float to, float start, float end, int at) {
            return start + (end - start) * (static_cast<float>(at) - from) / (to - from);
        };
        const float u1 = along(box->left, box->right, box->uLeft, box->uRight, rect.left);
        const float u2 = along(box->left, box->right, box->uLeft, box->uRight, rect.right);
        const float v1 = along(box->top, box->bottom, box->vTop, box->vBottom, rect.top);
        const float v2 = along(box->top, box->bottom, box->vTop, box->vBottom, rect.bottom);
        const auto texel = [](float position, int size) {
            return std::clamp(position * static_cast<float>(size), -1e6F, 1e6F);
        };
        const int left = static_cast<int>(std::floor(texel(std::min(u1, u2), image.width()))) - 1;
        const int right = static_cast<int>(std::ceil(texel(std::max(u1, u2), image.width()))) + 1;
        const int top = static_cast<int>(std::floor(texel(std::min(v1, v2), image.height()))) - 1;
        const int bottom = static_cast<int>(std::ceil(texel(std::max(v1, v2), image.height()))) + 1;
        if (image.width() > 0 && image.height() > 0 && opacityOf(command.texture).isOpaque(left, top, right, bottom))
            return true;
    }
    return false;
}

std::size_t FrameRecorder::firstShownIn(const PixelRect& rect, std::size_t end) const {
    for (std::size_t index = std::min(end, _current.commands.size()); index-- > 0;)
        if (hides(_current.commands[index], rect))
            return index;
    return 0;
}

bool FrameRecorder::Command::isAkin(const Command& other) const {
    return clears == other.clears && target == other.target && texture == other.texture &&
           targetVersion == other.targetVersion && blend == other.blend && clip == other.clip && color == other.color;
}

void FrameRecorder::Frame::clear() {
    commands.clear();
    pieces.clear();
    vertices.clear();
    indices.clear();
}

std::span<const Vertex> FrameRecorder::Frame::verticesOf(const Command& command) const {
    return std::span(vertices).subspan(command.firstVertex, command.vertexCount);
}

std::span<const int> FrameRecorder::Frame::indicesOf(const Command& command) const {
    return std::span(indices).subspan(command.firstIndex, command.indexCount);
}

std::array<Vertex, 3> FrameRecorder::Frame::triangle(const Piece& piece) const {
    const Command& command = commands[piece.command];
    const std::span<const Vertex> corners = verticesOf(command);
    const std::span<const int> corner = indicesOf(command).subspan(std::size_t{piece.triangle} * 3, 3);
    return {corners[static_cast<std::size_t>(corner[0])], corners[static_cast<std::size_t>(corner[1])],
            corners[static_cast<std::size_t>(corner[2])]};
}

void FrameRecorder::forget() {
    _current = {};
    _last = {};
    _opacity.clear();
    _changes = {};
    _changesKnown = false;
    _backdrop = {};
    _ground = {};
    _lowestChange = std::numeric_limits<std::size_t>::max();
    _boundaries.clear();
    _withoutBackdrop = _withBackdrop = _withGround = 0;
    _framesWeighed = 0;
}

void FrameRecorder::begin() {
    std::swap(_current, _last);
    _current.clear();
    _changesKnown = false;
    std::erase_if(_opacity, [](const auto& entry) { return entry.second.bitmap.expired(); });
}

Damage FrameRecorder::damage(double mostPixels) {
    const std::vector<Piece>& now = _current.pieces;
    const std::vector<Piece>& before = _last.pieces;
    DamageList damage;
    _changes.clear();
    _changesKnown = false;
    // Where the backdrop ended in the last frame, and where it ends in this one once the comparison gets there.
    const std::size_t lastEnd = _backdrop.isValid ? _backdrop.pieces : std::numeric_limits<std::size_t>::max();
    std::optional<std::size_t> backdropEnd;
    // Likewise of the ground, which pieces that draw nothing, such as a picture out of sight coming or going, leave
    // as it was.
    const std::size_t groundLastEnd = _ground.isValid ? _ground.pieces : std::numeric_limits<std::size_t>::max();
    std::optional<std::size_t> groundEndNow;
    bool groundChanged = false;
    // Past the limit, the rest is still looked through for a change that reaches further.
    bool isPastLimit = false;
    // Over a backdrop, a part costs one copy of it and what lies above, which the whole output would cost as well: only
    // a change over nearly all of it, such as a scroll, is drawn whole.
    double limit = mostPixels;
    if (_backdrop.isValid) {
        const Image& image = _backdrop.bitmap->image;
        limit = std::max(limit, kMostInPartsOverBackdrop * image.width() * image.height());
    }
    // Damages the pixels of a piece that differs between the frames; false when that may reach further.
    const auto damageOf = [&](const Frame& frame, const Piece& piece, std::size_t at, bool wasHeld) {
        const Command& command = frame.commands[piece.command];
        if (command.target || command.clears)
            return false;
        const std::array corners = frame.triangle(piece);
        partsShown(command, corners, boundsOf(corners, command.clip), _parts);
        for (const PixelRect& part : _parts) {
            // Past the limit, what changed is still noted for the backdrop, which the whole output is then drawn over.
            _changes.push_back({at, part, wasHeld});
            if (!isPastLimit) {
                damage.add(part);
                isPastLimit = damage.area() > limit;
            }
        }
        return true;
    };
    const auto everything = [&] {
        _backdrop.isValid = _ground.isValid = false;
        return Damage::Everything();
    };
    std::size_t i = 0, j = 0;
    const auto passEnds = [&](std::size_t at) {
        if (j == lastEnd && !backdropEnd)
            backdropEnd = at;
        if (j == groundLastEnd && !groundEndNow)
            groundEndNow = at;
    };
    while (i < now.size() || j < before.size()) {
        passEnds(i);
        const bool both = i < now.size() && j < before.size();
        if (both && now[i].triangle == 0 && before[j].triangle == 0 && isSameCommand(now[i], before[j])) {
            const std::size_t pieces = piecesOf(_current.commands[now[i].command]);
            i += pieces, j += pieces;
            continue;
        }
        if (both && isSame(now[i], before[j])) {
            ++i, ++j;
            continue;
        }
        const std::size_t runStart = i;
        const auto [nextNow, nextBefore] = resynchronise(i, j);
        for (; i < nextNow; ++i)
            if (!damageOf(_current, now[i], i, false))
                return everything();
        for (; j < nextBefore; ++j) {
            // The backdrop's end went with pieces that changed: it ends where they begin in this frame.
            passEnds(runStart);
            if (!damageOf(_last, before[j], runStart, j < lastEnd))
                return everything();
            if (j < groundLastEnd && std::ranges::any_of(_parts, [](const PixelRect& part) { return !isEmpty(part); }))
                groundChanged = true;
        }
    }
    passEnds(i);
    _changesKnown = true;
    // The ground holds what nothing changed in: it stays as long as no change that draws anything reaches below its
    // end.
    if (_ground.isValid) {
        _ground.isValid = groundEndNow && commandAt(*groundEndNow) && !groundChanged &&
                          std::ranges::none_of(_changes, [&](const Change& change) {
                              return change.at < *groundEndNow && !isEmpty(change.bounds);
                          });
        if (_ground.isValid)
            _ground.pieces = *groundEndNow;
    }
    const Damage found = isPastLimit ? Damage{.everything = true, .isPastLimit = true} : Damage{.rects = damage.take()};
    if (!backdropEnd) {
        _backdrop.isValid = false;
        return found;
    }
    // It ends where a command begins: the pieces of one that begins before its end and goes on past it are left out,
    // and where they draw it is out of date.
    std::size_t end = *backdropEnd;
    if (end < now.size() && now[end].triangle != 0) {
        end -= now[end].triangle;
        for (std::size_t piece = end; piece < *backdropEnd; ++piece)
            _changes.push_back(
                {piece, boundsOf(_current.triangle(now[piece]), _current.commands[now[piece].command].clip), true});
    }
    _backdrop.pieces = end;
    return found;
}

bool FrameRecorder::isSameCommand(const Piece& now, const Piece& before) const {
    const Command& a = _current.commands[now.command];
    const Command& b = _last.commands[before.command];
    if (!a.isAkin(b) || a.textureVersion != b.textureVersion || a.vertexCount != b.vertexCount ||
        !std::ranges::equal(_current.indicesOf(a), _last.indicesOf(b)))
        return false;
    const std::span vertices = _current.verticesOf(a);
    return vertices.empty() || std::memcmp(vertices.data(), _last.verticesOf(b).data(), vertices.size_bytes()) == 0;
}

bool FrameRecorder::isSame(const Piece& now, const Piece& before) const {
    const Command& a = _current.commands[now.command];
    const Command& b = _last.commands[before.command];
    if (!a.isAkin(b))
        return false;
    if (a.clears)
        return a.textureVersion == b.textureVersion;
    const std::array x = _current.triangle(now);
    const std::array y = _last.triangle(before);
    if (std::memcmp(x.data(), y.data(), sizeof(x)) != 0)
        return false;
    // Pixels changed in place elsewhere in its texture, as when a glyph is added to a page of them, leave it as it was.
    return a.textureVersion == b.textureVersion ||
           (a.texture && !a.texture->mayDiffer(b.textureVersion, a.textureVersion, texelsOf(*a.texture, x)));
}

std::pair<std::size_t, std::size_t> FrameRecorder::resynchronise(std::size_t i, std::size_t j) const {
    const std::vector<Piece>& now = _current.pieces;
    const std::vector<Piece>& before = _last.pieces;
    const bool both = i < now.size() && j < before.size();
    // Two pieces of one kind of command have mostly moved, and only a short search for a piece that came or went is
    // worth it; where the kind of command changes, batches have come apart or together, which takes a longer one.
    const bool akin = both && _current.commands[now[i].command].isAkin(_last.commands[before[j].command]);
    const std::size_t longest = akin ? kShortResync : kLongestResync;
    for (std::size_t skipped = 1; skipped <= longest; ++skipped)
        for (std::size_t fromNow = 0; fromNow <= skipped; ++fromNow) {
            const std::size_t a = i + fromNow;
            const std::size_t b = j + skipped - fromNow;
            if (a < now.size() && b < before.size() && isSame(now[a], before[b]))
                return {a, b};
        }
    // Whole commands may have come or gone, such as a figure walking into view, with more triangles than a search
    // piece by piece passes over: what follows them is found again a command at a time.
    if (both) {
        const auto commandsOn = [](const Frame& frame, std::size_t from, std::size_t count) {
            for (std::size_t step = 0; step < count && from < frame.pieces.size(); ++step) {
                const Piece& piece = frame.pieces[from];
                from += piecesOf(frame.commands[piece.command]) - piece.triangle;
            }
            return from;
        };
        for (std::size_t skipped = 1; skipped <= kCommandResync; ++skipped)
            for (std::size_t fromNow = 0; fromNow <= skipped; ++fromNow) {
                const std::size_t a = commandsOn(_current, i, fromNow);
                const std::size_t b = commandsOn(_last, j, skipped - fromNow);
                if (a < now.size() && b < before.size() && isSame(now[a], before[b]))
                    return {a, b};
            }
    }
    // Nothing comes back soon: the two pieces at hand differ, or whatever is left of one frame if the other has ended.
    if (both)
        return {i + 1, j + 1};
    return {now.size(), before.size()};
}

std::size_t FrameRecorder::piecesOf(const Command& command) {
    return command.clears ? 1 : command.indexCount / 3;
}

void FrameRecorder::clear(const std::shared_ptr<Bitmap>& target, Rgba color) {
    _current.pieces.push_back({static_cast<std::uint32_t>(_current.commands.size()), 0});
    _current.commands.push_back({.clears = true,
                                 .target = target,
                                 .targetVersion = versionOf(target),
                                 .color = color,
                                 .firstPiece = _current.pieces.size() - 1});
}

void FrameRecorder::draw(const Batch& batch) {
    const auto command = static_cast<std::uint32_t>(_current.commands.size());
    const std::size_t firstPiece = _current.pieces.size();
    for (std::uint32_t triangle = 0; triangle < batch.indices.size() / 3; ++triangle)
        _current.pieces.push_back({command, triangle});
    _current.commands.push_back({.target = batch.target,
                                 .texture = batch.texture,
                                 .targetVersion = versionOf(batch.target),
                                 .textureVersion = versionOf(batch.texture),
                                 .blend = batch.blend,
                                 .clip = batch.clip,
                                 .firstVertex = _current.vertices.size(),
                                 .vertexCount = batch.vertices.size(),
                                 .firstIndex = _current.indices.size(),
                                 .indexCount = batch.indices.size() / 3 * 3,
                                 .firstPiece = firstPiece,
                                 .bounds = boundsOf(batch.vertices, batch.clip)});
    _current.vertices.insert(_current.vertices.end(), batch.vertices.begin(), batch.vertices.end());
    _current.indices.insert(_current.indices.end(), batch.indices.begin(),
                            batch.indices.begin() + static_cast<std::ptrdiff_t>(_current.commands.back().indexCount));
}

void FrameRecorder::replay(Backend& device, const Damage& damage) {
    if (damage.everything) {
        for (const Command& command : _current.commands)
            replayCommand(device, command);
        // What the frame drew was not compared with the last, nor is the backdrop known to hold what lies below it.
        _backdrop.isValid = _ground.isValid = false;
        return;
    }
    std::optional<std::size_t> backdropEnd;
    if (_backdrop.isValid && _changesKnown) {
        _backdrop.stale = staleBelow(_backdrop.pieces, true);
        double stale = 0;
        for (const PixelRect& rect : _backdrop.stale)
            stale += areaOf(rect);
        // Mending much of it would cost about what drawing those parts does without it.
        const Image& image = _backdrop.bitmap->image;
        if (stale <= kMostStaleBackdrop * image.width() * image.height())
            backdropEnd = commandAt(_backdrop.pieces);
    }
    _backdrop.isValid = backdropEnd.has_value();
    if (backdropEnd) {
        const std::optional<std::size_t> ground = groundEnd(*backdropEnd);
        for (const PixelRect& rect : _backdrop.stale) {
            std::size_t first = firstShownIn(rect, *backdropEnd);
            if (ground && first < *ground) {
                copyBackdrop(device, _ground, rect, _backdrop.bitmap);
                first = *ground;
            }
            for (std::size_t index = first; index < *backdropEnd; ++index)
                if (const Command& command = _current.commands[index]; !command.target)
                    replayWithin(device, command, rect, _backdrop.bitmap);
        }
    }
    for (const PixelRect& rect : damage.rects) {
        std::size_t first = firstShownIn(rect);
        if (backdropEnd && first < *backdropEnd) {
            copyBackdrop(device, _backdrop, rect);
            first = *backdropEnd;
        }
        for (std::size_t index = first; index < _current.commands.size(); ++index)
            if (const Command& command = _current.commands[index]; command.target) {
                continue;
            } else if (!command.clears && contains(rect, command.bounds)) {
                // All that it may touch lies in the part, which it need not be cut down to.
                replayCommand(device, command);
            } else {
                replayWithin(device, command, rect);
            }
    }
    weighBackdrop(device, damage.rects, backdropEnd);
}

void FrameRecorder::replayCommand(Backend& device, const Command& command,
                                  const std::shared_ptr<Bitmap>& target) const {
    const std::shared_ptr<Bitmap>& into = target ? target : command.target;
    if (command.clears)
        return device.clear(into, command.color);
    device.draw({.target = into,
                 .texture = command.texture,
                 .blend = command.blend,
                 .clip = command.clip,
                 .vertices = _current.verticesOf(command),
                 .indices = _current.indicesOf(command)});
}

void FrameRecorder::replayWithin(Backend& device, const Command& command, const PixelRect& rect,
                                 const std::shared_ptr<Bitmap>& target) const {
    if (command.clears) {
        // A device clears the whole of its output whatever the clip, so the part is covered with the colour instead.
        const auto corner = [&](int x, int y) { return Vertex(PointF(x, y), command.color); };
        const std::array corners{corner(rect.left, rect.top), corner(rect.right, rect.top),
                                 corner(rect.right, rect.bottom), corner(rect.left, rect.bottom)};
        constexpr std::array kTriangles{0, 1, 2, 0, 2, 3};
        return device.draw(
            {.target = target, .blend = kCopy, .clip = rect, .vertices = corners, .indices = kTriangles});
    }
    const PixelRect clip = intersection(command.clip, rect);
    if (isEmpty(clip) || isEmpty(intersection(command.bounds, rect)))
        return;
    // A large batch, such as a map of tiles, is sent for each damaged part: of it, only what reaches into the part.
    const std::span<const Vertex> vertices = _current.verticesOf(command);
    const std::span<const int> indices = _current.indicesOf(command);
    _within.clear();
    for (std::size_t index = 0; index + 3 <= indices.size(); index += 3) {
        const std::array corners{vertices[indices[index]], vertices[indices[index + 1]], vertices[indices[index + 2]]};
        const PixelRect touched = boundsOf(corners, clip);
        if (isEmpty(touched))
            continue;
        // Of a picture, what shows only clear texels in the part draws nothing there, such as the empty corners of a
        // building's picture or of a tile of the ground.
        if (const std::optional<TexelMap> map = texelMapOf(command, corners);
            map && map->isBlankIn(touched.left, touched.top, touched.right, touched.bottom))
            continue;
        _within.insert(_within.end(), indices.begin() + index, indices.begin() + index + 3);
    }
    if (_within.empty())
        return;
    device.draw({.target = target,
                 .texture = command.texture,
                 .blend = command.blend,
                 .clip = clip,
                 .vertices = vertices,
                 .indices = _within});
}

} // namespace veldrane::gfx
