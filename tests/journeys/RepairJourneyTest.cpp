#include "framework/data/User.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/Popup.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/cityscene/CityScene.h"
#include "game/cityscene/buildings/RenderBuilding.h"
#include "game/cityscene/buildings/views/CompositeBuildingView.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/currency/Currency.h"
#include "platform/scenegraph/graph/CompositeSprite.h"
#include "support/CityTaps.h"
#include "support/Journey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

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

    /// Stands the watchpost at its second level with the stronghold at its third, the city holding one stone column and
    /// that much stone and devotion.
    void standWatchpostAtTwo(double stone, double devotion) {
        constexpr double kScale = 3600;
        const FavorItem* column = FavorItem::GetByUID("pi_stone_column");
        ASSERT_TRUE(column);
        journey.sandbox.setRecords(
            User::current()->id(),
            {{"building",
              {{"1.1", {{"level", 3}}},
               {"1." + std::to_string(kPlot), {{"building_id", 36}, {"level", 2}, {"unlock_time", 0}}}}},
             {"CityResource",
              {{"1.2", {{"amount", 5'000 * kScale}}},
               {"1.3", {{"amount", stone * kScale}}},
               {"1.6", {{"amount", devotion * kScale}}}}},
             {"EmpireInventory", {{std::to_string(column->id()), {{"item_id", column->id()}, {"item_count", 1}}}}}});
        ASSERT_TRUE(client.runUntil([&] {
            const Ref<City> city = City::current();
            return standing() && standing()->uid() == kWatchpost && standing()->getLevel() == 2 &&
                   column->getCount() == 1 && std::floor(city->getResourceByUID("cur_stone")) == stone &&
                   std::floor(city->getResourceByUID("cur_pantheon")) == devotion;
        }));
    }

    /// Opens the watchpost's upgrade page afresh and waits for its devotion row.
    bool openUpgrade() {
        closeAllNavDocuments();
        if (!tapUntil([&] { return screen.isVisible("upgrade_btn"); }))
            return false;
        screen.tap("upgrade_btn");
        return client.runUntil([&] { return screen.isVisible("right_num_cur_pantheon"); });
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

/// A minute's repair lies within the free time, so its page offers to finish it at once for one gold. The ruin turns
/// into the watchpost as soon as the player pays, before the kingdom's answer, and stays one after it.
TEST_F(RepairJourney, TheRuinIsRepairedAtOnceForOneGoldAndIsAWatchpostAtTheTap) {
    ASSERT_TRUE(client.runUntil([] { return standing() && standing()->uid() == kRuin; }));
    ASSERT_TRUE(tapUntil([&] { return screen.isVisible("upgrade_btn"); }));
    screen.tap("upgrade_btn");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("instant_btn"); }));
    EXPECT_EQ(screen.text("instant_price"), "1");
    const double gold = Currency::GetByUID("cur_favor")->getCount();
    ASSERT_GE(gold, 1);
    const auto upgrades = [&] { return std::ranges::count(journey.sandbox.requests(), "city/upgrade"); };
    const auto asked = upgrades();
    screen.tap("instant_btn");
    EXPECT_EQ(standing()->uid(), kWatchpost) << "the repair is foreseen at the tap";
    EXPECT_EQ(standing()->getLevel(), 1);
    ASSERT_TRUE(client.runUntil([&] { return upgrades() == asked + 1 && !standing()->_expected(); }));
    EXPECT_EQ(standing()->uid(), kWatchpost);
    EXPECT_EQ(standing()->getLevel(), 1);
    EXPECT_FALSE(standing()->isInProgress()) << "finished at once";
    EXPECT_TRUE(client.runUntil([&] { return Currency::GetByUID("cur_favor")->getCount() == gold - 1; }));
    ASSERT_TRUE(client.runUntil([] { return !shows("Destroyed") && !shows("Repair"); }));
}

/// The watchpost's third level takes a stone column and asks for devotion held in the city. Its upgrade page lists the
/// column among the items and the devotion as a currency, with what is held beside what is asked; short of devotion the
/// row shows its cross and the upgrade waits. With enough, the work begins, uses up the column and leaves the devotion.
TEST_F(RepairJourney, TheWatchpostsThirdLevelTakesAColumnAndAsksForDevotion) {
    constexpr double kScale = 3600;
    const std::int64_t user = User::current()->id();
    const FavorItem* column = FavorItem::GetByUID("pi_stone_column");
    ASSERT_TRUE(column);
    const std::string columnId = std::to_string(column->id());
    standWatchpostAtTwo(5'000, 40);
    const auto devotion = [] { return City::current()->getResourceByUID("cur_pantheon"); };
    ASSERT_LT(devotion(), 100);

    ASSERT_TRUE(openUpgrade()) << testing::PrintToString(screen.documents());
    EXPECT_TRUE(screen.isOpen("build_upgrade_page.rml"));
    EXPECT_EQ(screen.text("left_num_cur_pantheon"), "40");
    EXPECT_EQ(screen.text("right_num_cur_pantheon"), "100");
    EXPECT_TRUE(screen.isVisible("right_image_cur_pantheon")) << "the cross of the row that is short";
    EXPECT_FALSE(screen.isVisible("right_btn_cur_pantheon")) << "devotion is not bought here";
    EXPECT_TRUE(screen.hasClass("left_num_cur_pantheon", "red_text")) << "what is held falls short";
    EXPECT_EQ(screen.text("right_" + columnId), "1") << "the column that the level takes";
    // The column is held, but it is not yet on sale here: its row first shows the check mark and, from the page's
    // first refresh on, the button that tells when it will be.
    EXPECT_TRUE(client.runUntil([&] { return screen.isVisible("right_btn_" + columnId); }))
        << "the column's row offers its message";
    EXPECT_TRUE(screen.hasClass("upgrade_btn", "disabled")) << "devotion is short";
    ASSERT_TRUE(client.advanceUntil([&] { return screen.isUncovered("req_cell_cur_pantheon"); }, 2));
    screen.shoot("watchpost_devotion_short");

    journey.sandbox.setRecords(user, {{"CityResource", {{"1.6", {{"amount", 150 * kScale}}}}}});
    ASSERT_TRUE(client.runUntil([&] { return devotion() >= 150; }));
    ASSERT_TRUE(openUpgrade());
    EXPECT_EQ(screen.text("left_num_cur_pantheon"), "150");
    EXPECT_FALSE(screen.hasClass("left_num_cur_pantheon", "red_text"));
    ASSERT_TRUE(client.runUntil([&] { return !screen.hasClass("upgrade_btn", "disabled"); }))
        << screen.text("requirements");
    screen.shoot("watchpost_devotion_held");
    screen.tap("upgrade_btn");
    ASSERT_TRUE(client.runUntil([] { return standing()->isInProgress() && !standing()->_expected(); }));
    EXPECT_TRUE(client.runUntil([&] { return column->getCount() == 0; })) << "the work uses up the column";
    EXPECT_GE(devotion(), 150) << "the devotion is only asked for";
    journey.sandbox.advanceClock(241);
    EXPECT_TRUE(client.runUntil([] { return standing()->getLevel() == 3 && !standing()->isInProgress(); }));
}

/// Short of stone, the watchpost's page buys what is missing with its level. When the kingdom fails that purchase the
/// watchpost stays at its level with its column; the next try raises it at once and takes the column.
TEST_F(RepairJourney, AWatchpostLevelBoughtWithWhatIsMissingStaysWhereItWasWhenTheKingdomFails) {
    const FavorItem* column = FavorItem::GetByUID("pi_stone_column");
    ASSERT_TRUE(column);
    standWatchpostAtTwo(1'000, 150);
    ASSERT_TRUE(openUpgrade()) << testing::PrintToString(screen.documents());
    // The quarry keeps producing while the page opens, so the stone shown may already be a little past what was set.
    const std::string stoneShown = screen.text("left_num_cur_stone");
    EXPECT_TRUE(stoneShown.starts_with("1,00")) << stoneShown;
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("instant_btn"); }));
    screen.shoot("watchpost_buy_missing");

    const auto purchases = [&] { return std::ranges::count(journey.sandbox.requests(), "city/upgrade_now"); };
    const auto asked = purchases();
    journey.sandbox.fail({.match = "city/upgrade_now", .count = 1});
    screen.tap("instant_btn");
    ASSERT_TRUE(client.runUntil([&] { return purchases() == asked + 1; }));
    ASSERT_TRUE(client.runUntil([] { return !standing()->inInstantAction() && !standing()->_expected(); }));
    client.advance(1);
    EXPECT_EQ(standing()->getLevel(), 2) << "the level that the kingdom did not give is taken back";
    EXPECT_FALSE(standing()->isInProgress());
    EXPECT_EQ(column->getCount(), 1);
    Popup::CloseAll();

    ASSERT_TRUE(openUpgrade());
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("instant_btn"); }));
    screen.tap("instant_btn");
    ASSERT_TRUE(client.runUntil([] { return standing()->getLevel() == 3 && !standing()->_expected(); }));
    EXPECT_FALSE(standing()->isInProgress()) << "bought outright";
    EXPECT_TRUE(client.runUntil([&] { return column->getCount() == 0; })) << "the purchase takes the column";
    EXPECT_EQ(purchases(), asked + 2);
}

} // namespace
} // namespace veldrane
