#include "support/PlayJourney.h"

// The play of a new player by taps alone: bookmarks, teleports and the silo's missiles.

namespace veldrane {
namespace {

/// An empty place is bookmarked, found again in the bookmarks and made the city's new home with a teleport; a raid on
/// a bot's city goes out from its tile's menu.
TEST_F(PlayJourney, ThePlayerBookmarksAPlaceTeleportsThereAndRaidsABot) {
    enterWorld();
    const Ref<WorldMapTile> place = nearestTile(isOpenLand);
    ASSERT_TRUE(place);
    const TileLocation target = place->data.location();
    tapOnMap(place);
    ASSERT_TRUE(reaches("v_world_tile_popup.rml"));
    screen.shoot("play_tile");
    press("bookmark_btn");
    ASSERT_TRUE(reaches("world_bookmark_popup.rml"));
    screen.shoot("play_bookmark");
    press("save");
    ASSERT_TRUE(client.runUntil([&] { return asked("bookmark/create_bookmark") == 1 && client.isQuiet(); }));
    EXPECT_TRUE(std::ranges::any_of(Toasts::getToasts(), [](const Toast& toast) {
        return toast.unlocalized_title == "toasts_bookmark_created_title";
    })) << "the saved bookmark is told";
    EXPECT_FALSE(screen.hasClass("nav_mail", "selected")) << "the map is no mail page";
    screen.shoot("play_bookmark_saved");
    const auto bookmarkAgain = [&](const Ref<WorldMapTile>& tile) {
        for (int i = 0; i < 4 && screen.isOpen("world_bookmark_popup.rml"); ++i)
            screen.pressBack();
        tapOnMap(tile);
        ASSERT_TRUE(reaches("v_world_tile_popup.rml"));
        press("bookmark_btn");
        ASSERT_TRUE(reaches("world_bookmark_popup.rml"));
        press("save");
    };
    // The same place again is told to be bookmarked already, and nothing goes to the kingdom.
    ASSERT_NO_FATAL_FAILURE(bookmarkAgain(place));
    ASSERT_TRUE(reaches("ok_popup.rml"));
    EXPECT_EQ(screen.text("title"), localize("bookmark_already_bookmarked_title"));
    press("ok");
    EXPECT_EQ(asked("bookmark/create_bookmark"), 1);
    // With no room left, the save offers the item that makes room; used, it lets the next save through.
    journey.sandbox.setRecords(User::current()->id(), {{"empire", {{"1", {{"bookmark_limit", 1}}}}}});
    ASSERT_TRUE(client.runUntil([] { return Bookmark::capacity() == 1; }));
    const Ref<WorldMapTile> other =
        nearestTile([&](const WorldMapTileData& tile) { return isOpenLand(tile) && !(tile.location() == target); });
    ASSERT_TRUE(other);
    ASSERT_NO_FATAL_FAILURE(bookmarkAgain(other));
    ASSERT_TRUE(reaches("v_single_item_popup.rml"));
    EXPECT_EQ(screen.text("title"), localize("bookmarks_not_enough_slots_title"));
    EXPECT_EQ(screen.text("name"), localize("pi_bookmark_5_name")) << "the item that makes room";
    screen.shoot("play_bookmarks_full");
    tapWhenShown("accept");
    ASSERT_TRUE(client.runUntil([] { return Bookmark::capacity() == 6; }));
    for (int i = 0; i < 4 && screen.isOpen("v_single_item_popup.rml"); ++i)
        screen.pressBack();
    ASSERT_NO_FATAL_FAILURE(bookmarkAgain(other));
    ASSERT_TRUE(client.runUntil([&] { return asked("bookmark/create_bookmark") == 2 && client.isQuiet(); }));
    for (int i = 0; i < 4 && screen.isOpen("world_bookmark_popup.rml"); ++i)
        screen.pressBack();
    press("bookmarks_btn");
    ASSERT_TRUE(reaches("worldmap_bookmark.rml"));
    screen.shoot("play_bookmarks");
    EXPECT_FALSE(screen.childTexts("bookmarks").empty());
    // Its row takes the map back to the place, from wherever the map was.
    WorldScene::GetInstance()->moveMapToCity();
    client.advance(1);
    screen.tap(screen.find("bookmarks")->GetChild(0));
    ASSERT_TRUE(client.runUntil([&] {
        const Ref<WorldMapTile> centre = WorldScene::GetInstance()->getCenterTile();
        return centre && centre->data.location() == target;
    }));
    client.advance(1);
    EXPECT_FALSE(screen.isOpen("worldmap_bookmark.rml")) << "the map shows the place";
    screen.shoot("play_bookmark_goto");
    // A place bookmarked after the list was first shown stands in the list the next time.
    const Ref<WorldMapTile> third = nearestTile([&](const WorldMapTileData& tile) {
        return isOpenLand(tile) && !(tile.location() == target) && !(tile.location() == other->data.location());
    });
    ASSERT_TRUE(third);
    ASSERT_NO_FATAL_FAILURE(bookmarkAgain(third));
    ASSERT_TRUE(client.runUntil([&] { return asked("bookmark/create_bookmark") == 3 && client.isQuiet(); }));
    for (int i = 0; i < 4 && screen.isOpen("world_bookmark_popup.rml"); ++i)
        screen.pressBack();
    press("bookmarks_btn");
    ASSERT_TRUE(reaches("worldmap_bookmark.rml"));
    EXPECT_TRUE(client.runUntil([&] { return screen.childTexts("bookmarks").size() == 3; }))
        << testing::PrintToString(screen.childTexts("bookmarks"));
    leave("worldmap_bookmark.rml");

    // The player holds an advanced teleport: the placement menu offers it, and its confirm moves the city.
    tapOnMap(place);
    ASSERT_TRUE(reaches("v_world_tile_popup.rml"));
    press("teleport_btn");
    ASSERT_TRUE(client.runUntil([] {
        const Ref<TeleportMenuRenderer> menu = WorldRadialMenu::current().as<TeleportMenuRenderer>();
        return menu && menu->data() && WorldScene::GetInstance()->menuLayer()->findNamedSubNode(kConfirm);
    }));
    client.advance(0.5);
    screen.shoot("play_teleport_menu");
    const double teleports = owned("pi_advanced_teleport");
    tapNode(*WorldScene::GetInstance()->menuLayer()->findNamedSubNode(kConfirm));
    ASSERT_TRUE(client.runUntil([&] { return City::current()->map() == target; }));
    EXPECT_EQ(owned("pi_advanced_teleport"), teleports - 1);
    client.advance(1);
    screen.shoot("play_teleported");

    // With no teleport of any kind left and too little gold to buy one, the placement menu shows the price it cannot
    // pay, and its confirm leads to the gold store; nothing is asked of the kingdom.
    {
        const int user = User::current()->id();
        const double gold = User::current()->favor();
        const double advanced = owned("pi_advanced_teleport");
        const double major = owned("pi_major_teleport_targetted");
        const double epic = owned("pi_new_epic_teleport");
        journey.sandbox.setRecords(user, {{"EmpireInventory",
                                           {{"3401", {{"item_id", 3401}, {"item_count", 0}}},
                                            {"3402", {{"item_id", 3402}, {"item_count", 0}}},
                                            {"3403", {{"item_id", 3403}, {"item_count", 0}}}}},
                                          {"user", {{std::to_string(user), {{"favor", 10}}}}}});
        ASSERT_TRUE(client.runUntil([] {
            return owned("pi_advanced_teleport") == 0 && owned("pi_major_teleport_targetted") == 0 &&
                   owned("pi_new_epic_teleport") == 0 && User::current()->favor() == 10;
        }));
        const Ref<WorldMapTile> elsewhere = nearestTile(isOpenLand);
        ASSERT_TRUE(elsewhere);
        tapOnMap(elsewhere);
        ASSERT_TRUE(reaches("v_world_tile_popup.rml"));
        press("teleport_btn");
        ASSERT_TRUE(client.runUntil([] {
            const Ref<TeleportMenuRenderer> menu = WorldRadialMenu::current().as<TeleportMenuRenderer>();
            return menu && WorldScene::GetInstance()->menuLayer()->findNamedSubNode(kConfirm);
        }));
        client.advance(0.5);
        screen.shoot("play_teleport_cannot_pay");
        EXPECT_FALSE(WorldRadialMenu::current().as<TeleportMenuRenderer>()->data()) << "nothing to use or buy";
        const auto moves = asked("inventory/use_target_teleport");
        tapNode(*WorldScene::GetInstance()->menuLayer()->findNamedSubNode(kConfirm));
        ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("gold_store_page.rml"); }));
        screen.shoot("play_teleport_gold_store");
        EXPECT_EQ(asked("inventory/use_target_teleport"), moves);
        EXPECT_EQ(City::current()->map(), target) << "the city stays";
        screen.pressBack();
        ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("gold_store_page.rml"); }));
        journey.sandbox.setRecords(user, {{"EmpireInventory",
                                           {{"3401", {{"item_id", 3401}, {"item_count", advanced}}},
                                            {"3402", {{"item_id", 3402}, {"item_count", major}}},
                                            {"3403", {{"item_id", 3403}, {"item_count", epic}}}}},
                                          {"user", {{std::to_string(user), {{"favor", gold}}}}}});
        ASSERT_TRUE(client.runUntil([&] { return User::current()->favor() == gold; }));
        ASSERT_TRUE(client.settle());
    }

    tapOnMap(nearestTile(isBotCity));
    tapRadial("Attack");
    ASSERT_TRUE(reaches("march_v2.rml"));
    press("max_btn");
    // The hero leads the raid: the warning before the march no longer asks for a hero, and the march carries the hero
    // out of the city.
    ASSERT_TRUE(screen.isVisible("hero_cell"));
    press("hero_toggle");
    EXPECT_TRUE(screen.hasClass("hero_toggle", "selected"));
    // The kingdom's time stands while the raid is on its way, so that the shield below meets it there.
    journey.sandbox.holdClock();
    press("send_btn");
    client.advance(1);
    if (screen.isOpen("no_hero_warning_popup.rml")) {
        EXPECT_FALSE(screen.isVisible("no_hero_text")) << "the hero goes";
        press("send_anyway_btn");
    }
    ASSERT_TRUE(client.runUntil([] { return marching("attack"); }));
    const auto raid = [] {
        for (const Ref<Army>& march : Army::GetAll())
            if (march->type() == "attack")
                return march;
        return Ref<Army>();
    };
    ASSERT_TRUE(client.runUntil([&] { return raid() && raid()->isHeroPresent(); })) << "the hero rides along";
    EXPECT_TRUE(client.runUntil([] { return !Hero::current()->inCity(); })) << "the hero has left the city";
    screen.shoot("play_raid");
    // The raid's troops, from its Info on the map, name the hero that leads it and its level above the units.
    const auto isRaid = [](const WorldMapArmy& army) { return army.type == "attack"; };
    ASSERT_TRUE(client.runUntil([] {
        return std::ranges::any_of(WorldScene::GetInstance()->armiesInView(), [](const Ref<WorldMapArmy>& army) {
            return army->type == "attack" && army->march_army;
        });
    })) << "the map draws the raid";
    ASSERT_NO_FATAL_FAILURE(tapMarch(client, isRaid));
    client.advance(0.5);
    tapRadial("Info");
    ASSERT_TRUE(reaches("marchingtroop_popup.rml"));
    press("troops_btn");
    ASSERT_TRUE(reaches("armies_viewtroop_popup.rml"));
    {
        const std::string details = screen.text("details");
        EXPECT_NE(details.find(localize("army_details_hero_name")), std::string::npos) << details;
        EXPECT_NE(details.find(localize(Hero::current()->name())), std::string::npos) << details;
        EXPECT_NE(details.find(localize("crafting_level") + " " + std::to_string(Hero::current()->level())),
                  std::string::npos)
            << details;
        EXPECT_LT(details.find(localize(Hero::current()->name())), details.find(localize("army_details_troop_name")))
            << "the hero comes above the units: " << details;
    }
    screen.shoot("play_raid_troops_with_hero");
    press("armies_viewtroop_popup_1");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("armies_viewtroop_popup.rml"); }));
    leave("marchingtroop_popup.rml");

    // A raid out keeps the city from raising a shield: the boosts' shield says why and keeps the item.
    const auto ownCity = [](const WorldMapTileData& tile) {
        return WorldMapTileData::GetTileType(tile) == WorldMapTileData::Type::City &&
               tile.user_id() == User::current()->id();
    };
    tapOnMap(nearestTile(ownCity));
    tapRadial("Boosts");
    ASSERT_TRUE(reaches("v_buff_main.rml"));
    ASSERT_TRUE(client.runUntil([&] { return bool(boostRow(localize("buff_truce_name"))); }));
    screen.tap(boostRow(localize("buff_truce_name"))->GetElementById("boost"));
    client.advance(0.5);
    ASSERT_TRUE(reaches("favor_tableview_popup.rml"));
    const double shields = owned("pi_truce_8h");
    tapLabelled(localize("btn_use"));
    ASSERT_TRUE(reaches("ok_popup.rml"));
    EXPECT_EQ(screen.text("description"), localize("buff_offensive_armies_out"));
    press("ok");
    ASSERT_TRUE(client.settle());
    EXPECT_EQ(owned("pi_truce_8h"), shields);
    EXPECT_EQ(asked("inventory/use_buff_item"), 0) << "nothing is asked of the kingdom";
    leave("favor_tableview_popup.rml");
    leave("v_buff_main.rml");
    journey.sandbox.holdClock(false);
    expectSettledOnceAnswered();
}

/// The silo that every new city is given prepares a missile, which the player aims from the map at a bot's city; it
/// flies and strikes, and then the slot rests, as an empty tile's popup tells on the way back to the silo.
TEST_F(PlayJourney, TheSiloPreparesAMissileThatThePlayerAimsAtABotsCityFromTheMap) {
    constexpr int kSilo = 33;
    constexpr int kSlot = EmpireMissile::DEFAULT_SLOT_ID;
    const auto held = [] { return EmpireMissile::Get(EmpireMissile::DEFAULT_SLOT_ID); };
    ASSERT_TRUE(client.runUntil([] { return at(kSilo) && at(kSilo)->getLevel() >= 1; })) << "the silo is granted";
    CityScene::GetInstance()->moveBuildingIntoScreen(*at(kSilo));
    client.advance(0.5);
    screen.shoot("play_silo_in_the_city");
    tapCity(kSilo);
    ASSERT_TRUE(reaches("build_missile_silo_upgrade.rml"));
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("prepare_btn"); }));
    EXPECT_EQ(screen.text("top_title"), "Missile silo") << "the page's bar names it";
    EXPECT_EQ(screen.text("selected_name"), "Strike missile");
    EXPECT_EQ(screen.text("slot_state"), "Empty slot");
    EXPECT_EQ(screen.childTexts("missile_list"),
              (std::vector<std::string>{"Strikes", "Strike missile", "Hunts", "Hunting missile", "Shield breakers",
                                        "Shield breaker"}));
    const double speedups = owned("pi_speedup_1m");
    EXPECT_EQ(screen.text("selected_cost"), fmt::format("{} / 2", speedups));
    // How long the slot rests: the silo takes a quarter off the strike missile's two minutes, once its level is in.
    EXPECT_TRUE(client.runUntil([&] { return screen.text("selected_cooldown") == NumberFormatter::formatTimer(90); }))
        << screen.text("selected_cooldown");
    screen.shoot("play_silo");
    press("prepare_btn");
    ASSERT_TRUE(client.runUntil([&] { return held() && held()->isPreparing(); }));
    EXPECT_EQ(owned("pi_speedup_1m"), speedups - 2);
    ASSERT_TRUE(client.runUntil([&] { return screen.text("slot_state").starts_with("Ready in"); }));
    // A missile in preparation may be called off, which empties the slot; the player prepares one again.
    ASSERT_TRUE(screen.isVisible("cancel_btn"));
    press("cancel_btn");
    ASSERT_TRUE(client.runUntil([&] { return !held() && screen.isVisible("prepare_btn"); }));
    EXPECT_EQ(screen.text("slot_state"), "Empty slot");
    press("prepare_btn");
    ASSERT_TRUE(client.runUntil([&] { return held() && held()->isPreparing(); }));

    journey.sandbox.advanceClock(61);
    ASSERT_TRUE(client.runUntil([&] { return held()->isReady() && screen.isVisible("aim_btn"); }));
    // An aim may be given up from the target bar; the silo, opened again from the city, begins another.
    press("aim_btn");
    ASSERT_TRUE(client.runUntil([&] {
        return screen.isOpen("missile_target_bar.rml") && screen.isVisible("cancel_btn") &&
               MissileAimingMode::IsAiming();
    }));
    press("cancel_btn");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("missile_target_bar.rml"); }));
    EXPECT_FALSE(MissileAimingMode::IsAiming());
    EXPECT_TRUE(held()->isReady()) << "the missile waits in its slot";
    press("nav_scene");
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }));
    CityScene::GetInstance()->moveBuildingIntoScreen(*at(kSilo));
    client.advance(0.5);
    tapCity(kSilo);
    ASSERT_TRUE(reaches("build_missile_silo_upgrade.rml"));
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("aim_btn"); }));
    press("aim_btn");
    ASSERT_TRUE(client.runUntil([&] {
        return SceneManager::GetInstance().getActiveSceneName() == "Field" && screen.isOpen("missile_target_bar.rml") &&
               nearestTile(isBotCity);
    }));
    client.advance(1);
    const Ref<WorldMapTile> target = nearestTile(isBotCity);
    const TileLocation home = City::current()->map().value_or(TileLocation{});
    const TileLocation aimed = target->data.location();
    ASSERT_EQ(aimed.province_id, home.province_id);
    ASSERT_LE(MarchMaths::TileDistance(MarchMaths::GridOf(home.chunk_id, home.tile_id, 3, 16, 16),
                                       MarchMaths::GridOf(aimed.chunk_id, aimed.tile_id, 3, 16, 16)),
              held()->getMissile()->range())
        << "the nearest bot is within the missile's reach";
    // A strike missile takes no creature: a creature's tile is refused on the confirmation, which does not confirm.
    tapOnMap(nearestTile(isCreature));
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("confirm_panel"); }));
    EXPECT_TRUE(screen.isVisible("target_refused"));
    EXPECT_EQ(screen.text("target_refused"), localize("missile_invalid_target_tile_type"));
    EXPECT_FALSE(screen.isVisible("chat_bar")) << "the chat's last lines make room for the bar";
    screen.shoot("play_missile_refuses_a_creature");
    press("confirm_btn");
    EXPECT_TRUE(screen.isVisible("confirm_panel")) << "nothing is launched";
    press("back_btn");
    ASSERT_TRUE(
        client.runUntil([&] { return screen.isVisible("select_panel") && !screen.isVisible("confirm_panel"); }));
    // Nor does it strike the province's wonder.
    const Ref<Province> province = Province::Get(home.province_id);
    ASSERT_TRUE(province && province->wonder_tile_id() > 0);
    const TileLocation wonder{home.province_id, province->wonder_chunk_id(), province->wonder_tile_id()};
    const Ref<WorldScene> map = WorldScene::GetInstance();
    map->moveMapToTile(wonder.province_id, wonder.chunk_id, wonder.tile_id);
    ASSERT_TRUE(client.runUntil([&] {
        const Ref<WorldMapTile> shown = map->getWorldTileById(wonder.province_id, wonder.chunk_id, wonder.tile_id);
        return shown && shown->data.overlay() == WorldMapTileObject::kObjectWonder;
    }));
    tapOnMap(map->getWorldTileById(wonder.province_id, wonder.chunk_id, wonder.tile_id));
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("confirm_panel"); }));
    EXPECT_TRUE(screen.isVisible("target_refused")) << "the wonder's tile";
    screen.shoot("play_missile_refuses_the_wonder");
    press("confirm_btn");
    EXPECT_TRUE(screen.isVisible("confirm_panel")) << "nothing is launched";
    press("back_btn");
    ASSERT_TRUE(
        client.runUntil([&] { return screen.isVisible("select_panel") && !screen.isVisible("confirm_panel"); }));
    tapOnMap(target);
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("confirm_panel"); }));
    // Back on the confirmation returns to choosing, and the same tile is chosen again.
    press("back_btn");
    ASSERT_TRUE(
        client.runUntil([&] { return screen.isVisible("select_panel") && !screen.isVisible("confirm_panel"); }));
    tapOnMap(target);
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("confirm_panel"); }));
    EXPECT_FALSE(screen.isVisible("target_refused"));
    EXPECT_TRUE(screen.text("flight_time").starts_with("Flight time: "));
    EXPECT_FALSE(screen.isOpen("v_world_tile_popup.rml")) << "a tap while aiming opens nothing else";
    screen.shoot("play_missile_aim");
    press("confirm_btn");
    ASSERT_TRUE(reaches("build_missile_silo_upgrade.rml"));
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("launch_btn"); }));
    press("launch_btn");
    ASSERT_TRUE(client.runUntil([&] { return held() && held()->isLaunched() && marching("missile"); }));
    EXPECT_FALSE(screen.isOpen("build_missile_silo_upgrade.rml"));
    EXPECT_TRUE(client.runUntil([&] { return screen.isVisible("chat_bar"); })) << "and come back after the aim";
    EXPECT_GT(held()->getMarchTimeRemaining(), 0);
    const double rest = held()->getMissile()->getCooldownTime(*City::current());

    // While it flies, the empty tile nearest the bot's city offers the silo's aim there: the missile in the air is
    // not aimed at it.
    Ref<WorldMapTile> beside;
    double closest = 0;
    const Vector3f struck = target->getWorldPosition();
    for (const auto& [id, tile] : WorldScene::GetInstance()->getWorldTiles()) {
        const Vector3f place = tile->getWorldPosition();
        const double distance =
            (place.x - struck.x) * (place.x - struck.x) + (place.y - struck.y) * (place.y - struck.y);
        if (isOpenLand(tile->data) && tile->data.location().chunk_id == target->data.location().chunk_id &&
            (!beside || distance < closest)) {
            beside = tile;
            closest = distance;
        }
    }
    ASSERT_TRUE(beside);
    tapOnMap(beside);
    ASSERT_TRUE(reaches("v_world_tile_popup.rml"));
    EXPECT_EQ(screen.text("missile_btn_text"), localize("target_with_missile_btn_text"));
    screen.shoot("play_missile_in_flight_tile");
    leave("v_world_tile_popup.rml");
    ASSERT_TRUE(held() && held()->isLaunched()) << "still in the air";

    // In flight, the silo opened from the city follows the missile, and then, as it lands, the slot's rest.
    press("nav_scene");
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }));
    CityScene::GetInstance()->moveBuildingIntoScreen(*at(kSilo));
    client.advance(0.5);
    tapCity(kSilo);
    ASSERT_TRUE(reaches("build_missile_silo_upgrade.rml"));
    ASSERT_TRUE(client.runUntil([&] { return screen.text("slot_state").starts_with("In flight: "); }))
        << screen.text("slot_state");
    EXPECT_FALSE(screen.isVisible("prepare_btn"));
    EXPECT_FALSE(screen.isVisible("aim_btn"));
    EXPECT_FALSE(screen.isVisible("cancel_btn")) << "a missile in flight is not called back";
    screen.shoot("play_silo_missile_in_flight");
    const double arrived = journey.sandbox.advanceClock(held()->getMarchTimeRemaining() + 1);
    ASSERT_TRUE(client.runUntil([&] { return !held() && EmpireMissileCooldown::hasCooldown(kSlot); }))
        << "the missile strikes, and its slot rests";
    ASSERT_TRUE(client.runUntil([&] { return screen.text("slot_state") == "Resting"; })) << screen.text("slot_state");
    EXPECT_TRUE(screen.isVisible("cooldown_bar"));
    leave("build_missile_silo_upgrade.rml");
    enterWorld();
    // The kingdom rests the slot as long as the silo page said, with the silo's bonus.
    const double rests = EmpireMissileCooldown::Get(kSlot)->end_ts() - arrived;
    EXPECT_NEAR(rests, rest, 3);
    EXPECT_GT(EmpireMissileCooldown::Get(kSlot)->getCooldownDuration(), 0);
    EXPECT_FALSE(marching("missile"));
    tapOnMap(nearestTile(isEmpty));
    ASSERT_TRUE(reaches("v_world_tile_popup.rml"));
    ASSERT_TRUE(screen.isVisible("missile_btn"));
    EXPECT_EQ(screen.text("missile_btn_text"), "View missile");
    press("missile_btn");
    ASSERT_TRUE(reaches("build_missile_silo_upgrade.rml"));
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("cooldown_bar"); }));
    EXPECT_EQ(screen.text("slot_state"), "Resting");
    EXPECT_FALSE(screen.isVisible("prepare_btn"));
    screen.shoot("play_silo_resting");
    // Once the rest is over, the open page offers to prepare the next missile.
    journey.sandbox.advanceClockPast(EmpireMissileCooldown::Get(kSlot)->end_ts());
    ASSERT_TRUE(client.runUntil([&] {
        client.advance(0.5);
        return screen.isVisible("prepare_btn");
    })) << screen.text("slot_state");
    EXPECT_EQ(screen.text("slot_state"), localize("missile_state_empty"));
    EXPECT_FALSE(screen.isVisible("cooldown_bar"));
    leave("build_missile_silo_upgrade.rml");
    expectSettledOnceAnswered();
}

/// The silo's hunting missile strikes the wolves that the silo has learnt to hunt, and refuses a golem, which no
/// building teaches. The struck wolf loses its health and lies down. The shield breaker is then aimed at a bot's city.
TEST_F(PlayJourney, TheSilosHuntingMissileStrikesAWolfAndRefusesAGolem) {
    constexpr int kSilo = 33;
    constexpr int kSlot = EmpireMissile::DEFAULT_SLOT_ID;
    constexpr int kWolf = 1;
    constexpr int kGolem = 2;
    const auto held = [] { return EmpireMissile::Get(EmpireMissile::DEFAULT_SLOT_ID); };
    const auto choose = [&](std::string_view name) {
        const std::vector<std::string> names = screen.childTexts("missile_list");
        const auto row = std::ranges::find(names, name);
        ASSERT_NE(row, names.end()) << "no missile row " << name;
        screen.tap(screen.find("missile_list")->Children()[row - names.begin()]);
    };
    const auto openSilo = [&] {
        CityScene::GetInstance()->moveBuildingIntoScreen(*at(kSilo));
        client.advance(0.5);
        tapCity(kSilo);
        ASSERT_TRUE(reaches("build_missile_silo_upgrade.rml"));
    };
    const auto creatureOf = [](int object) {
        return [object](const WorldMapTileData& tile) {
            return WorldMapTileData::GetTileType(tile) == WorldMapTileData::Type::Creature &&
                   tile.object_id() == object && !tile.has("death_time"_k);
        };
    };
    ASSERT_TRUE(client.runUntil([] { return at(kSilo) && at(kSilo)->getLevel() >= 1; })) << "the silo is granted";
    ASSERT_TRUE(client.runUntil([] { return City::current()->getBonusValue("unlock_monster_level_3") > 0; }))
        << "the silo hunts creatures of level 3";
    ASSERT_NO_FATAL_FAILURE(openSilo());
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("prepare_btn"); }));
    ASSERT_NO_FATAL_FAILURE(choose("Hunting missile"));
    EXPECT_EQ(screen.text("selected_name"), "Hunting missile");
    // The list marks the missile chosen, and no longer the one it opened on.
    const auto marked = [&] {
        std::vector<std::string> names;
        const std::vector<std::string> texts = screen.childTexts("missile_list");
        const std::vector<Ref<rml::Element>> rows = screen.find("missile_list")->Children();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i]->IsClassSet("selected"))
                names.push_back(texts[i]);
        }
        return names;
    };
    EXPECT_EQ(marked(), std::vector<std::string>{"Hunting missile"});
    press("prepare_btn");
    ASSERT_TRUE(client.runUntil([&] { return held() && held()->isPreparing(); }));
    journey.sandbox.advanceClock(31);
    ASSERT_TRUE(client.runUntil([&] { return held()->isReady() && screen.isVisible("aim_btn"); }));
    press("aim_btn");
    ASSERT_TRUE(client.runUntil([&] {
        return SceneManager::GetInstance().getActiveSceneName() == "Field" && screen.isOpen("missile_target_bar.rml") &&
               nearestTile(creatureOf(kWolf)) && nearestTile(creatureOf(kGolem));
    }));
    client.advance(1);

    // A golem stands above what the silo has learnt: the confirmation says so and launches nothing.
    tapOnMap(nearestTile(creatureOf(kGolem)));
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("confirm_panel"); }));
    EXPECT_EQ(screen.text("target_refused"), "Research how to fight creatures of this level first.");
    EXPECT_TRUE(screen.hasClass("confirm_btn", "disabled"));
    screen.shoot("play_missile_refuses_a_golem");
    press("back_btn");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("select_panel"); }));

    // A wolf within the missile's reach is taken.
    const Ref<WorldMapTile> wolf = nearestTile(creatureOf(kWolf));
    const TileLocation place = wolf->data.location();
    const TileLocation home = City::current()->map().value_or(TileLocation{});
    ASSERT_EQ(place.province_id, home.province_id);
    ASSERT_LE(MarchMaths::TileDistance(MarchMaths::GridOf(home.chunk_id, home.tile_id, 3, 16, 16),
                                       MarchMaths::GridOf(place.chunk_id, place.tile_id, 3, 16, 16)),
              held()->getMissile()->range())
        << "the nearest wolf is within the hunting missile's reach";
    tapOnMap(wolf);
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("confirm_panel"); }));
    EXPECT_FALSE(screen.isVisible("target_refused"));
    screen.shoot("play_missile_aims_at_a_wolf");
    press("confirm_btn");
    ASSERT_TRUE(reaches("build_missile_silo_upgrade.rml"));
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("launch_btn"); }));
    // The kingdom's time stands while the missile flies, so that it lands when the journey says.
    const double kingdomTime = journey.sandbox.holdClock();
    press("launch_btn");
    ASSERT_TRUE(client.runUntil([&] { return held() && held()->isLaunched() && marching("missile"); }));
    // A hunting missile fights no player: while it flies, the city may raise a peace shield from its boosts.
    const auto ownCity = [](const WorldMapTileData& tile) {
        return WorldMapTileData::GetTileType(tile) == WorldMapTileData::Type::City &&
               tile.user_id() == User::current()->id();
    };
    press("home_btn");
    ASSERT_TRUE(client.runUntil([&] { return bool(nearestTile(ownCity)); }));
    client.advance(1);
    tapOnMap(nearestTile(ownCity));
    tapRadial("Boosts");
    ASSERT_TRUE(reaches("v_buff_main.rml"));
    ASSERT_TRUE(client.runUntil([&] { return bool(boostRow(localize("buff_truce_name"))); }));
    screen.tap(boostRow(localize("buff_truce_name"))->GetElementById("boost"));
    client.advance(0.5);
    ASSERT_TRUE(reaches("favor_tableview_popup.rml"));
    const double shields = owned("pi_truce_8h");
    ASSERT_GT(shields, 0);
    tapLabelled(localize("btn_use"));
    ASSERT_TRUE(client.runUntil([&] { return owned("pi_truce_8h") < shields; })) << "the kingdom raises the shield";
    EXPECT_FALSE(screen.isOpen("ok_popup.rml"));
    leave("favor_tableview_popup.rml");
    ASSERT_TRUE(client.runUntil([&] {
        const Ref<rml::Element> row = boostRow(localize("buff_truce_name"));
        return row && row->GetElementById("status")->GetInnerText() != localize("buff_main_inactive");
    }));
    leave("v_buff_main.rml");
    ASSERT_TRUE(marching("missile")) << "the missile flies on";
    double lands = 0;
    for (const Ref<Army>& army : Army::GetAll()) {
        if (army->type() == WorldMapArmyGlobals::type::MISSILE)
            lands = army->dest_time();
    }
    journey.sandbox.advanceClock(std::max(0.0, lands - kingdomTime) + 1);
    ASSERT_TRUE(client.runUntil([&] { return !held() && EmpireMissileCooldown::hasCooldown(kSlot); }));
    // Its fire takes more than a wolf's whole health: the wolf lies down where it stood.
    const auto struck = [&] {
        return WorldScene::GetInstance()->getWorldTileById(place.province_id, place.chunk_id, place.tile_id);
    };
    ASSERT_TRUE(client.runUntil([&] {
        const Ref<WorldMapTile> tile = struck();
        return tile && tile->data.has("death_time"_k);
    })) << "the wolf falls to the hunting missile";
    EXPECT_EQ(struck()->data.number("health"_k), 0);
    screen.shoot("play_missile_fells_a_wolf");
    journey.sandbox.holdClock(false);

    // Once the slot has rested, the shield breaker is aimed at a bot's city, which it may strike.
    journey.sandbox.advanceClockPast(EmpireMissileCooldown::Get(kSlot)->end_ts());
    ASSERT_TRUE(client.runUntil([&] {
        client.advance(0.5);
        return !EmpireMissileCooldown::hasCooldown(kSlot);
    }));
    press("nav_scene");
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }));
    ASSERT_NO_FATAL_FAILURE(openSilo());
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("prepare_btn"); }));
    ASSERT_NO_FATAL_FAILURE(choose("Shield breaker"));
    EXPECT_EQ(screen.text("selected_name"), "Shield breaker");
    press("prepare_btn");
    ASSERT_TRUE(client.runUntil([&] { return held() && held()->isPreparing(); }));
    journey.sandbox.advanceClock(121);
    ASSERT_TRUE(client.runUntil([&] { return held()->isReady() && screen.isVisible("aim_btn"); }));
    press("aim_btn");
    ASSERT_TRUE(client.runUntil([&] {
        return SceneManager::GetInstance().getActiveSceneName() == "Field" && screen.isOpen("missile_target_bar.rml") &&
               nearestTile(isRivalCity);
    }));
    client.advance(1);
    tapOnMap(nearestTile(isRivalCity));
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("confirm_panel"); }));
    EXPECT_FALSE(screen.isVisible("target_refused")) << screen.text("target_refused");
    EXPECT_EQ(screen.text("select_state"), localize("missile_area_has_target"));
    screen.shoot("play_missile_shield_breaker_aim");
    press("back_btn");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("select_panel"); }));
    press("cancel_btn");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("missile_target_bar.rml"); }));
    EXPECT_TRUE(held()->isReady()) << "the shield breaker waits in its slot";
    expectSettledOnceAnswered();
}

} // namespace
} // namespace veldrane
