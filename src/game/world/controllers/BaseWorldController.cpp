/*
 * Queues work for controllers and looks up the world scene's controller, whose type isActive()
 * tests.
 */
#include "game/world/controllers/BaseWorldController.h"

#include "game/world/WorldScene.h"

namespace veldrane {

void BaseWorldController::_schedule(TaskFunction work) {
    _queue.addFunction(std::move(work));
}

BaseWorldController* BaseWorldController::activeController() {
    const Ref<WorldScene> scene = WorldScene::GetInstance();
    // Without a scene this is null, and isActive() then answers false.
    return scene ? scene->controller.get() : nullptr;
}

} // namespace veldrane
