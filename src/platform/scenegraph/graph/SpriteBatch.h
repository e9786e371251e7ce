#pragma once

#include "platform/scenegraph/graph/RenderQueue.h"
#include "platform/scenegraph/graph/Sprite.h"

namespace veldrane::scenegraph {

/// Draws sprites that hang in no layer, in the order given. For use inside a scene's draw callback.
class SpriteBatch {
public:
    void begin(const Camera& camera, gfx::Blend blend = {});
    /// Takes the sprite as it is now. It must live until `submit`.
    void draw(const Drawable& sprite);
    void submit();

    /// Places what is drawn until the matching pop, within any matrix pushed before.
    void pushWorldMatrix(const Matrix4f& matrix) { _matrices.push_back(matrix * _matrices.back()); }
    void popWorldMatrix();

private:
    gfx::Canvas* _canvas = nullptr;
    gfx::Blend _blend;
    RenderQueue _queue;
    std::vector<Matrix4f> _matrices{Matrix4f()};
};

} // namespace veldrane::scenegraph
