/*
 * Draws sprites a second time to brighten them, and steps a value that bounces between 0 and 1.
 */
#include "framework/scene/Blinker.h"

#include "base/Numbers.h"
#include "framework/scene/SceneBase.h"
#include "platform/scenegraph/graph/SpriteBatch.h"

#include <cmath>

namespace veldrane {

void Blinker::onDraw(const scenegraph::Camera& camera, const Vector3f& additive_pos,
                     std::span<const Ref<scenegraph::Sprite>> sprites, const ColorB& color, double pct) const {
    // With pct 0.5, a red of 255 becomes 127. Both blend factors are One, so this is added to what
    // is already drawn, and black changes nothing.
    const ColorB additive(std::floor(color.r * pct), std::floor(color.g * pct), std::floor(color.b * pct));
    scenegraph::SpriteBatch& batch = _scene.getSpriteBatch();
    batch.pushWorldMatrix(Matrix4f().makeTranslation(additive_pos));
    batch.begin(camera, {gfx::BlendFactor::One, gfx::BlendFactor::One});
    for (const Ref<scenegraph::Sprite>& sprite : sprites) {
        sprite->setTint(additive);
        batch.draw(*sprite);
    }
    batch.submit();
    batch.popWorldMatrix();
}

// Reflects an overshoot: 0.9 moved up by 0.2 gives 1.1, which returns as 0.9 with direction -1.
// The clamp catches longer steps, so 2.5 gives 0.
Blinker::Oscillation Blinker::processOscillateBlink(double dt, double value, int direction, double speed) {
    const double moved = value + direction * dt * speed;
    if (moved > 1)
        return {clamp(2 - moved, 0, 1), -1};
    if (moved < 0)
        return {clamp(-moved, 0, 1), 1};
    return {moved, direction};
}

} // namespace veldrane
