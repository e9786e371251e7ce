#include "framework/net/NetController.h"
#include "framework/net/NetSession.h"
#include "framework/ui/widgets/Popup.h"
#include "game/alliance/AllianceController.h"
#include "game/alliance/AllianceResearch.h"
#include "game/alliance/AllianceUtils.h"
#include "game/alliance/war/AllianceTerritoryBuilding.h"
#include "game/app/Globals.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/hud/UINavMenu.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroesSourceContext.h"
#include "game/research/Research.h"
#include "platform/gfx/Window.h"
#include "support/Journey.h"
#include "support/Meetings.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace veldrane {
namespace {

constexpr double kPatience = 60;

/// With VELDRANE_SCREENSHOTS set, the screen goes into that folder.
void shoot(TestClient& client, const std::string& name) {
    client.frames(3);
    if (const char* folder = std::getenv("VELDRANE_SCREENSHOTS"))
        gfx::Window::GetInstance().saveScreenshot(std::string(folder) + "/" + name + ".png");
}

TEST(AllianceJourney, OnePlayerFoundsAnAllianceAnotherJoinsByTagAndTheFirstHelpsTheSecond) {
    Journey journey;
    TestClient& first = journey.client;
    ASSERT_TRUE(journey.reachGame());
    UINavMenu::GetInstance().loadAllianceUI();
    ASSERT_TRUE(showsSoon(first, journey.screen, "create_btn"));
    EXPECT_TRUE(showsSoon(first, journey.screen, "alliance_1")) << "the kingdom's alliances are offered";
    shoot(first, "alliance_none");
    journey.screen.type("name_field", "Night Owls");
    journey.screen.type("tag_field", "OWL");
    journey.screen.tap("create_btn");
    ASSERT_TRUE(first.runUntil([] { return AllianceController::GetInstance().getTag() == "OWL"; }, kPatience));
    ASSERT_TRUE(showsSoon(first, journey.screen, "alliance_name"));
    shoot(first, "alliance_overview");

    Journey other(journey.sandbox);
    TestClient& second = other.client;
    Screen& screen = other.screen;
    ASSERT_TRUE(other.reachGame());
    const std::int64_t secondId = NetSession::GetCurrent().getUserId();
    UINavMenu::GetInstance().loadAllianceUI();
    ASSERT_TRUE(showsSoon(second, screen, "join_button"));
    screen.type("join_tag", "owl");
    screen.tap("join_button");
    ASSERT_TRUE(second.runUntil([] { return AllianceController::GetInstance().hasAlliance(); }, kPatience));
    EXPECT_TRUE(second.runUntil([&] { return screen.isOpen("joined_alliance_popup.rml"); }, kPatience));
    ASSERT_TRUE(showsSoon(second, screen, "ok"));
    shoot(second, "alliance_joined_popup");
    screen.tap("ok");
    const int slot = startUpgrade(second);
    ASSERT_NE(slot, 0);
    AllianceUtils::requestAndUpdateHelpRML({}, g_kBuildingHelp, slot, false);
    const std::string mark = AllianceUtils::formatHelpKey(g_kBuildingHelp, slot);
    ASSERT_TRUE(second.runUntil(
        [&] {
            const auto found = City::current()->user_helps.find(mark);
            return found != City::current()->user_helps.end() && found->second == mark;
        },
        kPatience));
    ASSERT_TRUE(second.settle());
    const std::string buildingKey = "1." + std::to_string(slot);
    const double ends = journey.sandbox.savedPlayer(secondId)["records"]["building"][Key(buildingKey)]["ends"].number();

    first.activate();
    ASSERT_TRUE(first.runUntil([] { return AllianceController::GetInstance().hasAlliance(); }, kPatience));
    UINavMenu::GetInstance().loadAllianceUI();
    ASSERT_TRUE(showsSoon(first, journey.screen, "tab_members"));
    journey.screen.tap("tab_members");
    EXPECT_TRUE(showsSoon(first, journey.screen, "member_" + std::to_string(secondId)));
    shoot(first, "alliance_members");
    journey.screen.tap("tab_helps");
    const std::string helpId = std::to_string(secondId) + "_1_" + std::to_string(slot);
    ASSERT_TRUE(showsSoon(first, journey.screen, "help_" + helpId));
    shoot(first, "alliance_helps");
    journey.screen.tap("help_all");
    ASSERT_TRUE(first.runUntil(
        [&] {
            const Value saved = journey.sandbox.savedPlayer(secondId);
            return saved["records"]["building"][Key(buildingKey)]["ends"].number() <= ends - 60;
        },
        kPatience));
    ASSERT_TRUE(first.settle());
    for (const char* tab : {"gifts", "wars"}) {
        journey.screen.tap(std::string("tab_") + tab);
        ASSERT_TRUE(first.settle());
        shoot(first, std::string("alliance_") + tab);
    }
}

TEST(AllianceJourney, ADonationToTheHomesteadsResearchAllowsAFarmsteadInTheGatheringTerritory) {
    Journey journey;
    TestClient& client = journey.client;
    ASSERT_TRUE(journey.reachGame());
    NetController::GetInstance().netRequest(
        {.controller = "alliance", .action = "create_alliance", .params = {{"name", "Tillers"}, {"tag", "TIL"}}});
    ASSERT_TRUE(client.runUntil([] { return AllianceController::GetInstance().hasAlliance(); }, kPatience));
    EXPECT_EQ(TerritoryBuildingUtils::GetCategoryInfo("territory_gather").placeable, 0);
    EXPECT_EQ(
        TerritoryBuildingUtils::GetCategoryInfo("territory_gather").donatable.at("alliance_research_donated_territory"),
        2)
        << "the territory research's own limit is still untouched";

    NetController::GetInstance().netRequest(
        {.controller = "allianceresearch", .action = "donate", .params = {{"research_id", 3003}, {"uid", "cur_wood"}}});
    ASSERT_TRUE(client.runUntil([] { return AllianceResearch::GetLevel("research_a_homesteads") == 1; }, kPatience));
    const TerritoryBuildingUtils::CategoryInfo gathering = TerritoryBuildingUtils::GetCategoryInfo("territory_gather");
    EXPECT_EQ(gathering.placeable, 1);
    EXPECT_EQ(gathering.count, 0);
    EXPECT_EQ(gathering.limit, 1) << "one research of the category counts toward the placing limit";
    EXPECT_TRUE(gathering.donatable.empty()) << "the researched level leaves nothing to donate toward";
    EXPECT_EQ(TerritoryBuildingUtils::GetCategoryInfo("territory_hub").placeable, 0);
    EXPECT_EQ(TerritoryBuildingUtils::GetBadgeCount(), 1) << "the founder may place the farmstead";

    // The alliance's territory tree shows the research that was raised.
    Popup::CloseAll();
    Research::LinkToResearchPage(HeroesSourceContext({Hero::current()}, City::current()),
                                 "research_alliance_territory");
    const bool shown = client.runUntil([&] { return bool(journey.screen.find("research_a_homesteads")); });
    shoot(client, "alliance_research_territory");
    ASSERT_TRUE(shown);
}

} // namespace
} // namespace veldrane
