#include "framework/scene/navigation/DocumentStack.h"
#include "game/alliance/screens/AllianceScreens.h"
#include "game/alliance/war/AllianceBattleMark.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "support/Journey.h"
#include "support/Meetings.h"
#include "support/WorldTaps.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

constexpr double kPatience = TestClient::kPatience;

/// An alliance marks an enemy city from the world map's menu, and its list of marks tells what is known of the city's
/// empire.
TEST(BattleMarkJourney, AnAllianceMarksAnEnemyCityAndReadsWhatIsKnownOfItsEmpire) {
    Journey first;
    ASSERT_TRUE(first.reachGame());
    Journey second(first.sandbox);
    ASSERT_TRUE(second.reachGame());
    second.client.activate();
    const TileLocation target = cityPlace();
    const std::string name = first.sandbox.savedPlayer(2)["records"]["empire"]["1"]["name"].text();
    ASSERT_FALSE(name.empty());

    first.client.activate();
    Screen& screen = first.screen;
    ASSERT_TRUE(foundAlliance(first.client, screen, "Night Owls", "OWL"));
    closeAllNavDocuments();
    ASSERT_TRUE(first.client.settle());
    ASSERT_TRUE(seesCityOnTheMap(first, target, 2));
    WorldScene::GetInstance()->moveMapToTile(target.province_id, target.chunk_id, target.tile_id);
    first.client.advance(0.5);
    const Ref<WorldMapTile> tile =
        WorldScene::GetInstance()->getWorldTileById(target.province_id, target.chunk_id, target.tile_id);
    ASSERT_TRUE(tile);
    tapTile(first.client, *tile);
    first.client.advance(1);
    tapRadialButton(first.client, "Mark");
    ASSERT_TRUE(showsSoon(first.client, screen, "mark"));
    screen.tap("mark");
    ASSERT_TRUE(
        first.client.runUntil([] { return AllianceBattleMark::GetAllianceTargetCities().size() == 1; }, kPatience));
    if (screen.isVisible("close"))
        screen.tap("close");
    ASSERT_TRUE(first.client.settle());

    pushDocument(AllianceScreens::kBattleMarksPage);
    ASSERT_TRUE(showsSoon(first.client, screen, "info_0"));
    screen.tap("info_0");
    ASSERT_TRUE(first.client.runUntil([&] { return screen.isOpen("ok_popup.rml"); }, kPatience));
    first.client.frames(3);
    screen.shoot("battle_mark_empire_info");
    const std::string told = screen.text("description");
    EXPECT_NE(told.find(name), std::string::npos) << told;
    EXPECT_NE(told.find("Level 1"), std::string::npos) << told;
    EXPECT_NE(told.find("Home province"), std::string::npos) << told;
}

} // namespace
} // namespace veldrane
