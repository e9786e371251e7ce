#include "platform/gfx/device/FrameRecorder.h"

#include "platform/gfx/device/PixelRects.h"

#include <algorithm>
#include <limits>
#include <optional>

// The backdrop: a picture of the frame up to a command that seldom changes, kept so that a frame drawn in parts starts
// from a copy of it rather than from every command below. Which command it ends at is weighed over the frames as they
// come, and a lower one, the ground, mends it where something moved beneath it.

namespace veldrane::gfx {
namespace {

using namespace pixels;

/// How many frames drawn in parts are weighed before the backdrop is decided on again: half a second at 60 a second.
constexpr int kBackdropFrames = 30;
/// Where there is none, a backdrop is drawn when it would pay for itself within this many times the frames weighed,
/// should frames go on as they did.
constexpr double kBackdropPaysWithin = 4;
/// The most commands at which a backdrop might end that are weighed at once.
constexpr std::size_t kMostBoundaries = 8;

} // namespace

void FrameRecorder::keepBackdrop(int width, int height) {
    const std::shared_ptr<Bitmap>& kept = _backdrop.bitmap;
    if (kept ? kept->image.width() == width && kept->image.height() == height : width <= 0 || height <= 0)
        return;
    _backdrop = {};
    _ground = {};
    _lowestChange = std::numeric_limits<std::size_t>::max();
    _boundaries.clear();
    _withoutBackdrop = _withBackdrop = _withGround = 0;
    _framesWeighed = 0;
    if (width > 0 && height > 0)
        for (Backdrop* backdrop : {&_backdrop, &_ground})
            backdrop->bitmap = std::make_shared<Bitmap>(
                Bitmap{.image = Image(width, height), .filter = TextureFilter::Nearest, .isTarget = true});
}

std::optional<std::size_t> FrameRecorder::commandAt(std::size_t piece) const {
    if (piece == _current.pieces.size())
        return _current.commands.size();
    if (piece > _current.pieces.size() || _current.pieces[piece].triangle != 0)
        return {};
    return _current.pieces[piece].command;
}

double FrameRecorder::pixelsIn(std::size_t first, std::size_t end, const PixelRect& rect) const {
    double pixels = 0;
    for (std::size_t index = first; index < end; ++index)
        if (const Command& command = _current.commands[index]; command.clears)
            pixels += areaOf(rect);
        else if (const PixelRect touched = intersection(command.bounds, rect); !command.target && !isEmpty(touched))
            pixels += areaOf(touched);
    return pixels;
}

std::vector<PixelRect> FrameRecorder::staleBelow(std::size_t end, bool held) const {
    DamageList stale;
    for (const Change& change : _changes)
        if (change.at < end || (held && change.wasHeld))
            stale.add(change.bounds);
    return stale.take();
}

double FrameRecorder::mendingCost(const std::vector<PixelRect>& stale, std::size_t end) const {
    return mendingCost(stale, end, groundEnd(end));
}

double FrameRecorder::mendingCost(const std::vector<PixelRect>& stale, std::size_t end,
                                  std::optional<std::size_t> ground) const {
    double pixels = 0;
    for (const PixelRect& rect : stale)
        if (const std::size_t first = firstShownIn(rect, end); ground && first < *ground)
            pixels += areaOf(rect) + pixelsIn(*ground, end, rect);
        else
            pixels += pixelsIn(first, end, rect);
    return pixels;
}

std::optional<std::size_t> FrameRecorder::lowestChanged() const {
    if (_lowestChange >= _current.pieces.size())
        return {};
    return _current.pieces[_lowestChange].command;
}

std::optional<std::size_t> FrameRecorder::groundEnd(std::size_t end) const {
    if (!_ground.isValid)
        return {};
    const std::optional<std::size_t> ground = commandAt(_ground.pieces);
    if (!ground || *ground == 0 || *ground > end)
        return {};
    return ground;
}

FrameRecorder::Boundary FrameRecorder::boundaryAt(std::size_t command) const {
    // Known by the command below it, which is as it was: the one at the boundary itself changes, and may show another
    // texture in each frame, as the pictures of an animation do.
    const Bitmap* texture = _current.commands[command - 1].texture.get();
    std::size_t occurrence = 0;
    for (std::size_t index = 0; index + 1 < command; ++index)
        occurrence += _current.commands[index].texture.get() == texture ? 1 : 0;
    return {texture, occurrence};
}

std::size_t FrameRecorder::firstPieceOf(std::size_t command) const {
    return command < _current.commands.size() ? _current.commands[command].firstPiece : _current.pieces.size();
}

std::optional<std::size_t> FrameRecorder::find(const Boundary& boundary) const {
    std::size_t occurrence = 0;
    for (std::size_t index = 0; index < _current.commands.size(); ++index)
        if (_current.commands[index].texture.get() == boundary.texture && occurrence++ == boundary.occurrence)
            return index + 1;
    return {};
}

void FrameRecorder::copyBackdrop(Backend& device, const Backdrop& backdrop, const PixelRect& rect,
                                 const std::shared_ptr<Bitmap>& target) const {
    const Image& image = backdrop.bitmap->image;
    const auto corner = [&](int x, int y) {
        return Vertex(PointF(x, y), kWhite,
                      PointF(static_cast<double>(x) / image.width(), static_cast<double>(y) / image.height()));
    };
    const std::array corners{corner(rect.left, rect.top), corner(rect.right, rect.top), corner(rect.right, rect.bottom),
                             corner(rect.left, rect.bottom)};
    constexpr std::array kTriangles{0, 1, 2, 0, 2, 3};
    device.draw({.target = target,
                 .texture = backdrop.bitmap,
                 .blend = kCopy,
                 .clip = rect,
                 .vertices = corners,
                 .indices = kTriangles});
}

void FrameRecorder::drawBackdrop(Backend& device, Backdrop& backdrop, std::size_t from, std::size_t end) {
    // Targets are drawn where they are: only what reaches the output goes into the backdrop.
    for (std::size_t index = from; index < end; ++index)
        if (const Command& command = _current.commands[index]; !command.target)
            replayCommand(device, command, backdrop.bitmap);
    backdrop.pieces = firstPieceOf(end);
    backdrop.isValid = true;
}

void FrameRecorder::weighBackdrop(Backend& device, const std::vector<PixelRect>& rects,
                                  std::optional<std::size_t> backdropEnd) {
    if (!_backdrop.bitmap || !_changesKnown)
        return;
    const std::vector<Command>& commands = _current.commands;
    const Image& image = _backdrop.bitmap->image;
    const double mostStale = kMostStaleBackdrop * image.width() * image.height();
    // A backdrop might end at a command that changed, where what changed below it is little enough to be mended.
    std::vector<const Change*> inOrder;
    for (const Change& change : _changes)
        inOrder.push_back(&change);
    std::ranges::sort(inOrder,
                      [](const Change* a, const Change* b) { return std::pair(a->at, a) < std::pair(b->at, b); });
    DamageList below;
    std::optional<std::size_t> lastCommand;
    for (const Change* change : inOrder) {
        if (change->at >= _current.pieces.size() || below.area() > mostStale)
            break;
        // The pieces of one command come one after another.
        const std::size_t command = _current.pieces[change->at].command;
        if (std::exchange(lastCommand, command) != command && command > 0 && _boundaries.size() < kMostBoundaries) {
            const Boundary boundary = boundaryAt(command);
            const auto same = [&](const Boundary& known) {
                return known.texture == boundary.texture && known.occurrence == boundary.occurrence;
            };
            if (std::ranges::none_of(_boundaries, same))
                _boundaries.push_back(boundary);
        }
        below.add(change->bounds);
    }
    // Of each damaged part: the command from which it is drawn, and the pixels that the commands up to each touch.
    std::vector<std::size_t> firsts;
    std::vector<std::vector<double>> sums;
    for (const PixelRect& rect : rects) {
        firsts.push_back(firstShownIn(rect));
        std::vector<double>& sum = sums.emplace_back(commands.size() + 1, 0.0);
        for (std::size_t index = 0; index < commands.size(); ++index)
            sum[index + 1] = sum[index] + pixelsIn(index, index + 1, rect);
    }
    // What drawing the parts costs with a backdrop that ends at that command, or with none for 0, and its mending.
    const auto costWith = [&](std::size_t end, const std::vector<PixelRect>& stale,
                              std::optional<std::size_t> ground = std::nullopt) {
        double pixels = end > 0 ? (ground ? mendingCost(stale, end, ground) : mendingCost(stale, end)) : 0;
        for (std::size_t part = 0; part < rects.size(); ++part) {
            const std::vector<double>& sum = sums[part];
            pixels += end > 0 && firsts[part] < end ? areaOf(rects[part]) + sum.back() - sum[end]
                                                    : sum.back() - sum[firsts[part]];
        }
        return pixels;
    };
    const double without = costWith(0, {});
    _withoutBackdrop += without;
    for (const Change& change : _changes)
        _lowestChange = std::min(_lowestChange, change.at);
    if (backdropEnd) {
        const double with = costWith(*backdropEnd, _backdrop.stale);
        _withBackdrop += with;
        // What the same would have cost with a ground under everything that changed so far, where there is none.
        const std::optional<std::size_t> lowest = lowestChanged();
        _withGround += !groundEnd(*backdropEnd) && lowest && *lowest > 0 && *lowest < *backdropEnd
                           ? costWith(*backdropEnd, _backdrop.stale, lowest)
                           : with;
    }
    // A backdrop that could not be mended in this frame would have been let go, and the frame drawn without it.
    for (Boundary& boundary : _boundaries) {
        const std::optional<std::size_t> end = find(boundary);
        const std::vector<PixelRect> stale = end ? staleBelow(firstPieceOf(*end), false) : std::vector<PixelRect>();
        double staleArea = 0;
        for (const PixelRect& rect : stale)
            staleArea += areaOf(rect);
        boundary.pixels += end && staleArea <= mostStale ? costWith(*end, stale) : without;
        ++boundary.frames;
    }
    if (++_framesWeighed < kBackdropFrames)
        return;

    // Drawing a backdrop anew costs what the commands before its end touch of the whole output, once; one that holds
    // what this frame draws up to a lower end is only drawn on from there.
    const PixelRect whole{0, 0, image.width(), image.height()};
    // Below the lowest command that changed in the frames weighed lies what a ground can hold: drawn with a backdrop
    // anew, it costs one copy more, and the backdrop's mending is drawn from it thereafter.
    const std::optional<std::size_t> lowest = lowestChanged();
    const auto drawnFrom = [&](std::size_t end) -> std::size_t {
        return backdropEnd && *backdropEnd <= end ? *backdropEnd : 0;
    };
    const auto groundFor = [&](std::size_t end) -> std::optional<std::size_t> {
        if (const std::optional<std::size_t> ground = groundEnd(end))
            return ground;
        if (lowest && *lowest > 0 && *lowest < end)
            return lowest;
        return {};
    };
    // Where nothing below the backdrop kept changed lately, one drawn on from it keeps it as the ground, from which it
    // is then mended rather than through every layer below.
    const auto keepsAsGround = [&](std::size_t end) {
        const std::size_t from = drawnFrom(end);
        return from > 0 && !groundEnd(end) && lowest && *lowest >= from;
    };
    // What drawing a backdrop that ends there costs: on top of the one kept, from a ground, or from the start.
    const auto drawingCost = [&](std::size_t end) {
        if (const std::size_t from = drawnFrom(end); from > 0)
            return (keepsAsGround(end) ? areaOf(whole) : 0) + pixelsIn(from, end, whole);
        if (const std::optional<std::size_t> ground = groundFor(end))
            return (groundEnd(end) ? 0 : pixelsIn(0, *ground, whole)) + areaOf(whole) + pixelsIn(*ground, end, whole);
        return pixelsIn(0, end, whole);
    };
    double least = _withoutBackdrop;
    std::optional<std::size_t> chosen;
    bool keeps = false;
    if (backdropEnd && _withBackdrop <= least) {
        least = _withBackdrop;
        keeps = true;
    }
    for (const Boundary& boundary : _boundaries) {
        const std::optional<std::size_t> end = find(boundary);
        // One first met late in the half second is judged by the frames that it was weighed in, once they are enough.
        if (!end || end == backdropEnd || boundary.frames * 2 < _framesWeighed)
            continue;
        // One that works is given up for another only when the other pays for itself within the frames weighed.
        const double paysWithin = backdropEnd ? 1 : kBackdropPaysWithin;
        const double pixels = boundary.pixels * _framesWeighed / boundary.frames + drawingCost(*end) / paysWithin;
        if (pixels < least) {
            least = pixels;
            chosen = end;
            keeps = false;
        }
    }
    if (chosen) {
        if (const std::size_t from = drawnFrom(*chosen); from > 0) {
            if (keepsAsGround(*chosen)) {
                std::swap(_ground.bitmap, _backdrop.bitmap);
                _ground.pieces = _backdrop.pieces;
                _ground.isValid = true;
                copyBackdrop(device, _ground, whole, _backdrop.bitmap);
            }
            drawBackdrop(device, _backdrop, from, *chosen);
        } else if (const std::optional<std::size_t> ground = groundFor(*chosen)) {
            if (!groundEnd(*chosen))
                drawBackdrop(device, _ground, 0, *ground);
            copyBackdrop(device, _ground, whole, _backdrop.bitmap);
            drawBackdrop(device, _backdrop, *ground, *chosen);
        } else {
            drawBackdrop(device, _backdrop, 0, *chosen);
        }
    }
    _backdrop.isValid = chosen || keeps;
    // A backdrop kept without a ground, mended through every layer under what moves below it, is given one when that
    // would pay for itself as a new backdrop must.
    if (keeps && backdropEnd && !groundEnd(*backdropEnd) && lowest && *lowest > 0 && *lowest < *backdropEnd &&
        (_withBackdrop - _withGround) * kBackdropPaysWithin > pixelsIn(0, *lowest, whole))
        drawBackdrop(device, _ground, 0, *lowest);
    // The cheapest of those still found are weighed again from the start of the next half second, so that one that
    // pays only over longer than that, or that changes too seldom to be met early, is still judged in full.
    std::erase_if(_boundaries, [&](const Boundary& boundary) { return !find(boundary) || boundary.frames == 0; });
    std::ranges::sort(_boundaries, {}, [](const Boundary& boundary) { return boundary.pixels / boundary.frames; });
    _boundaries.resize(std::min(_boundaries.size(), kMostBoundaries / 2));
    for (Boundary& boundary : _boundaries)
        boundary.pixels = 0, boundary.frames = 0;
    _withoutBackdrop = _withBackdrop = _withGround = 0;
    _framesWeighed = 0;
    _lowestChange = std::numeric_limits<std::size_t>::max();
}

} // namespace veldrane::gfx
