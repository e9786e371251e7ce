/*
 * Turns shapes into batches of triangles for a Backend. The draw calls go through submit(), which
 * picks a texture's bitmap, to append(), which applies transform and tint to the vertices and adds
 * them to the pending batch. flush() sends that batch when bitmap, blend or clip changes, or
 * before the target does. While a Recording is attached, what reaches the backend is also copied
 * into it, and replay() can send it again as long as the drawing state and the bitmaps are still
 * the same.
 */
#include "platform/gfx/Canvas.h"

#include "base/Errors.h"
#include "platform/gfx/device/Backend.h"

#include <algorithm>
#include <cmath>

namespace veldrane::gfx {
namespace {

// Clamping to a keeps the size from going negative. For a spanning 0 to 100 and b 150 to 200, both
// edges land on 100 and the width is 0.
RectF intersection(const RectF& a, const RectF& b) {
    const double left = std::clamp(b.left(), a.left(), a.right());
    const double top = std::clamp(b.top(), a.top(), a.bottom());
    return {left, top, std::clamp(b.right(), left, a.right()) - left, std::clamp(b.bottom(), top, a.bottom()) - top};
}

Rgba premultiplied(Rgba color) {
    return color * Rgba(color.a, color.a, color.a);
}

Rgba grey(double level) {
    return {255 * level, 255 * level, 255 * level};
}

} // namespace

// The clip is kept in the target's pixels, not in the units that shapes are drawn in.
Canvas::Canvas(Backend* backend, SizeF size, const Affine& placement)
    : _backend(backend), _outputScale(placement.scale()),
      _state{.size = size, .transform = placement, .clip = placement.bounds({{}, size})} {}

void Canvas::restore() {
    if (!_saved.empty())
        restoreTo(_saved.size() - 1);
}

void Canvas::restoreTo(std::size_t depth) {
    if (depth >= _saved.size())
        return;
    // flush() reads the target from _state, so pending shapes must go out before it is replaced.
    // Transform and tint are already in the vertices, and blend and clip are in _batch, so a
    // change of those needs no flush here.
    if (_saved[depth].target != _state.target)
        flush();
    _state = std::move(_saved[depth]);
    // Drops the restored entry and those saved after it: with four saved, a depth of 1 brings back
    // the second and leaves one.
    _saved.resize(depth);
}

void Canvas::clip(const RectF& rect) {
    // Clips can only shrink until a restore. Under a rotation the result is the upright box around
    // the rotated rectangle, which is larger than the rectangle itself.
    _state.clip = intersection(_state.clip, _state.transform.bounds(rect));
}

bool Canvas::isVisible(const RectF& rect) const {
    const RectF bounds = _state.transform.bounds(rect);
    const RectF& clip = _state.clip;
    // Rectangles that merely touch the edge of the clip do not count as visible.
    return clip.size.w > 0 && clip.size.h > 0 && bounds.left() < clip.right() && bounds.right() > clip.left() &&
           bounds.top() < clip.bottom() && bounds.bottom() > clip.top();
}

void Canvas::pushTarget(Texture& target, Rgba clearColor) {
    // Must come before the state changes, or the pending shapes would land in the new target.
    flush();
    save();
    const SizeF size = target.getSize();
    // Tint, brightness and blend go back to their defaults for the new target. The state was saved
    // even without a backend, so the matching restore() still works.
    _state = {.size = size, .clip = {{}, size}};
    if (!_backend)
        return;

    _state.target = target.targetBitmap(_outputScale);
    const SizeF pixels(_state.target->image.width(), _state.target->image.height());
    // The bitmap may be finer than the texture's nominal size: 100 units over 200 pixels give a
    // scale of 2. The lower bound of 1 avoids dividing by zero.
    _state.transform = Affine::Scale(pixels.w / std::max(size.w, 1.0), pixels.h / std::max(size.h, 1.0));
    _state.clip = {{}, pixels};
    clearTarget(premultiplied(clearColor));
}

void Canvas::clearTarget(Rgba color) {
    _backend->clear(_state.target, color);
    if (_recording)
        _recording->_steps.push_back(
            {.clears = true, .isTargeted = _state.target != nullptr, .target = _state.target, .color = color});
}

void Canvas::send(const Batch& batch) {
    _backend->draw(batch);
    ++_statistics.batches;
    if (!_recording)
        return;
    Recording& recording = *_recording;
    // Steps keep offsets instead of spans, because the recording's vectors move as they grow, and
    // the batch's own vertices are cleared after sending.
    recording._steps.push_back({.isTargeted = batch.target != nullptr,
                                .isTextured = batch.texture != nullptr,
                                .target = batch.target,
                                .texture = batch.texture,
                                .blend = batch.blend,
                                .clip = batch.clip,
                                .firstVertex = recording._vertices.size(),
                                .vertexCount = batch.vertices.size(),
                                .firstIndex = recording._indices.size(),
                                .indexCount = batch.indices.size()});
    recording._vertices.insert(recording._vertices.end(), batch.vertices.begin(), batch.vertices.end());
    recording._indices.insert(recording._indices.end(), batch.indices.begin(), batch.indices.end());
}

void Canvas::beginRecording(Recording& recording) {
    // Sends what was drawn earlier, so that it does not end up in the recording.
    flush();
    recording.clear();
    // The recorded vertices already contain this state, so replay() compares it with the current
    // one.
    recording._transform = _state.transform;
    recording._clip = _state.clip;
    recording._size = _state.size;
    recording._tint = _state.tint;
    recording._brightness = _state.brightness;
    recording._blend = _state.blend;
    recording._isTargeted = _state.target != nullptr;
    recording._target = _state.target;
    _recording = _backend ? &recording : nullptr;
}

void Canvas::endRecording() {
    // Runs while the recording is still attached, as the last batch belongs to it.
    flush();
    if (_recording)
        _recording->_isComplete = true;
    _recording = nullptr;
}

bool Canvas::replay(const Recording& recording) {
    // The target is compared together with its flag, since a weak reference to a destroyed target
    // locks to null, just like drawing without one.
    if (!_backend || !recording._isComplete || _recording || recording._transform != _state.transform ||
        recording._clip != _state.clip || recording._size != _state.size || recording._tint != _state.tint ||
        recording._brightness != _state.brightness || recording._blend != _state.blend ||
        recording._isTargeted != (_state.target != nullptr) || recording._target.lock() != _state.target)
        return false;
    // Asking again also tells a texture that its pixels are still shown, so that it keeps them.
    for (const Recording::Resolution& resolution : recording._resolutions) {
        const Ref<Texture> texture = resolution.texture.lock();
        const std::shared_ptr<Bitmap> bitmap = resolution.bitmap.lock();
        if (!texture || !bitmap || texture->bitmapFor(resolution.magnification) != bitmap)
            return false;
    }
    // Everything is locked before the first draw, so a failure returns with nothing sent and the
    // caller can draw afresh. Step i has its target at 2 * i and its texture at 2 * i + 1.
    _replayed.clear();
    for (const Recording::Step& step : recording._steps) {
        for (const auto& [isSet, kept] : {std::pair(step.isTargeted, &step.target), {step.isTextured, &step.texture}}) {
            _replayed.push_back(isSet ? kept->lock() : nullptr);
            if (isSet && !_replayed.back())
                return false;
        }
    }
    // Shapes drawn before the replay must stay beneath it.
    flush();
    for (std::size_t i = 0; i < recording._steps.size(); ++i) {
        const Recording::Step& step = recording._steps[i];
        const std::shared_ptr<Bitmap>& target = _replayed[2 * i];
        if (step.clears) {
            _backend->clear(target, step.color);
            continue;
        }
        _backend->draw({.target = target,
                        .texture = _replayed[2 * i + 1],
                        .blend = step.blend,
                        .clip = step.clip,
                        .vertices = std::span(recording._vertices).subspan(step.firstVertex, step.vertexCount),
                        .indices = std::span(recording._indices).subspan(step.firstIndex, step.indexCount)});
        ++_statistics.batches;
    }
    _replayed.clear();
    return true;
}

void Canvas::drawTriangles(std::span<const Vertex> vertices, std::span<const int> indices, Texture* texture) {
    // beginShape() comes first so that a shape is counted even when it is not drawn.
    if (!beginShape() || indices.size() < 3)
        return;
    // A negative index turns into a huge unsigned number, so one comparison catches both ends.
    const auto isOutside = [&](int index) { return static_cast<std::size_t>(index) >= vertices.size(); };
    if (std::any_of(indices.begin(), indices.end(), isOutside))
        throw ScriptError("A triangle names a vertex that does not exist");
    // Indices beyond the last whole triangle are ignored: of 7, the first 6 are used.
    submit(vertices, indices.first(indices.size() / 3 * 3), texture);
}

void Canvas::drawQuads(std::span<const Vertex> vertices, Texture* texture) {
    if (beginShape() && vertices.size() >= 4)
        submit(vertices, quadIndices(vertices.size() / 4), texture);
}

void Canvas::flush() {
    if (_indices.empty())
        return;
    // Lent to the batch and taken back, which spares two counts going up and down for every batch.
    Batch batch{.target = std::move(_state.target),
                .texture = std::move(_batch.bitmap),
                .blend = _batch.blend,
                .clip = PixelRect::Covering(_batch.clip),
                .vertices = _vertices,
                .indices = _indices};
    send(batch);
    _state.target = std::move(batch.target);
    _batch.bitmap = std::move(batch.texture);
    _vertices.clear();
    _indices.clear();
}

bool Canvas::beginShape() {
    ++_statistics.shapes;
    const Affine& t = _state.transform;
    // isnormal() rejects a determinant that is zero, denormal, infinite or not a number, where a
    // shape would collapse or have no usable position.
    return _backend && _state.tint.a > 0 && _state.clip.size.w >= 1 && _state.clip.size.h >= 1 &&
           std::isnormal(t.a * t.d - t.b * t.c);
}

std::span<const int> Canvas::quadIndices(std::size_t quads) {
    // The pattern is shared by all quads and grows on demand. The second quad starts at vertex 4
    // and adds 4, 5, 6, 4, 6, 7. The returned span holds until the next growth.
    while (_quadIndices.size() < quads * 6) {
        const int first = static_cast<int>(_quadIndices.size() / 6 * 4);
        _quadIndices.insert(_quadIndices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    }
    return std::span(_quadIndices).first(quads * 6);
}

// Judged by the first triangle alone: the root of its drawn area over the texel area it shows.
// Half of a 100 by 100 texture spread over half of a 200 by 200 square gives 2, times the scale of
// the transform. A triangle that covers no texels counts as 1.
double Canvas::magnificationOf(const Texture& texture, std::span<const Vertex> vertices,
                               std::span<const int> indices) const {
    const Vertex& a = vertices[static_cast<std::size_t>(indices[0])];
    const Vertex& b = vertices[static_cast<std::size_t>(indices[1])];
    const Vertex& c = vertices[static_cast<std::size_t>(indices[2])];
    const double area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    const double share = (b.u - a.u) * (c.v - a.v) - (b.v - a.v) * (c.u - a.u);
    const double texels = share * texture.getSize().w * texture.getSize().h;
    return _state.transform.scale() * (texels == 0 ? 1 : std::sqrt(std::abs(area / texels)));
}

void Canvas::submit(std::span<const Vertex> vertices, std::span<const int> indices, Texture* texture) {
    if (!texture)
        return submit(vertices, indices, std::shared_ptr<Bitmap>());
    const double magnification = texture->isScalable() ? magnificationOf(*texture, vertices, indices) : 1;
    const std::shared_ptr<Bitmap>& bitmap = texture->bitmapFor(magnification);
    if (_recording) {
        auto& resolutions = _recording->_resolutions;
        // Comparing with the last entry is enough to fold a run of shapes with the same texture
        // into one.
        if (resolutions.empty() || resolutions.back().texture.get() != texture ||
            resolutions.back().magnification != magnification)
            resolutions.push_back({texture, magnification, bitmap});
    }
    // A texture is not drawn into itself, and one without a bitmap draws nothing.
    if (bitmap && bitmap != _state.target)
        submit(vertices, indices, bitmap);
}

void Canvas::submit(std::span<const Vertex> vertices, std::span<const int> indices,
                    const std::shared_ptr<Bitmap>& bitmap) {
    const double brightness = _state.brightness;
    // At a brightness of 0.5 the shape is drawn once with half the tint. At 1.5 it is drawn in
    // full and then again additively with half the tint, which ends the current batch unless that
    // already blends additively.
    append(vertices, indices, bitmap, _state.blend, brightness < 1 ? _state.tint * grey(brightness) : _state.tint);
    // A vertex colour cannot exceed white, so the rest of the light is added on top.
    if (brightness > 1)
        append(vertices, indices, bitmap, kAdditiveBlend, _state.tint * grey(brightness - 1));
}

void Canvas::append(std::span<const Vertex> vertices, std::span<const int> indices,
                    const std::shared_ptr<Bitmap>& bitmap, Blend blend, Rgba tint) {
    // A target's pixels are already multiplied by their alpha. Taking the source at full and
    // multiplying the vertex colour instead keeps alpha from being applied twice.
    const bool premultiply = bitmap && bitmap->isTarget && blend.source == BlendFactor::SourceAlpha;
    if (premultiply)
        blend.source = BlendFactor::One;
    if (bitmap != _batch.bitmap || blend != _batch.blend || _state.clip != _batch.clip) {
        flush();
        _batch = {bitmap, blend, _state.clip};
    }

    const std::size_t firstVertex = _vertices.size();
    _vertices.insert(_vertices.end(), vertices.begin(), vertices.end());
    const Affine transform = _state.transform;
    const bool moves = transform != Affine();
    // Shapes that need no change skip the loop and stay a plain copy.
    if (moves || tint != kWhite || premultiply)
        for (Vertex& vertex : std::span(_vertices).subspan(firstVertex)) {
            if (moves) {
                const PointF position = transform.apply({vertex.x, vertex.y});
                vertex.x = static_cast<float>(position.x);
                vertex.y = static_cast<float>(position.y);
            }
            if (tint != kWhite)
                vertex.color = vertex.color * tint;
            if (premultiply)
                vertex.color = premultiplied(vertex.color);
        }
    const std::size_t firstIndex = _indices.size();
    _indices.resize(firstIndex + indices.size());
    // Indices count from the shape's own first vertex. With 8 vertices already in the batch, index
    // 2 becomes 10.
    const int offset = static_cast<int>(firstVertex);
    std::ranges::transform(indices, _indices.begin() + static_cast<std::ptrdiff_t>(firstIndex),
                           [offset](int index) { return offset + index; });
}

} // namespace veldrane::gfx
