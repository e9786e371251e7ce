#include "Figure.h"
#include "base/Errors.h"
#include "framework/net/NetController.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/Popup.h"
#include "game/hud/NavigationBarUtil.h"
#include "platform/gfx/Window.h"
#include "platform/input/Input.h"
#include "support/Journey.h"
#include "support/WaysIn.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>

namespace veldrane::bench {
namespace {

/// Rounds through every way into the game, each about as long as a player stays in a feature and as busy.
constexpr int kRounds = 12;
constexpr int kTapsPerFeature = 6;
constexpr int kDragsPerFeature = 4;

double residentMegabytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        long kilobytes = 0;
        if (std::sscanf(line.c_str(), "VmRSS: %ld kB", &kilobytes) == 1)
            return static_cast<double>(kilobytes) / 1024;
    }
    throw ScriptError("The resident memory cannot be read");
}

/// The resident memory once the allocator has given back what the client freed, as the game has it do when a scene
/// unloads: memory that is free but not yet given back depends on when the last scene went, not on what is held.
double heldMegabytes() {
    malloc_trim(0);
    return residentMegabytes();
}

/// Plays the way a window would show it: every frame is painted into pixels, so that art is drawn at the sizes that
/// the screens and the map's zoom ask for.
class Player {
public:
    explicit Player(Journey& journey) : _journey(journey) {}

    void settle() {
        (void)client().runUntil([] { return NetController::GetInstance().pendingCount() == 0; }, 5);
        show(0.3);
    }

    void play(const WayIn& way) {
        way.go();
        settle();
        for (int tap = 0; tap < kTapsPerFeature; ++tap) {
            const std::vector<Ref<rml::Element>> buttons = _journey.screen.visibleTapTargets();
            if (buttons.empty())
                break;
            _journey.screen.tap(buttons[std::uniform_int_distribution<std::size_t>(0, buttons.size() - 1)(_random)]);
            settle();
        }
        for (int drag = 0; drag < kDragsPerFeature; ++drag) {
            input::Input::GetInstance().drag(anywhere(), anywhere());
            show(0.2);
        }
        Popup::CloseAll();
        closeAllNavDocuments();
        NavigationBarUtil::EnterCityScene();
        settle();
    }

private:
    TestClient& client() { return _journey.client; }

    void show(double seconds) {
        client().advance(seconds);
        (void)gfx::Window::GetInstance().capture(1);
    }

    PointF anywhere() {
        const RectF frame = gfx::Window::GetInstance().getFrame();
        std::uniform_real_distribution<double> across(0, frame.size.w);
        std::uniform_real_distribution<double> down(0, frame.size.h);
        return {across(_random), down(_random)};
    }

    Journey& _journey;
    std::mt19937 _random{46};
};

// What the client holds after many rounds through every feature, as a multiple of what it held in the first city: what
// a screen loads must go once it has closed, however often screens open. The first round loads what stays for the run.
// Both readings are taken the same way, once freed memory has gone back to the system.
const Figure playMemory("play.memory.ratio", 3.5, [] {
    Journey journey;
    if (!journey.reachGame())
        throw ScriptError("The game did not start");
    Player player(journey);
    player.settle();
    const double first = heldMegabytes();
    for (int round = 0; round < kRounds; ++round)
        for (const WayIn& way : waysIn())
            player.play(way);
    return heldMegabytes() / first;
});

} // namespace
} // namespace veldrane::bench
