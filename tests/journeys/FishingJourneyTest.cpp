#include "framework/data/User.h"
#include "game/buildings/screens/BuildingDocuments.h"
#include "game/city/City.h"
#include "game/cityscene/CityScene.h"
#include "game/modes/attractions/EmpireTreasureJournal.h"
#include "game/modes/attractions/FishingLevel.h"
#include "game/modes/attractions/TreasureMaps.h"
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
    EXPECT_FALSE(screen.isVisible("fishing_unlock_btn"));
    screen.shoot("journey_fishing_hut");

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
}

} // namespace
} // namespace veldrane
