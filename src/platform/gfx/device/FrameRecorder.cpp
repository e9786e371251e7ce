#include "platform/gfx/device/FrameRecorder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace veldrane::gfx {
namespace {

// Vertices are compared as bytes: a difference in the last bit is a change, and no padding may take part.
static_assert(sizeof(Vertex) == 4 * sizeof(float) + sizeof(Rgba));

/// Past this many separate rectangles, each new one is merged into the one that it grows least.
constexpr std::size_t kMostRects = 32;
/// The most triangles that may be passed over, in both frames together, to find the two alike again.
constexpr std::size_t kLongestResync = 24;
/// The same between pieces of one kind of command: two quads.
constexpr std::size_t kShortResync = 4;
/// What a clear of part of the output does.
constexpr Blend kCopy{BlendFactor::One, BlendFactor::Zero};

unsigned versionOf(const std::shared_ptr<Bitmap>& bitmap) {
    return bitmap ? bitmap->version : 0;
}

bool isEmpty(const PixelRect& rect) {
    return rect.left >= rect.right || rect.top >= rect.bottom;
}

PixelRect intersection(const PixelRect& a, const PixelRect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

PixelRect unionOf(const PixelRect& a, const PixelRect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

double areaOf(const PixelRect& rect) {
    return static_cast<double>(rect.right - rect.left) * (rect.bottom - rect.top);
}

/// The pixels that a rasteriser may touch for these points: one more on each side, for edges that fall on a pixel's
/// centre and for filtering.
template <class Points> PixelRect boundsOf(const Points& points, const PixelRect& clip) {
    auto left = std::numeric_limits<float>::infinity(), top = left;
    auto right = -left, bottom = -left;
    for (const Vertex& vertex : points) {
        left = std::min(left, vertex.x);
        right = std::max(right, vertex.x);
        top = std::min(top, vertex.y);
        bottom = std::max(bottom, vertex.y);
    }
    if (!(left <= right))
        return {};
    // A position that is no number or out of all reason may touch anything within the clip.
    const auto edge = [](float position, int fallback) {
        return std::abs(position) < 1e8F ? static_cast<int>(std::floor(position)) : fallback;
    };
    const PixelRect touched{edge(left, clip.left) - 1, edge(top, clip.top) - 1, edge(right, clip.right) + 2,
                            edge(bottom, clip.bottom) + 2};
    return intersection(touched, clip);
}

/// Rectangles that never overlap, and never grow past `kMostRects`.
class DamageList {
public:
    void add(PixelRect rect) {
        if (isEmpty(rect))
            return;
        if (_rects.size() >= kMostRects) {
            const auto growth = [&](const PixelRect& other) { return areaOf(unionOf(other, rect)) - areaOf(other); };
            PixelRect& nearest = *std::ranges::min_element(_rects, {}, growth);
            rect = unionOf(nearest, rect);
            std::erase(_rects, nearest);
        }
        // What grows may come to overlap others, which it then takes in too.
        for (auto overlapping = _rects.begin(); overlapping != _rects.end();) {
            if (isEmpty(intersection(*overlapping, rect))) {
                ++overlapping;
                continue;
            }
            rect = unionOf(*overlapping, rect);
            _rects.erase(overlapping);
            overlapping = _rects.begin();
        }
        _rects.push_back(rect);
    }

    std::vector<PixelRect> take() { return std::move(_rects); }
    double area() const {
        double sum = 0;
        for (const PixelRect& rect : _rects)
            sum += areaOf(rect);
        return sum;
    }

private:
    std::vector<PixelRect> _rects;
};

} // namespace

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
}

void FrameRecorder::begin() {
    std::swap(_current, _last);
    _current.clear();
}

Damage FrameRecorder::damage(double mostPixels) const {
    const std::vector<Piece>& now = _current.pieces;
    const std::vector<Piece>& before = _last.pieces;
    DamageList damage;
    // Damages the pixels of a piece that differs between the frames; false when that may reach further.
    const auto damageOf = [&](const Frame& frame, const Piece& piece) {
        const Command& command = frame.commands[piece.command];
        if (command.target || command.clears)
            return false;
        damage.add(boundsOf(frame.triangle(piece), command.clip));
        return damage.area() <= mostPixels;
    };
    std::size_t i = 0, j = 0;
    while (i < now.size() || j < before.size()) {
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
        const auto [nextNow, nextBefore] = resynchronise(i, j);
        for (; i < nextNow; ++i)
            if (!damageOf(_current, now[i]))
                return Damage::Everything();
        for (; j < nextBefore; ++j)
            if (!damageOf(_last, before[j]))
                return Damage::Everything();
    }
    return {.rects = damage.take()};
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
    if (!a.isAkin(b) || a.textureVersion != b.textureVersion)
        return false;
    if (a.clears)
        return true;
    const std::array x = _current.triangle(now);
    const std::array y = _last.triangle(before);
    return std::memcmp(x.data(), y.data(), sizeof(x)) == 0;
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
    _current.commands.push_back({.clears = true, .target = target, .targetVersion = versionOf(target), .color = color});
}

void FrameRecorder::draw(const Batch& batch) {
    const auto command = static_cast<std::uint32_t>(_current.commands.size());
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
                                 .bounds = boundsOf(batch.vertices, batch.clip)});
    _current.vertices.insert(_current.vertices.end(), batch.vertices.begin(), batch.vertices.end());
    _current.indices.insert(_current.indices.end(), batch.indices.begin(),
                            batch.indices.begin() + static_cast<std::ptrdiff_t>(_current.commands.back().indexCount));
}

void FrameRecorder::replay(Backend& device, const Damage& damage) const {
    if (damage.everything) {
        for (const Command& command : _current.commands)
            replayCommand(device, command);
        return;
    }
    for (const PixelRect& rect : damage.rects)
        for (const Command& command : _current.commands)
            if (!command.target)
                replayWithin(device, command, rect);
}

void FrameRecorder::replayCommand(Backend& device, const Command& command) const {
    if (command.clears)
        return device.clear(command.target, command.color);
    device.draw({.target = command.target,
                 .texture = command.texture,
                 .blend = command.blend,
                 .clip = command.clip,
                 .vertices = _current.verticesOf(command),
                 .indices = _current.indicesOf(command)});
}

void FrameRecorder::replayWithin(Backend& device, const Command& command, const PixelRect& rect) const {
    if (command.clears) {
        // A device clears the whole of its output whatever the clip, so the part is covered with the colour instead.
        const auto corner = [&](int x, int y) { return Vertex(PointF(x, y), command.color); };
        const std::array corners{corner(rect.left, rect.top), corner(rect.right, rect.top),
                                 corner(rect.right, rect.bottom), corner(rect.left, rect.bottom)};
        constexpr std::array kTriangles{0, 1, 2, 0, 2, 3};
        return device.draw({.blend = kCopy, .clip = rect, .vertices = corners, .indices = kTriangles});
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
        if (!isEmpty(boundsOf(corners, clip)))
            _within.insert(_within.end(), indices.begin() + index, indices.begin() + index + 3);
    }
    if (_within.empty())
        return;
    device.draw(
        {.texture = command.texture, .blend = command.blend, .clip = clip, .vertices = vertices, .indices = _within});
}

} // namespace veldrane::gfx
