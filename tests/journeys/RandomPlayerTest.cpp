#include "base/Ref.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/widgets/Popup.h"
#include "platform/app/Application.h"
#include "platform/gfx/Window.h"
#include "platform/input/Input.h"
#include "support/InStep.h"
#include "support/Journey.h"
#include "support/LiveObjects.h"
#include "support/WaysIn.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <random>

namespace veldrane {
namespace {

/// Plays at random, as a child with a phone would: taps and drags anywhere, taps the buttons that show, goes into the
/// scenes and features from the city, Back, the passing of time on both sides, and now and then a restart of the game
/// from within. Any error that it logs fails the test.
class RandomPlayer {
public:
    RandomPlayer(Journey& journey, unsigned seed) : _journey(journey), _random(seed) {}

    /// Returns false if the game could not start again.
    [[nodiscard]] bool step() {
        const int roll = between(0, 999);
        if (roll < 350)
            input::Input::GetInstance().tap(anywhere());
        else if (roll < 560)
            tapAButton();
        else if (roll < 600)
            goIn();
        else if (roll < 700)
            input::Input::GetInstance().drag(anywhere(), anywhere());
        else if (roll < 800)
            input::Input::GetInstance().pressKey(input::Key::Escape);
        else if (roll < 950)
            client().advance(between(1, 30) / 10.0);
        else if (roll < 998)
            _journey.sandbox.advanceClock(between(1, 900));
        else
            return restart();
        client().frame();
        if (platform::Application::GetInstance().getRestartRequest())
            return restart();
        return true;
    }
    int restarts() const { return _restarts; }
    /// Which ways in it took, by name.
    const std::map<std::string, int>& visits() const { return _visits; }

private:
    TestClient& client() { return _journey.client; }
    int between(int low, int high) { return std::uniform_int_distribution(low, high)(_random); }
    PointF anywhere() {
        const RectF frame = gfx::Window::GetInstance().getFrame();
        return {between(0, int(frame.size.w) - 1) + 0.5, between(0, int(frame.size.h) - 1) + 0.5};
    }
    void tapAButton() {
        const std::vector<Ref<rml::Element>> buttons = _journey.screen.visibleTapTargets();
        if (buttons.empty())
            return input::Input::GetInstance().tap(anywhere());
        // The topmost document's buttons first, as the eye falls on them. The finger comes down at once, whether or not
        // a request's busy indicator lies over the button, as a child's would.
        const std::size_t pick = std::min(between(0, int(buttons.size()) - 1), between(0, int(buttons.size()) - 1));
        const RectF bounds = buttons[pick]->GetRenderedBounds();
        input::Input::GetInstance().tap(gfx::Window::GetInstance().pixelsToDevice(
            {bounds.left() + bounds.size.w / 2, bounds.top() + bounds.size.h / 2}));
    }
    /// From the city alone, where the HUD and the buildings are.
    void goIn() {
        if (SceneManager::GetInstance().getActiveSceneName() != "City" || Popup::Count() > 0)
            return input::Input::GetInstance().pressKey(input::Key::Escape);
        const WayIn& way = waysIn()[between(0, int(waysIn().size()) - 1)];
        ++_visits[way.name];
        way.go();
    }
    bool restart() {
        ++_restarts;
        client().restart();
        return _journey.reachGame();
    }

    Journey& _journey;
    std::mt19937 _random;
    int _restarts = 0;
    std::map<std::string, int> _visits;
};

/// Twenty thousand steps, in four runs of a seed each, which the test runner can run side by side.
class RandomPlayerRun : public testing::TestWithParam<unsigned> {};

TEST_P(RandomPlayerRun, MisusesNoMemoryAndLeavesNothingBehind) {
    constexpr int kSteps = 5'000;
    LiveObjects objects;
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    journey.allowGuidanceOffItsWay();
    RandomPlayer player(journey, GetParam());

    const auto began = std::chrono::steady_clock::now();
    for (int step = 0; step < kSteps; ++step)
        ASSERT_TRUE(player.step()) << "The game did not start again at step " << step;
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - began;
    std::printf("%d steps and %d restarts in %.0f s\n", kSteps, player.restarts(), took.count());
    for (const auto& [way, count] : player.visits())
        std::printf("went into the %s %d times\n", way.c_str(), count);

    // Whatever the player did, the client and the server agree once the game has settled.
    journey.client.advance(2);
    EXPECT_TRUE(expectInStep(journey.client, journey.sandbox)) << "before the fetch";
    ASSERT_TRUE(fetchAll(journey.client, journey.sandbox));
    EXPECT_TRUE(expectInStep(journey.client, journey.sandbox));

    // A game that starts again keeps nothing of its last start: once the next start has come, every object that the
    // last one made is gone. The check counts those objects alone, so that what the next start makes of its own
    // accord does not enter into it, such as a chat that connects before or after the first frames. The kingdom stands
    // still meanwhile, its clock held and its bots waiting, so that both starts see the same kingdom and no event
    // comes into view between them. Each start is counted once nothing is under way, so that it has made all that a
    // start makes.
    const auto settled = [&journey] {
        journey.client.advance(5);
        return journey.client.settle();
    };
    journey.sandbox.holdClock();
    journey.sandbox.kingdom({{"paused", true}});
    const int firstStart = objects.nextGeneration();
    journey.client.restart();
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(settled());
    const std::size_t live = Object::LiveCount();
    objects.nextGeneration();
    journey.client.restart();
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(settled());
    std::printf("live objects %zu, then %zu\n", live, Object::LiveCount());
    const LiveObjects::Census kept = objects.census(firstStart);
    EXPECT_TRUE(kept.empty()) << "The second start kept of the first:\n" << LiveObjects::listing(kept);
}

INSTANTIATE_TEST_SUITE_P(Seed1, RandomPlayerRun, testing::Values(1u));
INSTANTIATE_TEST_SUITE_P(Seed2, RandomPlayerRun, testing::Values(2u));
INSTANTIATE_TEST_SUITE_P(Seed3, RandomPlayerRun, testing::Values(3u));
INSTANTIATE_TEST_SUITE_P(Seed4, RandomPlayerRun, testing::Values(4u));

} // namespace
} // namespace veldrane
