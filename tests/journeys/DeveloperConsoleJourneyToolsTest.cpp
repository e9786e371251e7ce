#include "support/DeveloperConsoleJourney.h"

// The developer console: the local tools, the tile cache, and the modes, test and display commands.

namespace veldrane {
namespace {

/// The local tools: the log level, the log viewer, the stress test of pings, an action list run by /eval, the
/// proof-of-work marker, the translation switch, a quest set on the quest bar, and the tile-cache overlay of the
/// world map, which the kingdom answers.
TEST(DeveloperConsoleJourney, TheLocalToolsChangeTheClientAndTheTileCacheShowsTheKingdomsTiles) {
    DeveloperJourney developer;
    Journey& journey = developer.journey;
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(client.runUntil([] { return bool(City::current()); }));

    const auto notice = [&](std::string_view title) {
        return client.runUntil([&] { return reads(screen, "title", title) && screen.find("description"); });
    };
    const auto closeNotice = [&] {
        screen.tap("ok");
        ASSERT_TRUE(client.runUntil([] { return !Popup::GetPopup("error_popup.rml"); }));
    };
    developer.command("/log_level warning");
    ASSERT_TRUE(notice("Log Level Set"));
    EXPECT_EQ(screen.text("description"), "Set Log Level to warning");
    EXPECT_EQ(log::getLevel(), log::Level::Warning);
    closeNotice();
    developer.run("/log_level shouting");
    ASSERT_TRUE(notice("Log Level Set Error"));
    EXPECT_EQ(screen.text("description"), "Could not find log level for shouting");
    closeNotice();
    developer.run("/log_level info");
    ASSERT_TRUE(notice("Log Level Set"));
    closeNotice();
    // A friends' campaign started for no province at all is refused before anything is sent.
    developer.run("/af_start   ascend_campaign");
    ASSERT_TRUE(notice("Invalid"));
    EXPECT_EQ(screen.text("description"), "Invalid Parameters");
    closeNotice();
    EXPECT_EQ(std::ranges::count_if(journey.sandbox.requests(),
                                    [](const std::string& request) { return request.starts_with("ascend_friend/"); }),
              0);

    developer.run("/logs");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("logs.rml"); }));
    screen.tap("close");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("logs.rml"); }));

    const auto pings = [&] { return std::ranges::count(journey.sandbox.requests(), "ping/pinger"); };
    const auto before = pings();
    developer.run("/stressnet 2");
    ASSERT_TRUE(client.runUntil([&] { return pings() >= before + 3; })) << "pings 0 to 2, one after the other";
    client.advance(2);
    EXPECT_EQ(pings(), before + 3);
    // A ping that the server fails does not stop those after it.
    journey.sandbox.fail({.match = "ping/pinger", .count = 1});
    developer.run("/stressnet 1");
    ASSERT_TRUE(client.runUntil([&] { return pings() >= before + 5; })) << "the second ping follows the failed first";
    ASSERT_TRUE(client.settle());
    EXPECT_EQ(pings(), before + 5);

    // The alliance gift commands want a membership, and a player in no alliance is told so in the log.
    for (const auto& [line, told] : std::initializer_list<std::pair<std::string, std::string>>{
             {"/add_alliance_gift_points 5", "You must be in an Alliance to call add_alliance_gift_points"},
             {"/set_alliance_group_gift_level 2",
              "You must be in an Alliance Group to call set_alliance_group_gift_level"}}) {
        client.expectLog(told);
        developer.run(line);
        EXPECT_TRUE(client.logged(told)) << line;
    }
    EXPECT_EQ(std::ranges::count_if(journey.sandbox.requests(),
                                    [](const std::string& request) { return request.starts_with("giftdebug/"); }),
              0);

    // A sale shown by its id, once the sales have been fetched afresh: the store opens at it. An id that no sale has
    // is told in the log.
    developer.run("/sale 9031");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("gold_store_page.rml") && screen.find("sale_9031"); }))
        << testing::PrintToString(screen.documents());
    client.frames(3);
    screen.shoot("journey_developer_login_sale");
    for (int i = 0; i < 4 && screen.isOpen("gold_store_page.rml"); ++i) {
        screen.pressBack();
        client.advance(0.5);
    }
    ASSERT_FALSE(screen.isOpen("gold_store_page.rml"));
    client.expectLog("No active sale has the id 4");
    developer.command("/sale 4");
    EXPECT_TRUE(client.runUntil([&] { return client.logged("No active sale has the id 4"); }));
    EXPECT_FALSE(screen.isOpen("gold_store_page.rml"));

    // The settings go back to their defaults.
    std::string option;
    for (const auto& [name, value] : GameSettings::GetOptions().fields())
        if (value.isNumber() && option.empty())
            option = std::string(name);
    ASSERT_FALSE(option.empty()) << "the settings hold a number";
    const double initial = GameSettings::GetDefault(Key(option)).number();
    GameSettings::SetOption(Key(option), initial + 1);
    developer.run("/settings");
    EXPECT_EQ(GameSettings::GetOption(Key(option)).number(), initial) << option;

    developer.run("/eval loadPopup('debug_popup.rml')");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("debug_popup.rml"); })) << "the action list ran";
    screen.tap("close");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("debug_popup.rml"); }));

    const std::string marker = platform::FileManager::GetInstance().getDocumentDirectory() + "/pow";
    developer.run("/test_pow_on");
    EXPECT_TRUE(platform::files::isFile(marker));
    developer.run("/test_pow_on");
    EXPECT_TRUE(platform::files::isFile(marker)) << "already on";
    developer.run("/test_pow_off");
    EXPECT_FALSE(platform::files::isFile(marker));

    platform::TranslationEngine& translation = platform::TranslationEngine::GetInstance();
    const bool translating = translation.isLocalizationEnabled();
    developer.run("/loc");
    EXPECT_NE(translation.isLocalizationEnabled(), translating);
    developer.run("/loc");
    EXPECT_EQ(translation.isLocalizationEnabled(), translating);

    developer.pressConsoleKey();
    ASSERT_TRUE(client.runUntil([&] { return screen.find("quest_name") != nullptr; }));
    const std::string recommended = screen.text("quest_name");
    developer.command("/quest quest_build_hospital");
    ASSERT_TRUE(client.runUntil([&] { return screen.text("quest_name") == localize("quest_build_hospital"); }))
        << screen.text("quest_name");
    developer.run("/clear_quest");
    ASSERT_TRUE(client.runUntil([&] { return screen.text("quest_name") == recommended; }));

    // The developer pages that the sample content does not hold open the placeholder page, titled for each.
    for (const auto& [line, title] :
         std::initializer_list<std::pair<std::string, std::string>>{{"/nt", "Narratives"},
                                                                    {"/chapter_quests", "Chapter quests"},
                                                                    {"/showTrackableEvents", "Trackable events"},
                                                                    {"/world_vfx", "World effects"},
                                                                    {"/riopen", "Radar intel"},
                                                                    {"/rml", "Components"},
                                                                    {"/mr", "Mail reports"}}) {
        developer.run(line);
        EXPECT_TRUE(client.runUntil([&] { return reads(screen, "title", title) && screen.find("close"); })) << line;
        screen.tap("close");
        EXPECT_TRUE(client.runUntil([&] { return !reads(screen, "title", title); })) << line;
    }
    // The invitation to like the game opens as the launches bring it, and its Not Now puts it away.
    developer.run("/fb_likeus");
    ASSERT_TRUE(client.runUntil([&] { return screen.isUncovered("later"); }));
    EXPECT_EQ(screen.text("title"), localize("likeus_popup_title"));
    screen.tap("later");
    EXPECT_TRUE(client.runUntil([&] { return !screen.isOpen("likeus_popup.rml"); }));
    developer.run("/mvc_open ok_popup");
    ASSERT_TRUE(client.runUntil([&] { return bool(screen.find("ok_button")); })) << "a view opened by its name";
    screen.tap("ok_button");
    ASSERT_TRUE(client.runUntil([&] { return !screen.find("ok_button"); }));

    developer.run("/tilemap");
    ASSERT_TRUE(notice("Error"));
    EXPECT_EQ(screen.text("description"), "Please initialize the WorldScene by visiting it first!");
    closeNotice();
    developer.pressConsoleKey();
    screen.tap("nav_scene");
    ASSERT_TRUE(client.runUntil([] {
        const Ref<WorldScene> world = WorldScene::GetInstance();
        return world && world->isReady();
    }));
    developer.command("/tilemap");
    ASSERT_TRUE(client.runUntil([&] { return screen.find("text") && screen.find("close_button"); }));
    EXPECT_NE(screen.text("text").find("\"province_id\": 1"), std::string::npos) << screen.text("text");
    EXPECT_NE(screen.text("text").find("\"tiles\""), std::string::npos);
    screen.shoot("journey_developer_tile_cache");
    screen.tap("close_button");
    client.frames(2);
    EXPECT_TRUE(WorldScene::GetInstance()->enable_debug_visualize_redis_tile_cache);
    developer.run("/tilemap");
    EXPECT_FALSE(WorldScene::GetInstance()->enable_debug_visualize_redis_tile_cache) << "the second run turns it off";
}

/// The side modes' commands: the dungeon's keys and items, the levels of the city's dungeon, the prize cave's attack
/// modes, and, in a run, the hero's health, mana and moves topped up and a jump to another floor.
TEST(DeveloperConsoleJourney, TheModesCommandsGrantKeysLevelsAndModesAndRefillTheRunsHero) {
    DeveloperJourney developer;
    Journey& journey = developer.journey;
    TestClient& client = journey.client;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(client.runUntil([] { return City::current() && EmpireExplorerDungeon::current(); }));

    const double keys = EmpireInventory::CountItemById(3702);
    const double kits = EmpireInventory::CountItemById(3703);
    developer.command("/gain_all_dungeon_keys");
    ASSERT_TRUE(client.runUntil([&] { return EmpireInventory::CountItemById(3702) == keys + 5; }));
    developer.run("/gain_all_dungeon_items");
    ASSERT_TRUE(client.runUntil([&] { return EmpireInventory::CountItemById(3703) == kits + 5; }));
    EXPECT_EQ(EmpireInventory::CountItemById(3702), keys + 5) << "the items hold no key";

    developer.run("/unlock_city_dungeon_levels 2");
    ASSERT_TRUE(client.runUntil([] { return CityExplorerDungeonLevel::GetUnlockedLevel(1, 1) == 2; }));
    EXPECT_FALSE(CityExplorerDungeonLevel::forceSync()) << "a record of the city has come";
    developer.run("/unlock_all_city_dungeon_levels");
    ASSERT_TRUE(client.runUntil([] { return CityExplorerDungeonLevel::GetUnlockedLevel(1, 1) == 3; }));

    journey.sandbox.setRecords(1, {{"empire_dungeon", {{"1", {{"has_high_roller_mode", 0}}}}}});
    ASSERT_TRUE(client.runUntil([] { return EmpireDungeon::current()->number("has_high_roller_mode"_k) == 0; }));
    developer.run("/gain_dungeon_hr_mode");
    ASSERT_TRUE(client.runUntil([] { return EmpireDungeon::current()->number("has_high_roller_mode"_k) == 1; }));
    developer.run("/gain_dungeon_ua_mode");
    ASSERT_TRUE(client.settle());
    EXPECT_EQ(EmpireDungeon::current()->number("has_ultimate_attack_mode"_k), 1);
    developer.pressConsoleKey();

    EmpireExplorerDungeon::current()->enterDungeon(1, "ed_city_crypt");
    ASSERT_TRUE(client.runUntil([] {
        const Ref<DungeonScene> scene = DungeonScene::GetActiveDungeonScene();
        return scene && scene->isLoadedFully() && DungeonHero::current();
    }));
    journey.sandbox.setRecords(1, {{"DungeonHero", {{"1", {{"hp", 1}, {"mp", 0}}}}}});
    ASSERT_TRUE(client.runUntil([] { return DungeonHero::current()->hp() == 1; }));
    const Fields stats = DungeonHero::current()->stats();
    const double moves = DungeonHero::current()->moves();
    developer.command("/dungeon_gain_hp");
    ASSERT_TRUE(client.runUntil([&] { return DungeonHero::current()->hp() == stats.number("max_hp"_k); }));
    developer.run("/dungeon_gain_mana");
    ASSERT_TRUE(client.runUntil([&] { return DungeonHero::current()->mp() == stats.number("max_mp"_k); }));
    developer.run("/dungeon_gain_moves");
    ASSERT_TRUE(client.runUntil([&] { return DungeonHero::current()->moves() > moves; }));
    developer.pressConsoleKey();
    client.frames(5);
    journey.screen.shoot("journey_developer_dungeon_refill");

    // A jump to the crypt's last floor: the run goes on from its entrance, as the next entry shows.
    ASSERT_EQ(DungeonScene::GetActiveDungeonScene()->floorId(), 1);
    developer.command("/jump_dungeon_floor 3");
    ASSERT_TRUE(client.runUntil([] { return DungeonHero::current()->number("floor_id"_k) == 3; }));
    developer.pressConsoleKey();
    journey.screen.pressBack();
    ASSERT_TRUE(client.runUntil([] { return !DungeonScene::GetActiveDungeonScene(); }));
    EmpireExplorerDungeon::current()->reenterDungeon();
    ASSERT_TRUE(client.runUntil([] {
        const Ref<DungeonScene> scene = DungeonScene::GetActiveDungeonScene();
        return scene && scene->isLoadedFully();
    }));
    EXPECT_EQ(DungeonScene::GetActiveDungeonScene()->floorId(), 3);
}

/// The commands of a developer's tests and switches: a grant typed with and without its amount, a log level by its
/// number, a script error and the crash kinds that harm nothing, the parameter test, the city's states cycled, the
/// overlays hidden for every scene, the world map's grid and the forced interface theme.
TEST(DeveloperConsoleJourney, TheTestAndDisplayCommandsGrantLogAndSwitchWhatTheyName) {
    DeveloperJourney developer;
    Journey& journey = developer.journey;
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(client.runUntil([] { return bool(City::current()); }));

    const double oneMinute = EmpireInventory::CountItemById(101);
    developer.command("/ss_award pi_speedup_1m 2");
    ASSERT_TRUE(client.runUntil([&] { return EmpireInventory::CountItemById(101) == oneMinute + 2; }));
    developer.run("/item pi_speedup_1m");
    ASSERT_TRUE(client.runUntil([&] { return EmpireInventory::CountItemById(101) == oneMinute + 3; }))
        << "one when no amount is typed";

    developer.run("/log_level 3");
    ASSERT_TRUE(client.runUntil([&] { return reads(screen, "description", "Set Log Level to warning"); }));
    screen.tap("ok");
    ASSERT_TRUE(client.runUntil([] { return !Popup::GetPopup("error_popup.rml"); }));
    developer.run("/log_level info");
    ASSERT_TRUE(client.runUntil([&] { return reads(screen, "description", "Set Log Level to info"); }));
    screen.tap("ok");
    ASSERT_TRUE(client.runUntil([] { return !Popup::GetPopup("error_popup.rml"); }));

    developer.run("/crashtest 7");
    EXPECT_TRUE(client.logged("### Crash types:"));
    EXPECT_TRUE(client.logged("4 = uncaught exception")) << "it lists the kinds, and a kind past them crashes nothing";
    developer.run("/param_test a1 12 XY zz");
    EXPECT_TRUE(client.logged("param1= a1 param2= 12 param3= XY param4= zz"));

    developer.run("/cityfun");
    const Ref<MapScene> city = CitySceneContext::current();
    ASSERT_TRUE(city);
    EXPECT_TRUE(city->debugCityPolish);
    client.skip(21);
    ASSERT_TRUE(client.runUntil([&] { return city->state != CityState::kDefaultStateStr; })) << "the states cycle";
    // On the first login a theme changes nothing, not even the state that a new palette would have to apply again.
    const std::string shown = city->state;
    developer.run("/theme Default");
    EXPECT_EQ(city->state, shown);
    developer.run("/cityfun");
    EXPECT_FALSE(city->debugCityPolish);

    // The diagnostics switches: the audio's verbose log, the contextual sale's page name, and the audio events view.
    const bool verbose = AudioEngine::GetInstance().IsVerboseLogging();
    developer.run("/audioLogs");
    EXPECT_NE(AudioEngine::GetInstance().IsVerboseLogging(), verbose);
    developer.run("/audioLogs");
    EXPECT_EQ(AudioEngine::GetInstance().IsVerboseLogging(), verbose);
    developer.run("/contextual_sale");
    EXPECT_TRUE(PromotionController::GetInstance().showContextualSalePageName);
    developer.run("/contextual_sale");
    EXPECT_FALSE(PromotionController::GetInstance().showContextualSalePageName);
    developer.run("/show_audio_events_info_view");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("events"); }));
    // Its close puts the view away, to come back as it was at the next run of the command.
    screen.tap("close_button");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isVisible("events"); }));
    developer.run("/show_audio_events_info_view");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("events"); }));
    screen.tap("close_button");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isVisible("events"); }));

    developer.run("/themedark");
    EXPECT_EQ(GameSettings::GetOption("custom_ui_theme"_k).text(), "dark");
    developer.run("/theme");
    EXPECT_EQ(GameSettings::GetOption("custom_ui_theme"_k).text(), "") << "the theme of the game again";

    // Everything over the scenes stays hidden from the next scene on, until the command is run again.
    developer.run("/hideall");
    developer.pressConsoleKey();
    screen.tap("nav_scene");
    ASSERT_TRUE(client.runUntil([] {
        const Ref<WorldScene> world = WorldScene::GetInstance();
        return world && world->isReady();
    }));
    client.frames(3);
    EXPECT_FALSE(screen.isVisible("power_btn")) << "the overlays stay away";
    developer.command("/grid");
    EXPECT_TRUE(WorldScene::GetInstance()->display_grid);
    developer.run("/grid");
    EXPECT_FALSE(WorldScene::GetInstance()->display_grid);
    developer.run("/hideall");
    developer.pressConsoleKey();
    SceneManager::GetInstance().setActiveScene("City", true);
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("power_btn"); })) << "and come back with the city";

    // The script error test raises an error that reaches the application's handling of errors; a number past its
    // kinds raises none.
    client.expectLog("testLuaError: a test of the script error handling");
    developer.command("/testLuaError 0");
    EXPECT_EQ(client.countLogged("testLuaError: a test of the script error handling"), 1);
    developer.run("/testLuaError 99");
    EXPECT_EQ(screen.text("outcome"), "Ran testLuaError");
    EXPECT_EQ(client.countLogged("testLuaError"), 1);

    // While the city's test switch is on, every return to the city shows the battle, with a scout's drone over it.
    developer.run("/cityfun");
    EXPECT_TRUE(city->debugCityPolish);
    developer.pressConsoleKey();
    screen.tap("nav_scene");
    ASSERT_TRUE(
        client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == WorldScene::GetName(); }));
    SceneManager::GetInstance().setActiveScene("City", true);
    ASSERT_TRUE(client.runUntil([&] {
        return SceneManager::GetInstance().getActiveSceneName() == "City" &&
               city->state == CityState::kBattleStateStr && !city->scouts.empty();
    })) << city->state;
    EXPECT_FALSE(city->attackers.empty()) << "the battle's attacker";
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("v_loading_screen.rml"); }));
    client.frames(3);
    screen.shoot("city_polish_battle");
    developer.pressConsoleKey();
    developer.run("/cityfun");
    EXPECT_FALSE(city->debugCityPolish);
}

} // namespace
} // namespace veldrane
