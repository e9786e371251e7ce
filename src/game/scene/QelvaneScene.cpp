/*
 * Follows the sprite scene's own begin, end and update with the shared heads-up display steps,
 * which rely on that order.
 */
#include "game/scene/QelvaneScene.h"

namespace veldrane {

QelvaneScene::QelvaneScene(std::string name) : SpriteScene(std::move(name)), HudScene(static_cast<SceneBase&>(*this)) {}

void QelvaneScene::onBeginScene() {
    SpriteScene::onBeginScene();
    afterBegin();
}

void QelvaneScene::onEndScene() {
    SpriteScene::onEndScene();
    afterEnd();
}

void QelvaneScene::onUpdate(double dt) {
    SpriteScene::onUpdate(dt);
    afterUpdate();
}

} // namespace veldrane
