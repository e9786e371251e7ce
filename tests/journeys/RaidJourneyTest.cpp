#include "framework/scene/SceneManager.h"
#include "framework/ui/documents/DocumentController.h"
#include "game/city/City.h"
#include "game/military/marches/Army.h"
#include "game/military/marches/FormationScreen.h"
#include "game/military/marches/WorldMapArmyGlobals.h"
#include "game/military/marches/formation/FormationDocument.h"
#include "game/military/marches/formation/FormationScene.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "game/world/controllers/WorldController.h"
#include "platform/app/ServerTime.h"
#include "support/Journey.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

TileLocation cityPlace() {
    const auto map = City::current()->map();
    return {map->province_id, map->chunk_id, map->tile_id};
}

bool onTheMap(Journey& journey, const TileLocation& place, int owner) {
    journey.client.activate();
    journey.screen.tap("nav_scene");
    return journey.client.runUntil([&] {
        const Ref<WorldScene> world = WorldScene::GetInstance();
        if (!world || SceneManager::GetInstance().getActiveSceneName() != "Field")
            return false;
        const Ref<WorldMapTile> tile = world->getWorldTileById(place.province_id, place.chunk_id, place.tile_id);
        return tile && tile->data.user_id() == owner;
    });
}

Ref<Army> onlyArmy() {
    const std::vector<Ref<Army>> armies = Army::GetAll();
    return armies.empty() ? nullptr : armies.front();
}

/// One player raids the other's city through the formation screen; both see the march, the battle's outcome and the
/// troops that it cost them, and the raiders come home.
TEST(RaidJourneyTest, OnePlayerRaidsTheOthersCityAndBothSeeWhatItCost) {
    Journey first;
    ASSERT_TRUE(first.reachGame());
    Journey second(first.sandbox);
    ASSERT_TRUE(second.reachGame());
    first.client.activate();
    const TileLocation firstCity = cityPlace();
    second.client.activate();
    const TileLocation secondCity = cityPlace();
    const double defendersBefore = City::current()->countForUnit(1);
    ASSERT_GT(defendersBefore, 0);
    ASSERT_TRUE(onTheMap(second, firstCity, 1));
    ASSERT_TRUE(onTheMap(first, secondCity, 2));

    // The first player forms the raid and sends it.
    first.client.activate();
    const double raidersBefore = City::current()->countForUnit(1);
    const WorldMapTileData target = WorldScene::GetInstance()->getController()->getTileData(
        WorldMapLocation::IdFromParts(secondCity.province_id, secondCity.chunk_id, secondCity.tile_id));
    FormationScreen::Open(target, WorldMapArmyGlobals::type::ATTACK);
    ASSERT_TRUE(first.client.runUntil([&] { return first.screen.isOpen(FormationScene::kDocument); }));
    const Ref<FormationDocument> formation =
        DocumentController::Of<FormationDocument>(first.screen.document(FormationScene::kDocument));
    ASSERT_TRUE(formation);
    formation->allocate(1, raidersBefore);
    const double sent = formation->allocated(1);
    ASSERT_GT(sent, 0);
    first.screen.tap("send_btn");
    // The hero stays at home: the player is asked, and sends anyway.
    ASSERT_TRUE(first.client.runUntil([&] { return first.screen.isOpen("no_hero_warning_popup.rml"); }));
    first.screen.tap("send_anyway_btn");
    ASSERT_TRUE(first.client.runUntil([] {
        const Ref<WorldScene> world = WorldScene::GetInstance();
        return SceneManager::GetInstance().getActiveSceneName() == "Field" && world &&
               !world->follow_army_key.empty() && onlyArmy();
    }));
    EXPECT_EQ(City::current()->countForUnit(1), raidersBefore - sent);

    // The defender sees it coming.
    second.client.activate();
    ASSERT_TRUE(second.client.runUntil([] { return !WorldScene::GetInstance()->getArmiesFromUser(1).empty(); }));

    // It arrives and fights.
    first.client.activate();
    first.sandbox.advanceClock(std::max(0.0, onlyArmy()->dest_time() - serverTime()) + 1);
    ASSERT_TRUE(first.client.runUntil([] { return onlyArmy() && onlyArmy()->isReturning(); }, 30));
    const std::string outcome = onlyArmy()->text("outcome"_k);
    EXPECT_TRUE(Army::IsBattleOutcome(outcome)) << outcome;

    second.client.activate();
    EXPECT_TRUE(second.client.runUntil([&] { return City::current()->countForUnit(1) < defendersBefore; }, 30));
    const bool won = outcome == "victory" || outcome == "total_victory";
    EXPECT_TRUE(second.client.runUntil(
        [&] {
            const Ref<WorldMapTile> home = WorldScene::GetInstance()->getWorldTileById(
                secondCity.province_id, secondCity.chunk_id, secondCity.tile_id);
            return home && home->data.integer("last_state"_k) == (won ? 3 : 2);
        },
        30));

    // The raiders that are left come home, and the march is gone.
    first.client.activate();
    first.sandbox.advanceClock(std::max(0.0, onlyArmy()->dest_time() - serverTime()) + 1);
    ASSERT_TRUE(first.client.runUntil([] { return !onlyArmy(); }, 30));
    const double home = City::current()->countForUnit(1);
    EXPECT_GT(home, raidersBefore - sent);
    EXPECT_LE(home, raidersBefore);
}

} // namespace
} // namespace veldrane
