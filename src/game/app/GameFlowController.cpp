/*
 * Reports the scene-begin step as not built and ignores the scene.
 */
#include "game/app/GameFlowController.h"

#include "base/NotBuilt.h"

namespace veldrane {

void GameFlowController::onBeginScene(SceneBase&) {
    NOT_BUILT("GameFlowController::onBeginScene");
}

} // namespace veldrane
