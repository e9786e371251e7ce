#include "framework/data/User.h"
#include "framework/engine/Localizator.h"
#include "framework/scene/SceneManager.h"
#include "game/alliance/war/LocatePveAlliancePrivateTile.h"
#include "game/app/PlayerContext.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "game/world/commands/WorldMapPopupHelper.h"
#include "support/Journey.h"
#include "support/LogWatch.h"
#include "support/Meetings.h"
#include "support/WorldTaps.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

double owned(std::string_view uid) {
    return FavorItem::GetByUID(uid)->getCount();
}

/// The hunt's horn, used from the player's items by a member of an alliance, locates a wolf near the city for the
/// whole alliance: the member's map shows it as a creature that the public map does not carry, the member's hero
/// hunts it, each blow loads the tile again with the wolf's new strength, and once it has fallen the tile is bare.
TEST(AllianceHuntJourney, AHuntsHornLocatesAWolfThatTheAlliancesMapsShowAndItsHeroesHunt) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    const LogWatch logs;
    const auto press = [&](std::string_view id) {
        journey.screen.tap(id);
        journey.client.advance(0.5);
    };
    ASSERT_TRUE(joinAllianceByTag(journey.client, journey.screen, "IRW"));
    journey.sandbox.setRecords(User::current()->id(),
                               {{"EmpireInventory", {{"4247", {{"item_id", 4247}, {"item_count", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_locate_alliance_beast") == 1; }));
    // Back from the alliance's pages to the city.
    ASSERT_TRUE(journey.client.runUntil([&] {
        if (!journey.screen.isVisible("nav_items") || journey.screen.isOpen("alliance.rml") ||
            journey.screen.isOpen("joined_alliance_popup.rml")) {
            journey.screen.pressBack();
            journey.client.advance(0.5);
            return false;
        }
        return true;
    }));
    press("nav_items");
    press("my_items_tab");
    press("combat_tab");
    const std::string use = "use_btn_pi_locate_alliance_beast";
    // The list makes cells only for the rows in view, so a player scrolls up, then down, to the item.
    for (int drag = 0; drag < 20 && !journey.screen.find(use); ++drag) {
        journey.screen.drag("store_table", {0, drag < 5 ? 300.0f : -300.0f});
        journey.client.advance(0.5);
    }
    press(use);
    ASSERT_TRUE(journey.client.runUntil([] {
        return owned("pi_locate_alliance_beast") == 0 && !LocatePveAlliancePrivateTile::GetAll().empty();
    })) << "the horn found no wolf for the alliance";
    const Ref<LocatePveAlliancePrivateTile> hunt = LocatePveAlliancePrivateTile::GetAll().front();
    EXPECT_EQ(hunt->alliance_id(), PlayerContext::allianceId()) << "the alliance's, not the player's own";
    EXPECT_TRUE(hunt->isExpirable()) << "a hunt lasts a day";
    EXPECT_FALSE(hunt->isExpired());
    const TileLocation place{hunt->province_id(), hunt->chunk_id(), hunt->tile_id()};
    journey.screen.pressBack();
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("item_store2.rml"); }));

    press("nav_scene");
    ASSERT_TRUE(journey.client.runUntil(
        [] { return SceneManager::GetInstance().getActiveSceneName() == "Field" && WorldScene::GetInstance(); }));
    const Ref<WorldScene> world = WorldScene::GetInstance();
    world->moveMapToTile(place.province_id, place.chunk_id, place.tile_id);
    const auto tile = [&] { return world->getWorldTileById(place.province_id, place.chunk_id, place.tile_id); };
    const auto showsTheWolf = [&] {
        return tile() && tile()->data.integer("alliance_private_tile_id"_k) == hunt->id() &&
               WorldMapPopupHelper::GetActionType(*tile()) == WorldMapTileData::Type::Creature;
    };
    ASSERT_TRUE(journey.client.runUntil(showsTheWolf)) << "the wolf on the member's map";
    journey.client.advance(1);
    journey.screen.shoot("alliance_hunt_wolf");

    // The hero's blow, from the wolf's tile: the kingdom tells the alliance, and the member's map loads the tile
    // again, the wolf weaker; the bare tile that the province hears of the fight does not wipe it out.
    const auto huntWith = [&](std::string_view button) {
        tapTile(journey.client, *tile());
        journey.client.advance(1);
        ASSERT_NO_FATAL_FAILURE(tapRadialButton(journey.client, localize("radial_hero_attack")));
        ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("hero_pve_popup.rml"); }));
        journey.screen.tap(button);
        ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("hero_pve_popup.rml"); }));
    };
    const double full = tile()->data.number("health"_k);
    ASSERT_GT(full, 0);
    ASSERT_NO_FATAL_FAILURE(huntWith("btn_attack"));
    ASSERT_TRUE(journey.client.runUntil([&] { return showsTheWolf() && tile()->data.number("health"_k) < full; }))
        << "the wolf is struck";
    journey.client.advance(2);
    EXPECT_TRUE(showsTheWolf()) << "the wolf stays on the map after the fight's news";
    EXPECT_FALSE(LocatePveAlliancePrivateTile::GetAll().empty());
    journey.screen.shoot("alliance_hunt_wolf_struck");
    // The map kept the wolf over the bare tile that the fight's news brought, while the alliance's record of it lives.
    const std::string kept =
        "discarded! " + std::to_string(tile()->locationId) + " - 0 - " + std::to_string(hunt->id());
    EXPECT_GE(logs.count(kept), 1) << "the fight's news never came, or it wiped the wolf out";

    // The hero rests and strikes with all its strength until the wolf falls; then the hunt is over for the alliance
    // and the tile is bare land.
    for (int rest = 0; rest < 8 && !LocatePveAlliancePrivateTile::GetAll().empty(); ++rest) {
        journey.sandbox.advanceClock(3600);
        ASSERT_TRUE(journey.client.runUntil(showsTheWolf));
        ASSERT_NO_FATAL_FAILURE(huntWith("btn_attack_max"));
        (void)journey.client.runUntil([] { return LocatePveAlliancePrivateTile::GetAll().empty(); }, 5);
    }
    ASSERT_TRUE(journey.client.runUntil([] { return LocatePveAlliancePrivateTile::GetAll().empty(); }))
        << "the wolf never fell";
    ASSERT_TRUE(journey.client.runUntil([&] {
        return tile() && tile()->data.integer("alliance_private_tile_id"_k) == 0 &&
               WorldMapPopupHelper::GetActionType(*tile()) != WorldMapTileData::Type::Creature;
    })) << "once the wolf has fallen, the tile is bare land";
    journey.screen.shoot("alliance_hunt_over");
}

} // namespace
} // namespace veldrane
