#include "framework/scene/SceneManager.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/cityscene/CityScene.h"
#include "game/cityscene/buildings/RenderBuilding.h"
#include "game/cityscene/buildings/views/CompositeBuildingView.h"
#include "platform/scenegraph/graph/CompositeSprite.h"
#include "support/CityTaps.h"
#include "support/Journey.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

constexpr int kPlot = 39;
constexpr std::string_view kRuin = "building_u_ruined_watchpost";
constexpr std::string_view kWatchpost = "building_u_watchpost";

Ref<SyncedBuilding> standing() {
    return City::current()->getBuildingAtSlot(kPlot);
}

/// Whether the plot's art has that state switched on.
bool shows(std::string_view state) {
    const Ref<RenderBuilding> building = CityScene::GetInstance()->getRenderSlotById(kPlot);
    const Ref<CompositeBuildingView> view = building ? building->getView().as<CompositeBuildingView>() : nullptr;
    return view && view->getComposite()->isStateOn(state);
}

/// A new city holds a fallen watchpost on the eastern meadow. It is drawn as a ruin that can be repaired; its page
/// offers a repair, which takes the time and resources of the level it stands at and turns it into a watchpost.
class RepairJourney : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(journey.reachGame()); }

    /// Taps the plot while the city shows, until what the tap should bring about has happened.
    bool tapUntil(const std::function<bool()>& done) {
        return client.runUntil([&] {
            if (done())
                return true;
            if (screen.isVisible("close")) {
                screen.tap("close");
                client.advance(0.5);
                return false;
            }
            if (SceneManager::GetInstance().getActiveSceneName() == "City") {
                CityScene::GetInstance()->moveBuildingIntoScreen(*standing());
                client.frame();
                tapSlot(client, kPlot);
                client.advance(0.5);
            }
            return false;
        });
    }

    Journey journey;
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
};

TEST_F(RepairJourney, ThePlayerRepairsTheRuinedWatchpostFromItsPage) {
    ASSERT_TRUE(client.runUntil([] { return standing() && standing()->uid() == kRuin; }));
    ASSERT_TRUE(client.runUntil([] { return shows("Destroyed") && shows("Repair"); }))
        << "the ruin shows that it can be repaired";
    CityScene::GetInstance()->moveBuildingIntoScreen(*standing());
    client.frames(3);
    screen.shoot("repair_ruin");

    ASSERT_TRUE(tapUntil([&] { return screen.isVisible("upgrade_btn"); }));
    EXPECT_EQ(screen.text("upgrade_btn"), "Repair");
    EXPECT_FALSE(screen.isVisible("demolish_btn")) << "a ruin cannot be pulled down";
    screen.shoot("repair_page");
    screen.tap("upgrade_btn");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("start_title"); }));
    EXPECT_EQ(screen.text("start_title"), "Repair");
    EXPECT_FALSE(screen.isVisible("multi_btn")) << "a repair goes one step, to the building it becomes";
    screen.shoot("repair_start");

    const double wood = City::current()->getResourceByUID("cur_wood");
    screen.tap("upgrade_btn");
    ASSERT_TRUE(client.runUntil([] { return standing()->isRepair() && !standing()->_expected(); }));
    EXPECT_EQ(standing()->getLevel(), 1);
    EXPECT_NEAR(City::current()->getResourceByUID("cur_wood"), wood - 300, 20);

    // A tap on the ruin while it is repaired shows the work on its page.
    ASSERT_TRUE(tapUntil([&] { return screen.isVisible("work_title"); }));
    EXPECT_EQ(screen.text("work_title"), "Being repaired");
    screen.tap("nav_back_btn");

    journey.sandbox.advanceClock(61);
    ASSERT_TRUE(client.runUntil([] { return standing()->uid() == kWatchpost && !standing()->isInProgress(); }));
    EXPECT_EQ(standing()->getLevel(), 1);
    ASSERT_TRUE(client.runUntil([] { return !shows("Destroyed") && !shows("Repair"); }));

    ASSERT_TRUE(tapUntil([&] { return screen.isVisible("upgrade_btn") && screen.text("upgrade_btn") == "Upgrade"; }));
    screen.shoot("repair_done");
}

} // namespace
} // namespace veldrane
