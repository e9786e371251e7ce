/*
 * Lets the navigation scene handle each begin, end and update first, then runs the heads-up
 * display's shared step for it.
 */
#include "game/scene/QelvaneNavScene.h"

namespace veldrane {

QelvaneNavScene::QelvaneNavScene(std::string name)
    : SpriteNavScene(std::move(name)), HudScene(static_cast<SceneBase&>(*this)) {}

void QelvaneNavScene::onBeginScene() {
    SpriteNavScene::onBeginScene();
    afterBegin();
}

void QelvaneNavScene::onEndScene() {
    SpriteNavScene::onEndScene();
    afterEnd();
}

void QelvaneNavScene::onUpdate(double dt) {
    SpriteNavScene::onUpdate(dt);
    afterUpdate();
}

} // namespace veldrane
