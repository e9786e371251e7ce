#include "support/ItemUseJourney.h"

// Items that locate and move: lanterns, horns, trackers' maps, writs and summons, quest horns and speed-ups.

namespace veldrane {
namespace {

/// A scout's lantern, used from the player's items, locates a bandit hideout near the city that only this player's
/// map shows; the player raids it from its tile, and once it has fallen the tile is bare land again.
TEST_F(ItemUseJourney, AScoutsLanternLocatesAHideoutThatOnlyThePlayerSeesAndRaids) {
    journey.sandbox.setRecords(User::current()->id(),
                               {{"EmpireInventory", {{"4244", {{"item_id", 4244}, {"item_count", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_locate_pve") == 1; }));
    openMyItems("combat_tab");
    tapUse("pi_locate_pve");
    ASSERT_TRUE(
        journey.client.runUntil([] { return owned("pi_locate_pve") == 0 && !UserPrivateTile::GetAll().empty(); }));
    const Ref<UserPrivateTile> hideout = UserPrivateTile::GetAll().front();
    const TileLocation place{hideout->province_id(), hideout->chunk_id(), hideout->tile_id()};
    EXPECT_FALSE(hideout->isCompleted());
    journey.screen.pressBack();
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("item_store2.rml"); }));

    press("nav_scene");
    ASSERT_TRUE(journey.client.runUntil(
        [] { return SceneManager::GetInstance().getActiveSceneName() == "Field" && WorldScene::GetInstance(); }));
    const Ref<WorldScene> world = WorldScene::GetInstance();
    world->moveMapToTile(place.province_id, place.chunk_id, place.tile_id);
    Ref<WorldMapTile> tile;
    ASSERT_TRUE(journey.client.runUntil([&] {
        tile = world->getWorldTileById(place.province_id, place.chunk_id, place.tile_id);
        return tile && tile->data.integer("private_tile_id"_k) == hideout->id() &&
               WorldMapPopupHelper::GetActionType(*tile) == WorldMapTileData::Type::PveCity;
    })) << "the hideout on the finder's map";
    EXPECT_EQ(WorldMapTileData::GetPrivateTile(tile->data), hideout);
    ASSERT_TRUE(journey.client.runUntil([&] { return tile->delegate == &PrivateTilePveCityDelegate::GetInstance(); }))
        << "drawn as the finder's own objective";
    journey.client.advance(1);
    journey.screen.shoot("located_hideout");
    // A teleport asked for hides the player's objectives until the kingdom answers; refused, the hideout shows again
    // and the city stays.
    const std::optional<TileLocation> home = City::current()->map();
    const auto teleportsAsked = [&] {
        return std::ranges::count(journey.sandbox.requests(), "teleport_inventory/use_random_teleport");
    };
    journey.sandbox.fail({.match = "teleport_inventory/use_random_teleport", .status = 500, .count = 1});
    ItemUse::requestUse(4106, false, {});
    journey.client.advance(0.5);
    if (journey.screen.isVisible("ok"))
        press("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return teleportsAsked() == 1 && journey.client.isQuiet(); }));
    for (int i = 0; i < 3 && journey.screen.isVisible("ok"); ++i)
        press("ok");
    ASSERT_TRUE(journey.client.runUntil([&] {
        tile = world->getWorldTileById(place.province_id, place.chunk_id, place.tile_id);
        return tile && !tile->data.flag("ignore_private_tile_obj"_k) &&
               tile->delegate == &PrivateTilePveCityDelegate::GetInstance();
    })) << "the hideout shows again";
    EXPECT_EQ(City::current()->map(), home);
    // Its information names the hideout.
    tapTile(journey.client, *tile);
    journey.client.advance(1);
    ASSERT_NO_FATAL_FAILURE(tapRadialButton(journey.client, localize("radial_info")));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("hero_pve_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("creature_name"), "Bandit Hideout");
    journey.screen.shoot("located_hideout_info");
    journey.screen.pressBack();
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("hero_pve_popup.rml"); }));
    tapTile(journey.client, *tile);
    journey.client.advance(1);
    ASSERT_NO_FATAL_FAILURE(tapRadialButton(journey.client, localize("radial_attack")));
    journey.client.advance(0.5);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("march_v2.rml"); }));
    press("max_btn");
    press("send_btn");
    journey.client.advance(1);
    if (journey.screen.isOpen("no_hero_warning_popup.rml"))
        press("send_anyway_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return hideout->hasIncomingMarch(); })) << "the raiders are on their way";
    ASSERT_TRUE(journey.client.runUntil([&] {
        journey.sandbox.advanceClock(30);
        return hideout->isCompleted();
    })) << "the hideout falls";
    EXPECT_TRUE(journey.client.runUntil([&] { return !hideout->hasIncomingMarch(); })) << "the raiders turn home";
    ASSERT_TRUE(journey.client.runUntil([&] {
        tile = world->getWorldTileById(place.province_id, place.chunk_id, place.tile_id);
        return tile && !PrivateTilePveCityDelegate::GetInstance().getWorldMapCombatObjects(*tile).object;
    })) << "once its fall has played, the tile is bare land";
    journey.screen.shoot("fallen_hideout");
}

/// A hunter's horn locates a lone beast near the city that only this player sees, marked as a fight of its own; the
/// player's hero hunts it from its tile, it turns to face the blow, and once it has fallen the tile is bare land again.
TEST_F(ItemUseJourney, AHuntersHornLocatesALoneBeastThatOnlyThePlayersHeroHunts) {
    ASSERT_TRUE(joinAllianceByTag(journey.client, journey.screen, "IRW"));
    journey.sandbox.setRecords(User::current()->id(),
                               {{"EmpireInventory", {{"4245", {{"item_id", 4245}, {"item_count", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_locate_beast") == 1; }));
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
    openMyItems("combat_tab");
    tapUse("pi_locate_beast");
    ASSERT_TRUE(
        journey.client.runUntil([] { return owned("pi_locate_beast") == 0 && !UserPrivateTile::GetAll().empty(); }));
    const Ref<UserPrivateTile> beast = UserPrivateTile::GetAll().front();
    EXPECT_TRUE(beast->isRTCType()) << beast->type();
    const TileLocation place{beast->province_id(), beast->chunk_id(), beast->tile_id()};
    journey.screen.pressBack();
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("item_store2.rml"); }));

    press("nav_scene");
    ASSERT_TRUE(journey.client.runUntil(
        [] { return SceneManager::GetInstance().getActiveSceneName() == "Field" && WorldScene::GetInstance(); }));
    const Ref<WorldScene> world = WorldScene::GetInstance();
    world->moveMapToTile(place.province_id, place.chunk_id, place.tile_id);
    const auto tile = [&] { return world->getWorldTileById(place.province_id, place.chunk_id, place.tile_id); };
    ASSERT_TRUE(journey.client.runUntil([&] {
        return tile() && tile()->data.integer("private_tile_id"_k) == beast->id() &&
               tile()->delegate == &PrivateTileRtcDelegate::GetInstance() &&
               WorldMapPopupHelper::GetActionType(*tile()) == WorldMapTileData::Type::Creature;
    })) << "the beast on the finder's map, drawn as a creature of the finder's own";
    const auto marked = [&] {
        const auto icon = WorldTileDelegate::findChild(*tile(), "tile_top_icon").as<scenegraph::SpriteNode>();
        return icon && icon->getSprite() && icon->getSprite()->getTextureName().find("icon_rtc") != std::string::npos;
    };
    ASSERT_TRUE(journey.client.runUntil(marked)) << "marked as a fight of its own";
    journey.client.advance(1);
    journey.screen.shoot("located_beast");

    // The hero's attack, from the beast's tile: it turns to face the blow, and loses some of its health.
    const auto huntWith = [&](std::string_view button) {
        tapTile(journey.client, *tile());
        journey.client.advance(1);
        ASSERT_NO_FATAL_FAILURE(tapRadialButton(journey.client, localize("radial_hero_attack")));
        ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("hero_pve_popup.rml"); }));
        EXPECT_EQ(journey.screen.text("creature_name"), "Lone Wolf");
        journey.screen.tap(button);
        ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("hero_pve_popup.rml"); }));
    };
    const double full = beast->tile_data()["health"_k].number();
    ASSERT_NO_FATAL_FAILURE(huntWith("btn_attack"));
    ASSERT_TRUE(journey.client.runUntil([&] {
        return beast->tile_data()["health"_k].number() < full && tile() &&
               tile()->creature["mode"_k].integer() == WorldMapTile::kCreatureDefending;
    })) << "the beast is struck and defends";
    EXPECT_FALSE(beast->isCompleted());
    journey.screen.shoot("located_beast_struck");

    // All of the hero's energy fells it; its fight is over and the tile is bare land.
    ASSERT_NO_FATAL_FAILURE(huntWith("btn_attack_max"));
    ASSERT_TRUE(journey.client.runUntil([&] { return beast->isCompleted(); })) << "the beast falls";
    ASSERT_TRUE(journey.client.runUntil([&] {
        return tile() && !PrivateTileRtcDelegate::GetInstance().getWorldMapCombatObjects(*tile()).object;
    })) << "once it has fallen, the tile is bare land";
    journey.screen.shoot("fallen_beast");
}

/// A tracker's map locates a camp where soldiers are held captive, drawn as its prefab under the mark of a rescue.
/// The hero's blow makes the camp defend and then stand again; the blow that beats its guards sets the captives free
/// while the defence plays, the camp falls, and once its fall has played the tile is bare land and the freed soldiers
/// stand in the player's city.
TEST_F(ItemUseJourney, ATrackersMapLocatesCaptivesWhoJoinTheArmyOnceTheirCampFalls) {
    ASSERT_TRUE(joinAllianceByTag(journey.client, journey.screen, "IRW"));
    journey.sandbox.setRecords(User::current()->id(),
                               {{"EmpireInventory", {{"4246", {{"item_id", 4246}, {"item_count", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_locate_captives") == 1; }));
    ASSERT_TRUE(journey.client.runUntil([&] {
        if (!journey.screen.isVisible("nav_items") || journey.screen.isOpen("alliance.rml") ||
            journey.screen.isOpen("joined_alliance_popup.rml")) {
            journey.screen.pressBack();
            journey.client.advance(0.5);
            return false;
        }
        return true;
    }));
    openMyItems("combat_tab");
    tapUse("pi_locate_captives");
    ASSERT_TRUE(
        journey.client.runUntil([] { return owned("pi_locate_captives") == 0 && !UserPrivateTile::GetAll().empty(); }));
    const Ref<UserPrivateTile> camp = UserPrivateTile::GetAll().front();
    EXPECT_FALSE(camp->isRTCType());
    const TileLocation place{camp->province_id(), camp->chunk_id(), camp->tile_id()};
    journey.screen.pressBack();
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("item_store2.rml"); }));

    press("nav_scene");
    ASSERT_TRUE(journey.client.runUntil(
        [] { return SceneManager::GetInstance().getActiveSceneName() == "Field" && WorldScene::GetInstance(); }));
    const Ref<WorldScene> world = WorldScene::GetInstance();
    world->moveMapToTile(place.province_id, place.chunk_id, place.tile_id);
    const auto tile = [&] { return world->getWorldTileById(place.province_id, place.chunk_id, place.tile_id); };
    const auto drawn = [&] {
        const Ref<WorldMapTile> shown = tile();
        if (!shown || shown->delegate != &PrivateTilePveCityDelegate::GetInstance())
            return false;
        const auto icon = WorldTileDelegate::findChild(*shown, "tile_top_icon").as<scenegraph::SpriteNode>();
        return WorldTileDelegate::getTerrainOverlayObject(*shown, "pve_fortress.qdpf") && icon && icon->getSprite() &&
               icon->getSprite()->getTextureName().find("icon_rescue") != std::string::npos;
    };
    ASSERT_TRUE(journey.client.runUntil(drawn)) << "the camp as its prefab, marked as a rescue";
    EXPECT_EQ(WorldMapPopupHelper::GetActionType(*tile()), WorldMapTileData::Type::PveCity);
    journey.client.advance(1);
    journey.screen.shoot("located_captives");

    const auto mode = [&] { return tile()->pve_city["mode"_k].integer(); };
    const auto modeTimer = [&] { return WorldTileDelegate::hasTimer(*tile(), "pve_city.timer"); };
    const auto attackWith = [&](std::string_view button) {
        tapTile(journey.client, *tile());
        journey.client.advance(1);
        ASSERT_NO_FATAL_FAILURE(tapRadialButton(journey.client, localize("radial_info")));
        ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("hero_pve_popup.rml"); }));
        EXPECT_EQ(journey.screen.text("creature_name"), "Captive Camp");
        journey.screen.tap(button);
        ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("hero_pve_popup.rml"); }));
    };
    // Its guards still stand: it defends, and stands again.
    ASSERT_NO_FATAL_FAILURE(attackWith("btn_attack"));
    ASSERT_TRUE(journey.client.runUntil([&] {
        return mode() == WorldMapTile::kCreatureDefending && modeTimer() &&
               tile()->pve_city["next_mode"_k].integer() == WorldMapTile::kCreatureIdle;
    })) << "the camp defends, its guards standing";
    EXPECT_FALSE(camp->isCompleted());
    ASSERT_TRUE(journey.client.advanceUntil([&] { return mode() == WorldMapTile::kCreatureIdle && !modeTimer(); }, 12));
    EXPECT_TRUE(WorldTileDelegate::getTerrainOverlayObject(*tile(), "pve_fortress.qdpf"));

    // The blow that beats them frees the captives during the defence, and the camp falls.
    const auto swordsmen = [] {
        for (const Ref<SyncedCityUnit>& units : SyncedCityUnit::GetAll())
            if (units->unit_id() == 1)
                return units->unit_count();
        return 0.0;
    };
    const double before = swordsmen();
    ASSERT_NO_FATAL_FAILURE(attackWith("btn_attack_max"));
    ASSERT_TRUE(journey.client.runUntil([&] { return camp->isCompleted(); })) << "its guards beaten";
    ASSERT_TRUE(journey.client.runUntil([&] { return swordsmen() == before + 40; }))
        << "the 40 freed soldiers join the city's army";
    ASSERT_TRUE(journey.client.runUntil([&] {
        return tile() && mode() == WorldMapTile::kCreatureDefending && modeTimer() &&
               tile()->pve_city["next_mode"_k].integer() == WorldMapTile::kCreatureDying;
    })) << "its last defence, with none left to hold it";
    ASSERT_TRUE(journey.client.advanceUntil([&] { return mode() == WorldMapTile::kCreatureDying && modeTimer(); }, 12));
    ASSERT_TRUE(journey.client.advanceUntil(
        [&] { return tile() && !PrivateTilePveCityDelegate::GetInstance().getWorldMapCombatObjects(*tile()).object; },
        9))
        << "once its fall has played, the tile is bare land";
    EXPECT_FALSE(WorldTileDelegate::getTerrainOverlayObject(*tile(), "pve_fortress.qdpf"));
    journey.screen.shoot("freed_captives");
}

/// A writ moves the city and its home into another province of the realm chosen on its page; a summons sent from its
/// page to a player of another province gives that player a writ; and a writ spent on a player's number takes the city
/// to that player's home.
TEST_F(ItemUseJourney, AWritAndASummonsMoveHomesBetweenTheProvincesOfTheRealm) {
    const auto userId = User::current()->id();
    journey.sandbox.setRecords(userId, {{"EmpireInventory",
                                         {{"4242", {{"item_id", 4242}, {"item_count", 2}}},
                                          {"4243", {{"item_id", 4243}, {"item_count", 1}}}}}});
    ASSERT_TRUE(
        journey.client.runUntil([] { return owned("pi_province_join") == 2 && owned("pi_province_invite") == 1; }));
    const auto home = [] { return Empire::current()->home_province_id(); };
    ASSERT_EQ(home(), 1);
    openMyItems("combat_tab");
    tapUse("pi_province_join");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("join_2"); })) << "the realm's provinces";
    EXPECT_FALSE(journey.screen.find("join_1")) << "home is not offered";
    EXPECT_FALSE(journey.screen.find("join_8")) << "nor an arena";
    journey.screen.shoot("realm_join_page");
    press("join_2");
    ASSERT_TRUE(journey.client.runUntil([&] { return home() == 2 && owned("pi_province_join") == 1; }));
    EXPECT_EQ(City::current()->province_id(), 2);
    EXPECT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("invite_realm.rml"); }));

    // A bot of the province left behind, to summon.
    std::int64_t neighbour = 0;
    for (std::int64_t bot = sandbox::GameServer::kFirstBotId; !neighbour && bot < sandbox::GameServer::kFirstBotId + 30;
         ++bot)
        if (journey.sandbox.savedPlayer(bot)["records"]["city"]["1"]["map"]["province_id"].integer() == 1)
            neighbour = bot;
    ASSERT_NE(neighbour, 0);
    journey.screen.shoot("realm_joined");
    // The bag comes back on the tab that the writ was used from.
    EXPECT_TRUE(journey.screen.hasClass("my_items_tab", "selected"));
    EXPECT_TRUE(journey.screen.hasClass("combat_tab", "selected"));
    EXPECT_FALSE(journey.screen.hasClass("shop_tab", "selected"));

    // At home in Duskmoor, no teleport takes the city into Ashvale, which admits no legendary one: the placement
    // menu opens, and the kingdom refuses the move and keeps the item. The day's kingdom event, from one to seven
    // o'clock, would open a crossing between the two kingdoms, so the journey waits past its run.
    const double kingdomHour = std::fmod(journey.sandbox.holdClock(), 86400) / 3600;
    if (kingdomHour >= 1 && kingdomHour < 7)
        journey.sandbox.advanceClock((7 - kingdomHour) * 3600 + 60);
    journey.sandbox.holdClock(false);
    ASSERT_TRUE(journey.client.runUntil([] { return !GameEvents::canTeleport(2, 1); }));
    journey.screen.pressBack();
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("item_store2.rml"); }));
    press("nav_scene");
    ASSERT_TRUE(journey.client.runUntil(
        [] { return SceneManager::GetInstance().getActiveSceneName() == "Field" && WorldScene::GetInstance(); }));
    WorldScene::GetInstance()->moveMapToTile(1, 5, 136);
    // A tile of the chunk in view, away from the province's edge.
    std::vector<Ref<WorldMapTile>> ashvale;
    ASSERT_TRUE(journey.client.runUntil([&] {
        ashvale.clear();
        for (const Ref<WorldMapTile>& tile : freeTilesOf(1))
            if (tile->data.location().chunk_id == 5)
                ashvale.push_back(tile);
        return !ashvale.empty();
    }));
    // A young empire's beginner's teleport would take it there: without one, nothing does.
    journey.sandbox.setRecords(User::current()->id(),
                               {{"EmpireInventory", {{"3403", {{"item_id", 3403}, {"item_count", 0}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_new_epic_teleport") == 0; }));
    const double teleports = owned("pi_advanced_teleport");
    ASSERT_GE(teleports, 1);
    EXPECT_EQ(Province::GetTeleportChoice(2, Fields(Value{{"province_id", 1},
                                                          {"chunk_id", ashvale.front()->data.location().chunk_id},
                                                          {"id", ashvale.front()->data.location().tile_id}}))
                  .choice,
              Province::kNoTeleportChoice);
    EXPECT_FALSE(teleportFromTheMap(ashvale.front()));
    EXPECT_EQ(journey.screen.text("description"), "Your city cannot move there.");
    journey.screen.shoot("teleport_refused_into_ashvale");
    press("ok");
    EXPECT_EQ(City::current()->province_id(), 2);
    EXPECT_EQ(owned("pi_advanced_teleport"), teleports);
    openMyItems("combat_tab");

    tapUse("pi_province_invite");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("player_field"); }));
    EXPECT_EQ(journey.screen.text("realm_intro"), "Name the player you want to call to Duskmoor.");
    journey.screen.type("player_field", "987654");
    press("player_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); })) << "no such player";
    EXPECT_EQ(journey.screen.text("description"), "There is no other player with that number.");
    press("ok");
    EXPECT_EQ(owned("pi_province_invite"), 1);
    journey.screen.pressBack();
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("invite_realm.rml"); }));
    tapUse("pi_province_invite");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("player_field"); }));
    journey.screen.type("player_field", std::to_string(neighbour));
    journey.screen.shoot("realm_invite_page");
    press("player_btn");
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_province_invite") == 0; }));
    EXPECT_TRUE(journey.client.runUntil([&] {
        return journey.sandbox.savedPlayer(neighbour)["records"]["EmpireInventory"]["4242"]["item_count"].number() == 1;
    }));
    EXPECT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("invite_realm.rml"); }));

    // The last writ, spent on the neighbour's number, takes the city back to the province they share.
    EXPECT_TRUE(journey.screen.hasClass("combat_tab", "selected"));
    tapUse("pi_province_join");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("player_field"); }));
    journey.screen.type("player_field", std::to_string(neighbour));
    press("player_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return home() == 1 && owned("pi_province_join") == 0; }));
    EXPECT_EQ(City::current()->province_id(), 1);
}

/// Horns that bring new VIP quests, a portrait that unlocks a look for the hero and a seal that lifts a rival's lock on
/// the hero's name, each used from the player's own items.
TEST_F(ItemUseJourney, QuestHornsAPortraitAndASealWorkFromTheItemPage) {
    const auto userId = User::current()->id();
    journey.sandbox.setRecords(userId, {{"EmpireInventory",
                                         {{"4134", {{"item_id", 4134}, {"item_count", 1}}},
                                          {"4135", {{"item_id", 4135}, {"item_count", 2}}},
                                          {"4123", {{"item_id", 4123}, {"item_count", 1}}},
                                          {"4124", {{"item_id", 4124}, {"item_count", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_refresh_vip") == 2 && owned("pi_unlock_hero_rename"); }));
    openMyItems("misc_tab");

    // Without an active VIP the horn is kept, and the player hears what VIP quests need: the popup's button leads to
    // the VIP page, and its cancel leaves the items as they were.
    ASSERT_FALSE(SyncedUserVip::isActive());
    tapUse("pi_refresh_vip");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("quest_vip_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("description"), localize("quest_vip_popup_description"));
    journey.client.frames(3);
    journey.screen.shoot("quest_vip_popup");
    press("cancel");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("quest_vip_popup.rml"); }));
    tapUse("pi_refresh_vip");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("ok"); }));
    press("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen(SyncedUserVip::kPage); }));
    EXPECT_FALSE(journey.screen.isOpen("quest_vip_popup.rml"));
    for (int back = 0; back < 4 && journey.screen.isOpen(SyncedUserVip::kPage); ++back) {
        journey.screen.pressBack();
        journey.client.advance(0.5);
    }
    ASSERT_FALSE(journey.screen.isOpen(SyncedUserVip::kPage));
    EXPECT_EQ(owned("pi_refresh_vip"), 2);
    EXPECT_FALSE(std::ranges::count(journey.sandbox.requests(), "inventory/use_quest_refresh_item"));

    // With one, it brings a full set of VIP quests in place of none.
    journey.sandbox.setRecords(userId,
                               {{"UserVip", {{"1", {{"vip_level", 1}, {"vip_subscription_expires", 4294967295.0}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return SyncedUserVip::isActive(); }));
    ASSERT_TRUE(VipQuest::GetAll().empty());
    ASSERT_TRUE(useFromPage("pi_refresh_vip"));
    EXPECT_TRUE(journey.client.runUntil(
        [] { return static_cast<int>(VipQuest::GetAll().size()) == QuestLimits::GetInstance().g_kVipQuestLimit; }));
    EXPECT_GT(QuestLimits::GetInstance().g_kVipQuestLimit, 0);

    // The portrait unlocks a look that the mirror then offers beside those given to all.
    ASSERT_TRUE(useFromPage("pi_hero_portrait_orin"));
    EXPECT_EQ(journey.sandbox.savedPlayer(userId)["notes"]["unlocked_objects"]["hero_image"]["4"], 1);
    tapUse("pi_hero_select");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("portrait_4"); })) << "Orin's look";
    press("portrait_4");
    EXPECT_TRUE(journey.screen.hasClass("portrait_4", "selected"));
    journey.screen.shoot("hero_selection_unlocked_look");
    press("choose_btn");
    EXPECT_TRUE(journey.client.runUntil([] { return Hero::current()->getPortraitId() == 4; }));
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("hero_selection.rml"); }));

    // The mason's charter gives the city the name typed on the rename page, which tells the city's name of now.
    journey.sandbox.setRecords(userId, {{"EmpireInventory", {{"4154", {{"item_id", 4154}, {"item_count", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_rename_city") == 1; }));
    const std::string cityName = City::current()->name();
    tapUse("pi_rename_city");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("name_field"); })) << "the rename page";
    EXPECT_NE(journey.screen.text("rename_current").find(cityName), std::string::npos);
    journey.screen.type("name_field", "Stonebridge");
    journey.screen.shoot("rename_city_page");
    // A rename that the server fails keeps the charter and the name, and the page stays for another try.
    journey.sandbox.fail({.match = "inventory/use_rename_item", .count = 1});
    press("rename_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }));
    Popup::Close("error_popup.rml");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("error_popup.rml"); }));
    EXPECT_EQ(owned("pi_rename_city"), 1);
    EXPECT_EQ(City::current()->name(), cityName);
    ASSERT_TRUE(journey.screen.isVisible("name_field"));
    EXPECT_FALSE(journey.screen.hasClass("rename_btn", "disabled")) << "the button takes the next tap";
    press("rename_btn");
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_rename_city") == 0; }));
    EXPECT_TRUE(journey.client.runUntil([] { return City::current()->name() == "Stonebridge"; }));
    EXPECT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("changing_name.rml"); }));

    // A rival's lock on the hero's name is lifted by the seal; without a lock the seal is kept.
    const std::string lock = std::to_string(City::current()->id()) + ".11";
    journey.sandbox.setRecords(
        userId,
        {{"citybuff",
          {{lock,
            {{"buff_id", 11}, {"status", 1}, {"start_time", serverTime()}, {"end_time", serverTime() + 3600}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return Buff::GetBuffRemainingTime("buff_lock_hero_name") > 0; }));
    ASSERT_TRUE(useFromPage("pi_unlock_hero_rename"));
    EXPECT_TRUE(journey.client.runUntil([] { return Buff::GetBuffRemainingTime("buff_lock_hero_name") <= 0; }));
    EXPECT_FALSE(journey.sandbox.savedPlayer(userId)["records"]["citybuff"][Key(lock)].isPresent());
}

/// A member's speed-up page asks the alliance for help on the stronghold's upgrade, and the alliance's horn brings its
/// quests, where a player outside an alliance is only told to find one.
TEST_F(ItemUseJourney, AnAllianceIsAskedForHelpFromTheSpeedUpsAndItsHornBringsItsQuests) {
    ASSERT_TRUE(foundAlliance(journey.client, journey.screen, "Ash Wardens", "ASH"));
    for (int back = 0; back < 4 && journey.screen.isOpen("alliance.rml"); ++back) {
        journey.screen.pressBack();
        journey.client.advance(0.5);
    }
    ASSERT_FALSE(journey.screen.isOpen("alliance.rml"));

    const auto stronghold = [] { return City::current()->getBuildingAtSlot(1); };
    const BuildingContext upgrade = BuildingUtils::GetCityBuildingContext(
        {.uid = stronghold()->uid(), .slot_id = 1, .building = stronghold()}, BuildingUtils::kUpgrade);
    BuildingUtils::Upgrade(upgrade, {}, BuildingUtils::GetDefaultUpgradeCallbacks(upgrade));
    ASSERT_TRUE(journey.client.runUntil([&] { return stronghold()->isInProgress() && !stronghold()->_expected(); }));
    const double ends = journey.sandbox.advanceClock(0) + 3600;
    journey.sandbox.setRecords(User::current()->id(), {{"building", {{SyncedData::MakeKey(1, 1), {{"ends", ends}}}}}});
    ASSERT_TRUE(journey.client.runUntil([&] { return stronghold()->ends() == ends; }));
    journey.client.advance(1.5);
    Popup::CloseAll();
    CityScene::GetInstance()->clickTarget(1);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("speedup_btn"); }));
    press("speedup_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("use_btn_help"); }));
    Toasts::clearToastTable();
    press("use_btn_help");
    const auto asked = [&] { return std::ranges::count(journey.sandbox.requests(), "alliance/help_request"); };
    ASSERT_TRUE(journey.client.runUntil([&] { return asked() == 1; }));
    EXPECT_TRUE(journey.client.runUntil([] {
        return std::ranges::any_of(Toasts::getToasts(), [](const Toast& toast) {
            return toast.unlocalized_title == "favor_popup_help_request_title";
        });
    })) << "the toast that tells the help is asked";
    EXPECT_FALSE(journey.screen.isOpen("alliance_timerhelp_popup.rml"));
    journey.client.advance(0.5);
    journey.screen.shoot("speedup_alliance_help_asked");
    // Asked once, the help is no longer offered for the same work, and the speed-ups stay.
    EXPECT_TRUE(journey.client.runUntil([&] { return !journey.screen.find("use_btn_help"); }));
    EXPECT_TRUE(journey.screen.isVisible("use_btn_pi_speedup_1m"));
    journey.client.advance(1);
    EXPECT_EQ(asked(), 1);
    Popup::CloseAll();
    for (int back = 0; back < 4 && journey.screen.isOpen("favor_tableview_popup.rml"); ++back) {
        journey.screen.pressBack();
        journey.client.advance(0.5);
    }

    // The upgrade ends, and the stronghold's next job may ask for help of its own, from its speed-up page again.
    const double now = journey.sandbox.advanceClock(0);
    journey.sandbox.setRecords(User::current()->id(),
                               {{"building", {{SyncedData::MakeKey(1, 1), {{"ends", now + 1}}}}}});
    journey.sandbox.advanceClock(2);
    ASSERT_TRUE(journey.client.runUntil([&] { return !stronghold()->isInProgress(); }));
    journey.client.advance(1);
    const double next = journey.sandbox.advanceClock(0);
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"building",
          {{SyncedData::MakeKey(1, 1), {{"action", "upgrade"}, {"starts", next}, {"ends", next + 3600}}}}}});
    ASSERT_TRUE(journey.client.runUntil([&] { return stronghold()->isInProgress(); }));
    journey.client.advance(1.5);
    Popup::CloseAll();
    CityScene::GetInstance()->clickTarget(1);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("speedup_btn"); }));
    press("speedup_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("use_btn_help"); }))
        << "the next job of the same slot is offered help";
    press("use_btn_help");
    ASSERT_TRUE(journey.client.runUntil([&] { return asked() == 2; }));
    EXPECT_TRUE(journey.client.runUntil([&] { return !journey.screen.find("use_btn_help"); }));
    journey.client.advance(1);
    EXPECT_FALSE(journey.screen.find("use_btn_help")) << "a refused help would offer itself again";
    const std::string helpId = std::to_string(User::current()->id()) + "_1_1";
    const Value saved = journey.sandbox.savedPlayer(User::current()->id());
    const Value job = saved["records"]["building"][Key(SyncedData::MakeKey(1, 1))]["job_id"];
    EXPECT_TRUE(job.truthy());
    EXPECT_EQ(saved["notes"]["help_asked"][Key(helpId)], job) << "the kingdom took the help for the new job";
    Popup::CloseAll();
    for (int back = 0; back < 4 && journey.screen.isOpen("favor_tableview_popup.rml"); ++back) {
        journey.screen.pressBack();
        journey.client.advance(0.5);
    }

    journey.sandbox.setRecords(User::current()->id(),
                               {{"EmpireInventory", {{"4136", {{"item_id", 4136}, {"item_count", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_refresh_alliance") == 1; }));
    ASSERT_TRUE(AllianceQuest::GetAll().empty());
    openMyItems("misc_tab");
    ASSERT_TRUE(useFromPage("pi_refresh_alliance"));
    EXPECT_TRUE(journey.client.runUntil([] {
        return static_cast<int>(AllianceQuest::GetAll().size()) == QuestLimits::GetInstance().g_kAllianceQuestLimit;
    }));

    // One of them, started from the alliance's tab of the quest page, runs its time out: its end is told in a toast.
    Popup::CloseAll();
    closeAllNavDocuments();
    press("nav_quests");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("daily_tab"); }));
    press("daily_tab");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("alliance_tab"); }));
    press("alliance_tab");
    const auto startButton = [&] {
        for (const Ref<rml::Element>& target : journey.screen.visibleTapTargets())
            if (target->GetId().starts_with("start_button_") && !target->IsClassSet("disabled"))
                return target;
        return Ref<rml::Element>();
    };
    ASSERT_TRUE(journey.client.runUntil([&] { return bool(startButton()); })) << "an alliance quest to start";
    const std::string quest = startButton()->GetId().substr(std::string_view("start_button_").size());
    Toasts::clearToastTable();
    journey.screen.tap(startButton());
    ASSERT_TRUE(journey.client.runUntil([&] { return AllianceQuest::Get(quest)->status() == 1; }));
    journey.sandbox.advanceClockPast(AllianceQuest::Get(quest)->ends().value_or(serverTime()), 2);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("claim_button_" + quest); }));
    EXPECT_TRUE(journey.client.runUntil([] {
        return std::ranges::any_of(Toasts::getToasts(), [](const Toast& toast) {
            return toast.unlocalized_title == "toast_alliance_quest_complete";
        });
    })) << "the alliance quest's end is told";
    journey.screen.shoot("alliance_quest_complete");
}

/// The wall's own speed-ups: building traps and mending them each take the speed-up of their kind, offered from the
/// work's row of the timer bar beside the general ones, and never the troops' own.
TEST_F(ItemUseJourney, TheWallsTrapsTakeSpeedUpsOfTheirOwnFromTheTimerBar) {
    static constexpr int kWall = Unit::LocationId::WALL;
    const auto userId = User::current()->id();
    journey.sandbox.setRecords(
        userId, {{"EmpireInventory",
                  {{"116", {{"item_id", 116}, {"item_count", 1}}}, {"117", {{"item_id", 117}, {"item_count", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil(
        [] { return owned("pi_trap_speedup_10m") == 1 && owned("pi_trap_mend_speedup_10m") == 1; }));
    // The label of the row of the bar's one running work, the one row that may be called off.
    const auto barRow = [&]() -> Ref<rml::Element> {
        std::vector<Ref<rml::Element>> shown;
        for (const Ref<rml::Element>& row : journey.screen.visibleWithClass("timer"))
            if (const Ref<rml::Element> cancel = row->GetElementById("timer_cancel"); cancel && cancel->IsVisible())
                shown.push_back(row->GetElementById("timer_label"));
        return shown.size() == 1 ? shown.front() : nullptr;
    };
    const auto speedUpFromBar = [&](std::string_view uid, std::string_view notOffered) {
        Popup::CloseAll();
        closeAllNavDocuments();
        ASSERT_TRUE(journey.client.runUntil([&] { return bool(barRow()); })) << journey.screen.text("timers");
        journey.screen.tap(barRow());
        const std::string use = "use_btn_" + std::string(uid);
        ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible(use); }))
            << strings::join(journey.screen.documents(), ", ");
        EXPECT_FALSE(journey.screen.find("use_btn_" + std::string(notOffered)));
        journey.screen.shoot(std::string(uid) + "_offered");
        journey.screen.tap(use);
        ASSERT_TRUE(journey.client.runUntil([&] { return owned(uid) == 0; }));
    };

    // Two spike pits being built at the wall.
    const double now = journey.sandbox.advanceClock(0);
    const std::string order = "1." + std::to_string(kWall) + ".2";
    journey.sandbox.setRecords(
        userId, {{"training",
                  {{order, {{"city_id", 1}, {"unit_id", 7}, {"count", 2}, {"starts", now}, {"ends", now + 3600}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return bool(City::current()->getTrainInProgressAtLocation(kWall)); }));
    ASSERT_NO_FATAL_FAILURE(speedUpFromBar("pi_trap_speedup_10m", "pi_train_speedup_10m"));
    EXPECT_TRUE(journey.client.runUntil([&] {
        return journey.sandbox.savedPlayer(userId)["records"]["training"][Key(order)]["ends"].number() <= now + 3000;
    }));
    EXPECT_TRUE(journey.client.runUntil([&] {
        const Ref<SyncedTraining> building = City::current()->getTrainInProgressAtLocation(kWall);
        return building && building->ends() <= now + 3000;
    }));

    // Once they stand, three of the city's damaged pits are mended there.
    journey.sandbox.advanceClock(3000);
    ASSERT_TRUE(journey.client.runUntil([] { return !City::current()->getTrainInProgressAtLocation(kWall); }));
    const double later = journey.sandbox.advanceClock(0);
    journey.sandbox.setRecords(
        userId,
        {{"healing",
          {{"1", {{"city_id", 1}, {"location", kWall}, {"count", 3}, {"starts", later}, {"ends", later + 3600}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return bool(City::current()->getHealInProgress(kWall)); }));
    ASSERT_NO_FATAL_FAILURE(speedUpFromBar("pi_trap_mend_speedup_10m", "pi_heal_speedup_10m"));
    EXPECT_TRUE(journey.client.runUntil([&] {
        const Ref<SyncedHealing> mending = City::current()->getHealInProgress(kWall);
        return mending && mending->ends() <= later + 3000;
    }));
}

/// A note that names the player's items opens them, from whatever the player looked at when it came.
TEST_F(ItemUseJourney, ANoteAboutItemsOpensThePlayersOwnItems) {
    ASSERT_TRUE(journey.client.runUntil(Net::isConnected));
    ASSERT_FALSE(journey.screen.isOpen("item_store2.rml"));
    ZRNotificationCenter& center = ZRNotificationCenter::GetInstance();
    center.post(platform::notifications::kApplicationBackground);
    center.post(platform::notifications::kApplicationForeground);
    platform::PushService::GetInstance().deliverNotification({{"qd",
                                                               {{"uid", "pushnote_items_waiting"},
                                                                {"delivered", 1700000001},
                                                                {"data", R"({"uid":"InventoryGotoDestination"})"}}}});
    center.post(platform::notifications::kApplicationActive);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("item_store2.rml"); }));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.hasClass("my_items_tab", "selected"); }));
    EXPECT_FALSE(journey.screen.hasClass("shop_tab", "selected"));
    journey.client.frames(3);
    journey.screen.shoot("note_opens_my_items");
}

} // namespace
} // namespace veldrane
