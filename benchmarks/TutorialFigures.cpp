#include "Figure.h"
#include "game/app/flow/GameFlowController.h"
#include "game/tutorial/TutorialManager.h"
#include "game/tutorial/slices/LuaSliceHandler.h"
#include "support/TestClient.h"

#include <algorithm>
#include <limits>

namespace veldrane::bench {
namespace {

/// A client that holds `count` condition slices, none of which passes, so that a trigger attempt evaluates each
/// condition.
class HeldSlices {
public:
    explicit HeldSlices(int count) {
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
    }

    void attempt() {
        _client.activate();
        LuaSliceHandler::checkSlicesToTrigger(_held, {}, false);
    }

private:
    TestClient _client{{.game = true}};
    const std::map<int, Ref<TutorialSlice>>& _held = LuaSliceHandler::GetInstance().slices;
};

// The two sizes stand on clients of their own, so that their batches can be taken in turn and a stretch of other work
// on the machine falls on both alike; each round makes both anew, and the least of each side over the rounds is kept.
const Figure trigger("tutorial.trigger", 12, [] {
    constexpr int kRounds = 8;
    double many = std::numeric_limits<double>::infinity();
    double few = many;
    for (int round = 0; round < kRounds; ++round) {
        HeldSlices large(300);
        HeldSlices small(30);
        const Sides seconds = secondsInTurn([&] { large.attempt(); }, [&] { small.attempt(); });
        many = std::min(many, seconds.work);
        few = std::min(few, seconds.floor);
    }
    return many / few;
});

} // namespace
} // namespace veldrane::bench
