#include "Figure.h"
#include "game/app/flow/GameFlowController.h"
#include "game/tutorial/TutorialManager.h"
#include "game/tutorial/slices/LuaSliceHandler.h"
#include "support/TestClient.h"

namespace veldrane::bench {
namespace {

/// The seconds of one trigger attempt over `count` held condition slices, none of which passes, so that each
/// condition is evaluated.
double secondsPerAttempt(int count) {
    TestClient client({.game = true});
    GameFlowController::getInstance().needShowCoppa = false;
    TutorialManager& tutorial = TutorialManager::getInstance();
    tutorial.configure({{"completed", ""}, {"isFTE", 0}, {"slices", Value::list()}});
    for (int index = 0; index < count; ++index)
        tutorial.addSlice({{"slice_id", 1'000 + index},
                           {"slice_type", 100 + index},
                           {"numSteps", 1},
                           {"steps", Value::list({{{"step_id", 1}, {"step_num", 1}}})},
                           {"trigger",
                            {{"lua", "scene == 'Field' and idleTimeElapse >= 60 and not "
                                     "tutorialCompleted(3) or playTimeElapse < 0"}}}});
    const auto& held = LuaSliceHandler::GetInstance().slices;
    return secondsPerCall([&] { LuaSliceHandler::checkSlicesToTrigger(held, {}, false); });
}

const Figure trigger("tutorial.trigger", 12, [] { return sizeRatio(secondsPerAttempt, 300, 30); });

} // namespace
} // namespace veldrane::bench
