/*
 * Draws a tree of nodes as one sorted batch: the layer refills its own queue through the inherited
 * `collect` and then submits it with the layer's blend.
 */
#include "platform/scenegraph/graph/Layer.h"

#include "platform/scenegraph/Scene.h"

namespace veldrane::scenegraph {

Layer::Layer(LayerOptions options)
    : Node(std::move(options.name)), _sortMode(options.sortMode), _order(options.order), _blend(options.blend) {}

void Layer::draw(const Camera& camera) {
    gfx::Canvas* canvas = DrawTarget::Current();
    if (!canvas)
        return;
    RenderQueue::Options options{.sortMode = _sortMode};
    if (const Scene* scene = _scene.get())
        options.lights = scene->getLights();
    // Empties the queue as well, so it has to come before collecting.
    _queue.begin(camera, canvas->size(), options);
    collect(_queue, {});
    _queue.submit(*canvas, _blend);
}

} // namespace veldrane::scenegraph
