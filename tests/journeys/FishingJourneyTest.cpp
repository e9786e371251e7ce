#include "framework/data/User.h"
#include "framework/engine/Localizator.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/Popup.h"
#include "game/buildings/screens/BuildingDocuments.h"
#include "game/city/City.h"
#include "game/cityscene/CityScene.h"
#include "game/modes/attractions/EmpireTreasureJournal.h"
#include "game/modes/attractions/FishingLevel.h"
#include "game/modes/attractions/FishingLocationState.h"
#include "game/modes/attractions/TreasureMaps.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "game/world/WorldUtils.h"
#include "game/world/tiles/delegates/ArmyTileDelegates.h"
#include "platform/scenegraph/graph/Sprite.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "support/Journey.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

/// A new player's city is given a fishing hut. Its page shows the fishing level and places; each bait the player uses
/// is weighed by the server, which stops the bar full before a level that must be paid for, and opens that level
/// once the player pays.
TEST(FishingJourney, BaitFillsTheLevelUntilTheServerAsksForTheNextLevelsPrice) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(client.runUntil([] {
        return FishingLevel::current() && City::current() && City::current()->getBuildingAtSlot(9);
    })) << "the hut is granted";
    CityScene::GetInstance()->warpCameraToSlot(9);
    client.frames(30);
    screen.shoot("journey_fishing_city");

    BuildingDocuments::TryShow("building_u_fishing_hut");
    ASSERT_TRUE(
        client.runUntil([&] { return screen.find("fishing_use_xp_btn") && screen.isVisible("fishing_level"); }));
    client.frames(3);
    EXPECT_EQ(screen.text("fishing_level"), "Fishing level 1");
    EXPECT_EQ(screen.text("fishing_xp_text"), "0/100");
    EXPECT_TRUE(screen.find("fishing_place_fl_village_pond"));
    // The deep sea waits for a stronger stronghold and the barracks' story quest, and names both.
    const std::string deepSea = screen.text("fishing_place_fl_deep_sea");
    EXPECT_NE(deepSea.find("Needs Stronghold level 5"), std::string::npos) << deepSea;
    EXPECT_NE(deepSea.find("Needs the quest Build barracks"), std::string::npos) << deepSea;
    screen.find("fishing_place_fl_deep_sea")->ScrollIntoView();
    client.frames(3);
    screen.shoot("journey_fishing_deep_sea_needs");
    EXPECT_FALSE(screen.isVisible("fishing_unlock_btn"));
    screen.shoot("journey_fishing_hut");
    // The festival pier costs nothing, and a new player has its first half hour there.
    EXPECT_NE(screen.text("fishing_place_fl_festival_pier").find(localize("fishing_location_open_for", {{"time", ""}})),
              std::string::npos)
        << screen.text("fishing_place_fl_festival_pier");

    const auto useBait = [&](double experience) {
        screen.tap("fishing_use_xp_btn");
        return client.runUntil([&] { return FishingLevel::current()->experience() == experience; });
    };
    ASSERT_TRUE(useBait(0));
    ASSERT_TRUE(client.runUntil([&] { return screen.text("fishing_level") == "Fishing level 2"; }));
    ASSERT_TRUE(useBait(100));
    ASSERT_TRUE(useBait(150)) << "the bar stops full";
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("fishing_unlock_btn"); }));
    EXPECT_TRUE(FishingLevel::IsLocked());
    EXPECT_EQ(screen.text("fishing_xp_text"), "150/150");
    client.frames(3);
    screen.shoot("journey_fishing_locked");

    screen.tap("fishing_unlock_btn");
    ASSERT_TRUE(client.runUntil([] { return FishingLevel::current()->level() == 3; }));
    EXPECT_FALSE(FishingLevel::IsLocked());
    ASSERT_TRUE(client.runUntil([&] { return !screen.isVisible("fishing_unlock_btn"); }));
    const std::int64_t user = User::current()->id();
    EXPECT_EQ(journey.sandbox.savedPlayer(user)["records"]["FishingLevel"][std::to_string(user)]["level"], 3);

    // Once the lake's hour is over, its row offers to open it again at its price, and the server opens it anew.
    const auto lakeOpen = [] {
        const Ref<FishingLocationState> lake = FishingLocationState::Get(2);
        return lake && lake->isLocationAvailable();
    };
    ASSERT_TRUE(lakeOpen()) << "the new player's hour at the lake";
    const double reopened = journey.sandbox.advanceClock(3601);
    ASSERT_TRUE(client.runUntil([&] { return !lakeOpen(); }));
    Popup::CloseAll();
    popDocument();
    client.frames(2);
    BuildingDocuments::TryShow("building_u_fishing_hut");
    ASSERT_TRUE(client.runUntil([&] { return screen.find("fishing_open_2") && screen.isVisible("fishing_open_2"); }));
    EXPECT_EQ(screen.text("fishing_open_2"), "200");
    client.frames(3);
    screen.shoot("journey_fishing_lake_closed");
    screen.tap("fishing_open_2");
    ASSERT_TRUE(client.runUntil(lakeOpen));
    ASSERT_TRUE(client.runUntil([&] { return !screen.find("fishing_open_2"); })) << "the row shows the lake open";
    EXPECT_NE(screen.text("fishing_place_fl_misty_lake").find(localize("fishing_location_open_for", {{"time", ""}})),
              std::string::npos)
        << screen.text("fishing_place_fl_misty_lake");
    // The stone is not compared: the quarries go on filling it while the answer comes.
    EXPECT_GE(journey.sandbox.savedPlayer(user)["records"]["fishing_location_state"]["2"]["unlock_timestamp"].number(),
              reopened)
        << "the server opened the lake anew";

    // The pier's half hour is over as well; it opens again for nothing, for another half hour.
    const auto pierOpen = [] {
        const Ref<FishingLocationState> pier = FishingLocationState::Get(4);
        return pier && pier->isLocationAvailable();
    };
    EXPECT_FALSE(pierOpen());
    ASSERT_TRUE(client.runUntil([&] { return screen.find("fishing_open_4") && screen.isVisible("fishing_open_4"); }));
    EXPECT_EQ(screen.text("fishing_open_4"), localize("fishing_location_open_free"));
    screen.find("fishing_open_4")->ScrollIntoView();
    client.frames(3);
    screen.shoot("journey_fishing_pier_closed");
    const double gold = User::current()->favor();
    screen.tap("fishing_open_4");
    ASSERT_TRUE(client.runUntil(pierOpen));
    ASSERT_TRUE(client.runUntil([&] { return !screen.find("fishing_open_4"); })) << "the row shows the pier open";
    EXPECT_NE(screen.text("fishing_place_fl_festival_pier").find(localize("fishing_location_open_for", {{"time", ""}})),
              std::string::npos)
        << screen.text("fishing_place_fl_festival_pier");
    EXPECT_EQ(User::current()->favor(), gold) << "the pier is free";
    EXPECT_EQ(journey.sandbox.savedPlayer(user)["records"]["fishing_location_state"]["4"]["duration"], 1800);
    // And that half hour runs out by itself.
    journey.sandbox.advanceClock(1801);
    ASSERT_TRUE(client.runUntil([&] { return !pierOpen(); }));
}

/// The journal of the dig site that the new player's map summoned arrives with the later records and names the site
/// as the player's.
TEST(TreasureJourney, TheJournalNamesThePlayersDigSite) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    ASSERT_TRUE(client.runUntil([] { return !EmpireTreasureJournal::GetAll().empty(); }));
    const Ref<EmpireTreasureJournal> journal = EmpireTreasureJournal::GetAll().front();
    EXPECT_TRUE(journal->is_alive());
    EXPECT_TRUE(
        EmpireTreasureJournal::IsDigSiteSummoner(journal->province_id(), journal->chunk_id(), journal->tile_id()));
    EXPECT_EQ(EmpireTreasureJournal::GetActiveJournalsCount(true), 1) << "the sample map is bound to a building";
    ASSERT_EQ(EmpireTreasureMap::GetAllMaps().size(), 1u);
    EXPECT_EQ(EmpireTreasureMap::GetAllMaps().front()->item_count(), 1);

    // The site stands on the world map where the journal says, drawn as a dig site that nobody digs yet.
    journey.screen.tap("nav_scene");
    ASSERT_TRUE(client.runUntil(
        [] { return SceneManager::GetInstance().getActiveSceneName() == "Field" && WorldScene::GetInstance(); }));
    WorldScene::GetInstance()->moveMapToTile(journal->province_id(), journal->chunk_id(), journal->tile_id());
    const auto site = [&] {
        return WorldScene::GetInstance()->getWorldTileById(journal->province_id(), journal->chunk_id(),
                                                           journal->tile_id());
    };
    const auto drawnImage = [&] {
        const Ref<WorldMapTile> tile = site();
        const Ref<scenegraph::SpriteNode> art =
            tile ? tile->terrain_overlay_node.as<scenegraph::SpriteNode>() : Ref<scenegraph::SpriteNode>();
        return art && art->getSprite() ? art->getSprite()->getTextureName() : std::string();
    };
    ASSERT_TRUE(client.runUntil([&] {
        return site() && site()->delegate == &DiggingSiteDelegate::GetInstance() && drawnImage() == "wm_dig_site.png";
    })) << "the journal's tile shows "
        << drawnImage();
    EXPECT_EQ(site()->data.overlay(), WorldUtils::kObjectDigSiteV1);
    EXPECT_EQ(site()->data.user_id(), 0) << "no army digs there";
    client.advance(0.5);
    journey.screen.shoot("treasure_dig_site");
}

} // namespace
} // namespace veldrane
