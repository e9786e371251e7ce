#include "Figure.h"
#include "base/Errors.h"
#include "framework/data/User.h"
#include "framework/net/NetController.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/Popup.h"
#include "game/city/City.h"
#include "game/hud/NavigationBarUtil.h"
#include "game/hud/UINavMenu.h"
#include "game/modes/dungeon/model/EmpireExplorerDungeon.h"
#include "game/modes/dungeon/scene/DungeonScene.h"
#include "game/research/scene/ResearchTreeScene.h"
#include "game/skills/player/PlayerSkillTreeScene.h"
#include "game/social/chat/screens/ChatScene.h"
#include "game/world/provinces/realm/ProvinceScene.h"
#include "platform/app/ServerTime.h"
#include "platform/gfx/Window.h"
#include "support/Journey.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace veldrane::bench {
namespace {

constexpr int kRounds = 6;
constexpr double kPatience = 20;
constexpr double kSecondsInScene = 3;

/// The resident memory once the allocator has given back what the client freed.
double heldMegabytes() {
    malloc_trim(0);
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        long kilobytes = 0;
        if (std::sscanf(line.c_str(), "VmRSS: %ld kB", &kilobytes) == 1)
            return static_cast<double>(kilobytes) / 1024;
    }
    throw ScriptError("The resident memory cannot be read");
}

/// Plays the heavy scenes in and out, each painted into pixels as a window would show it.
class SceneRounds {
public:
    SceneRounds() {
        if (!_journey.reachGame() ||
            !client().runUntil([] { return bool(EmpireExplorerDungeon::current()); }, kPatience))
            throw ScriptError("The game did not start");
        settle();
    }

    void settle() {
        (void)client().runUntil([] { return NetController::GetInstance().pendingCount() == 0; }, 5);
        show(0.3);
    }

    void show(double seconds) {
        for (double shown = 0; shown < seconds; shown += 0.1) {
            client().advance(0.1);
            (void)gfx::Window::GetInstance().capture(1);
        }
    }

    /// What the client holds after a while in the city, as a player stays there between features.
    double cityMegabytes() {
        show(kSecondsInScene);
        return heldMegabytes();
    }

    void backToCity() {
        Popup::CloseAll();
        closeAllNavDocuments();
        NavigationBarUtil::EnterCityScene();
        settle();
        if (SceneManager::GetInstance().getActiveSceneName() != "City")
            throw ScriptError("The city did not come back");
    }

    void dungeon() {
        const std::string city = std::to_string(City::current()->id());
        _journey.sandbox.setRecords(
            User::current()->id(),
            {{"ExplorerDungeonMove", {{city, {{"moves", 60}, {"moves_updated_ts", serverTime()}}}}}});
        settle();
        // A run left by the back button goes on: the second time in, the kingdom offers to resume it.
        EmpireExplorerDungeon::current()->enterDungeon(1, "ed_city_crypt");
        const auto shown = [] {
            const Ref<DungeonScene> scene = DungeonScene::GetActiveDungeonScene();
            return scene && scene->isLoadedFully();
        };
        if (client().runUntil([&] { return shown() || _journey.screen.isOpen("confirm_popup.rml"); }, kPatience) &&
            !shown())
            _journey.screen.tap("ok");
        if (!client().runUntil(shown, kPatience))
            throw ScriptError("The dungeon did not open: " + testing::PrintToString(_journey.screen.documents()) +
                              "\n" + client().recentLog(20));
        show(kSecondsInScene);
        DungeonScene::LeaveDungeonScene();
        settle();
        backToCity();
    }

    void scene(void (*open)()) {
        open();
        settle();
        show(kSecondsInScene);
        backToCity();
    }

    double round() {
        dungeon();
        scene([] { UINavMenu::GetInstance().loadWorldScene(); });
        scene([] { SceneManager::GetInstance().setActiveScene(ProvinceScene::GetName()); });
        scene([] { ResearchTreeScene::Open(); });
        scene([] { PlayerSkillTreeScene::Open(); });
        scene([] { ChatScene::Open(); });
        return cityMegabytes();
    }

private:
    TestClient& client() { return _journey.client; }

    Journey _journey;
};

// What the client holds in the city after the heavy scenes have been played in and out many times, the dungeon first,
// as a multiple of what it held in the first city: what a scene loads goes when it closes. Both readings are taken once
// freed memory has gone back to the system.
const Figure sceneMemory("scenes.memory", 1.5, [] {
    SceneRounds rounds;
    const double first = rounds.cityMegabytes();
    double most = 0;
    for (int round = 0; round < kRounds; ++round)
        most = std::max(most, rounds.round());
    return most / first;
});

} // namespace
} // namespace veldrane::bench
