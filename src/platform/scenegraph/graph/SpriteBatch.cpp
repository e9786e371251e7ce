/*
 * Queues sprites between `begin` and `submit`, each under the top matrix of a stack, and does
 * nothing if `begin` found no current canvas.
 */
#include "platform/scenegraph/graph/SpriteBatch.h"

namespace veldrane::scenegraph {

void SpriteBatch::begin(const Camera& camera, gfx::Blend blend) {
    _canvas = DrawTarget::Current();
    _blend = blend;
    if (_canvas)
        _queue.begin(camera, _canvas->size(), {});
}

void SpriteBatch::draw(const Drawable& sprite) {
    if (_canvas)
        sprite.collect(_queue, {_matrices.back()});
}

void SpriteBatch::submit() {
    // Clearing the canvas ends the batch, so a second `submit` draws nothing.
    if (gfx::Canvas* canvas = std::exchange(_canvas, nullptr))
        _queue.submit(*canvas, _blend);
}

void SpriteBatch::popWorldMatrix() {
    // The bottom matrix stays, as `draw` and `pushWorldMatrix` read `back` unchecked.
    if (_matrices.size() > 1)
        _matrices.pop_back();
}

} // namespace veldrane::scenegraph
