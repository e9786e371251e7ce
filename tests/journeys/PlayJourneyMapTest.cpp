#include "support/PlayJourney.h"

// The play of a new player by taps alone: the world map: its tiles, its info, rulers' cities and marches that are out.

namespace veldrane {
namespace {

/// On the world map a player scouts a bot's city and gathers from a resource, both from the tiles' radial menus.
TEST_F(PlayJourney, TheWorldMapIsPlayedFromItsTiles) {
    enterWorld();
    tapOnMap(nearestTile(isBotCity));
    tapRadial("Scout");
    ASSERT_TRUE(reaches("scout_confirm_popup.rml"));
    press("btn_scout");
    ASSERT_TRUE(client.runUntil([] { return marching("scout"); }));
    screen.shoot("play_scout");

    // The radial menu's Gather opens the march page; the back key leaves it for the map, which takes taps again and
    // asks nothing of leaving the game.
    const Ref<WorldMapTile> resource = nearestTile(isPlains);
    ASSERT_TRUE(resource) << "no plains in view";
    tapOnMap(resource);
    tapRadial("Gather");
    ASSERT_TRUE(reaches("march_v2.rml"));
    leave("march_v2.rml");
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "Field"; }));
    EXPECT_FALSE(gfx::Alert::Top()) << "the back key on the march page asked to leave the game";
    client.advance(0.5);
    tapOnMap(resource);
    tapRadial("Info");
    ASSERT_TRUE(reaches("resource_tile_popup.rml"));
    EXPECT_FALSE(screen.text("popup_title").empty());
    EXPECT_NE(screen.text("resource_amount"), "");
    EXPECT_TRUE(screen.isVisible("btn1")) << "a free tile may be occupied";
    EXPECT_FALSE(screen.isVisible("btn4")) << "and holds no march to attack";
    // The plains' wood waits for a stronghold of level 2: chosen, it shows that in place of the tile's figures and
    // shuts Occupy; the food, chosen again, opens it.
    EXPECT_TRUE(screen.hasClass("rss_option_1", "selected"));
    press("rss_option_2");
    EXPECT_TRUE(screen.hasClass("btn1", "disabled_btn"));
    ASSERT_TRUE(screen.isVisible("rss_requirements"));
    ASSERT_EQ(screen.visibleWithClass("rss_requirement").size(), 1u);
    EXPECT_NE(screen.visibleWithClass("rss_requirement")
                  .front()
                  ->GetInnerText()
                  .find(localize("building_u_stronghold_display_name")),
              std::string::npos);
    screen.shoot("play_resource_locked_option");
    press("rss_option_1");
    EXPECT_FALSE(screen.hasClass("btn1", "disabled_btn"));
    screen.shoot("play_resource_info");
    // The popup's own Occupy leads to the same march page, and closes as it goes.
    press("btn1");
    ASSERT_TRUE(reaches("march_v2.rml"));
    EXPECT_FALSE(screen.isOpen("resource_tile_popup.rml"));
    press("max_btn");
    screen.shoot("play_gather");
    // A nearby resource is a short march: the kingdom's time stands while the march is tapped on its way. The scouts
    // are home first: the client's reckoning of the time runs on between answers, so their way home would end on the
    // client alone meanwhile, toast and all, and the next answer take the client's time back.
    ASSERT_TRUE(client.runUntil([] { return !marching("scout"); })) << "the scouts' way home";
    journey.sandbox.holdClock();
    sendMarch();
    ASSERT_TRUE(client.runUntil([] { return marching("gather"); }));
    // While the march's menu stays open, the panel over the march follows the time that the march has left.
    const auto gathering = [](const WorldMapArmy& army) { return army.type == "gather"; };
    const auto gatheringArmy = [] {
        for (const Ref<WorldMapArmy>& army : WorldScene::GetInstance()->armiesInView())
            if (army->type == "gather" && army->march_army)
                return army;
        return Ref<WorldMapArmy>();
    };
    const auto timeLeft = [&] {
        const Ref<WorldMapArmy> army = gatheringArmy();
        const Ref<MarchSceneObject> info = army ? army->march_army->info() : nullptr;
        const Ref<scenegraph::Node> panel = info ? info->getAssetImpl() : nullptr;
        const Ref<scenegraph::TextNode> text =
            panel ? panel->findNamedSubNode(MarchArmy::InfoPrefabMap::PROGRESS_NODE).as<scenegraph::TextNode>()
                  : nullptr;
        return text ? text->getText() : std::string();
    };
    ASSERT_TRUE(client.runUntil([&] { return bool(gatheringArmy()); })) << "the map draws the march";
    tapMarch(client, gathering);
    ASSERT_TRUE(client.runUntil([&] { return !timeLeft().empty(); })) << "the march's panel tells its time left";
    const std::string leftAtFirst = timeLeft();
    const double secondsLeft = std::max(0.0, 1 - gatheringArmy()->getProgress()) * gatheringArmy()->marchTime();
    client.advance(1.5);
    // The panel is refreshed once a second, so it may lag the march by up to that.
    if (secondsLeft >= 3)
        EXPECT_NE(timeLeft(), leftAtFirst) << "the time left counts down from " << secondsLeft << " s";
    screen.shoot("play_march_menu_time_left");
    tapRadial("Info");
    ASSERT_TRUE(reaches("marchingtroop_popup.rml"));
    leave("marchingtroop_popup.rml");
    // The march went out from a page over the map, and the map's list of marches has it as the map shows again.
    client.advance(1);
    ASSERT_TRUE(screen.isVisible("march_panel"));
    EXPECT_NE(screen.text("march_list").find(localize("march_type_gather")), std::string::npos)
        << screen.text("march_list");
    // Each march's target reads whole: its coordinates are not cut at the panel's edge.
    for (const Ref<rml::Element>& target : screen.find("march_list")->GetElementsByClassName("march_target"))
        EXPECT_LE(target->GetScrollWidth(), target->GetClientWidth() + 0.5) << target->GetInnerRML().str();
    screen.shoot("play_marches");

    // A tap on the march opens its own menu: Info tells where it goes, Destination and Origin take the map to either
    // end of its way, a speed-up shortens what is left of it and a recall turns it home.
    const auto gather = [] {
        for (const Ref<Army>& march : Army::GetAll())
            if (march->type() == "gather")
                return march;
        return Ref<Army>();
    };
    const auto isGather = [](const WorldMapArmy& army) { return army.type == "gather"; };
    const Ref<WorldScene> world = WorldScene::GetInstance();
    const auto centreTile = [&] {
        const Ref<WorldMapTile> centre = world->getCenterTile();
        return centre ? std::optional(centre->data.location()) : std::nullopt;
    };
    // The player finds the march from its row in the list of marches, which has the map follow it, wherever the last
    // action left the map.
    const auto fromMarchMenu = [&](std::string_view action) {
        for (const Ref<rml::Element>& row : screen.find("march_list")->GetElementsByClassName("march_row"))
            if (row->GetInnerText().find(localize("march_type_gather")) != std::string::npos)
                screen.tap(row);
        client.advance(0.5);
        tapMarch(client, isGather);
        client.advance(0.5);
        tapRadial(action);
    };
    fromMarchMenu("Info");
    ASSERT_TRUE(reaches("marchingtroop_popup.rml"));
    EXPECT_EQ(screen.text("march_type"), localize("march_type_gather"));
    EXPECT_EQ(screen.text("march_owner"), Empire::current()->getName());
    EXPECT_FALSE(screen.text("march_time").empty());
    screen.shoot("play_march_info");
    // Its Troops lists what the player's own march carries, kind by kind.
    press("troops_btn");
    ASSERT_TRUE(reaches("armies_viewtroop_popup.rml"));
    const std::string carried = screen.text("details");
    std::size_t kinds = 0;
    for (const Ref<ArmyUnit>& units : ArmyUnit::GetAll()) {
        if (units->army_id() != gather()->id() || units->unit_count() <= 0)
            continue;
        ++kinds;
        EXPECT_NE(carried.find(localize(Unit::Get(units->unit_id())->text("name"_k))), std::string::npos) << carried;
    }
    EXPECT_GT(kinds, 0u);
    EXPECT_NE(
        carried.find(localize("heading_troops_with_action", {{"action", localize(gather()->getDisplayAction())}})),
        std::string::npos)
        << carried;
    screen.shoot("play_march_troops");
    press("armies_viewtroop_popup_1");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("armies_viewtroop_popup.rml"); }));
    leave("marchingtroop_popup.rml");
    EXPECT_TRUE(std::ranges::any_of(world->armiesInView(), [&](const Ref<WorldMapArmy>& army) {
        return isGather(*army) && army->key == world->follow_army_key;
    })) << "the map follows the march that it tells of";

    fromMarchMenu("Destination");
    ASSERT_TRUE(client.runUntil([&] { return centreTile() == resource->data.location(); }));
    fromMarchMenu("Origin");
    ASSERT_TRUE(client.runUntil([&] { return centreTile() == City::current()->map(); }));

    const double arrives = gather()->dest_time();
    fromMarchMenu("Speed up");
    ASSERT_TRUE(reaches("favor_tableview_popup.rml"));
    // A march's speed-up list closes as soon as the use is sent. Refused by the server, the horn stays with the
    // player, and the list opened again from the march offers its Use as before.
    const double horns = owned("pi_march_speedup_half");
    journey.sandbox.fail({.match = "speedup_inventory/use_march_speedup", .count = 1});
    tapWhenShown("use_btn_pi_march_speedup_half");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("error_popup.rml"); }));
    EXPECT_FALSE(screen.isOpen("favor_tableview_popup.rml"));
    screen.shoot("play_march_speedup_refused");
    Popup::Close("error_popup.rml");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("error_popup.rml"); }));
    EXPECT_EQ(owned("pi_march_speedup_half"), horns);
    EXPECT_EQ(gather()->dest_time(), arrives);
    fromMarchMenu("Speed up");
    ASSERT_TRUE(reaches("favor_tableview_popup.rml"));
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("use_btn_pi_march_speedup_half"); }));
    EXPECT_FALSE(screen.hasClass("use_btn_pi_march_speedup_half", "disabled_btn"));
    screen.shoot("play_march_speedup_after_refusal");
    tapWhenShown("use_btn_pi_march_speedup_half");
    ASSERT_TRUE(client.runUntil([&] { return gather()->dest_time() < arrives; })) << "the speed-up shortens the way";
    EXPECT_EQ(asked("speedup_inventory/use_march_speedup"), 2);
    leave("favor_tableview_popup.rml");

    // The march's entry in the city's timer bar offers the recalls too, from its cancel; the player looks, and goes
    // back to the map.
    {
        press("nav_scene");
        ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }));
        client.advance(0.5);
        const CityTimerManager::TimerList timers = CityTimerManager::GetEnabledSortedTimers();
        const auto entry = std::ranges::find_if(
            timers, [](const Ref<CityTimerBase>& timer) { return timer->kindName() == MarchingCityTimer::kName; });
        ASSERT_NE(entry, timers.end()) << "the march stands in the timer bar";
        const Ref<rml::Element> row =
            screen.document("timer_bar.rml")->GetElementById(fmt::format("timer_{}", entry - timers.begin() + 1));
        ASSERT_TRUE(row && row->GetElementById("timer_cancel"));
        screen.tap(row->GetElementById("timer_cancel"));
        ASSERT_TRUE(reaches("v_single_item_popup.rml"));
        EXPECT_EQ(screen.text("accept"), localize("btn_use")) << "the player holds recalls";
        screen.shoot("play_march_recall_from_the_timer_bar");
        leave("v_single_item_popup.rml");
        EXPECT_FALSE(gather()->isReturning());
        press("nav_scene");
        ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "Field"; }));
        client.advance(0.5);
    }
    const double recalls = owned("pi_march_recall");
    fromMarchMenu("Recall");
    ASSERT_TRUE(reaches("v_single_item_popup.rml"));
    EXPECT_EQ(screen.text("accept"), localize("btn_use")) << "the player holds recalls";
    screen.shoot("play_march_recall");
    press("accept");
    ASSERT_TRUE(client.runUntil([&] { return gather()->isReturning(); })) << "the recall turns the march home";
    EXPECT_EQ(owned("pi_march_recall"), recalls - 1);
    EXPECT_EQ(asked("inventory/use_march_recall"), 1);
    journey.sandbox.holdClock(false);

    // The wheel pulls the map far out, where it shows icons for its tiles; a tap there offers a mark, which takes the
    // map back in to the place that was tapped.
    const gfx::Window& window = gfx::Window::GetInstance();
    const SizeF frame = window.getFrame().size;
    // A trackpad's pinch zooms the map as well.
    const double unpinched = world->getZoomLevel();
    input::Input::GetInstance().magnify(ZRGraphics::windowToDevice({frame.w / 2, frame.h / 2}), -0.2);
    ASSERT_TRUE(client.runUntil([&] { return world->getZoomLevel() != unpinched; })) << world->getZoomLevel();
    ASSERT_TRUE(client.runUntil([&] {
        if (world->mega_zoom_mode && world->getZoomLevel() < 1)
            return true;
        input::Input::GetInstance().scroll(ZRGraphics::windowToDevice({frame.w / 2, frame.h / 2}), {0, -1});
        return false;
    })) << world->getZoomLevel();
    client.advance(1);
    screen.shoot("play_map_far_out");
    input::Input::GetInstance().tap(ZRGraphics::windowToDevice({frame.w / 2, frame.h * 0.4}));
    client.advance(0.5);
    ASSERT_TRUE(reaches("v_any_icon.rml"));
    screen.shoot("play_map_zoom_mark");
    press("icon");
    ASSERT_TRUE(client.runUntil([&] { return !world->mega_zoom_mode && !screen.isOpen("v_any_icon.rml"); }));
    EXPECT_GT(world->getZoomLevel(), WorldSceneVariant::kCameraZoomMegaZoomThreshold);
    expectSettledOnceAnswered();
}

/// Info on a bot's city opens its owner's profile and Info on a creature the creature's own popup; Boosts on the
/// player's own city opens the city's boosts, whose shield is raised from its items there, and Enter opens the city.
TEST_F(PlayJourney, TheWorldMapsInfoAndBoostsOpenWhatTheyName) {
    enterWorld();
    const Ref<WorldMapTile> bot = nearestTile(isBotCity);
    const std::string owner = bot->data.text("empire_name"_k);
    tapOnMap(bot);
    tapRadial("Info");
    ASSERT_TRUE(reaches("profile_public.rml"));
    ASSERT_TRUE(client.runUntil([&] { return screen.text("player_name") == owner; })) << screen.text("player_name");
    EXPECT_FALSE(screen.isVisible("loading_note"));
    screen.shoot("play_city_info");
    // The owner's hero, on its page as another player sees it.
    press("hero_button");
    ASSERT_TRUE(reaches("hero_equipment_V3.rml"));
    ASSERT_TRUE(client.runUntil([&] {
        return screen.text("hero_level") == localize("hero_level_value", {{"level", 1}});
    })) << screen.text("hero_level");
    // A bot leads under a hero of the roster other than the one every player starts with.
    const std::string shownHero = screen.text("hero_name");
    EXPECT_NE(shownHero, localize(CustomHeroDefinition::Get(1)->hero_name()));
    bool ofTheRoster = false;
    for (int kind = 2; CustomHeroDefinition::Get(kind); ++kind)
        ofTheRoster = ofTheRoster || localize(CustomHeroDefinition::Get(kind)->hero_name()) == shownHero;
    EXPECT_TRUE(ofTheRoster) << shownHero;
    EXPECT_FALSE(screen.isVisible("hero_presets_btn")) << "another's loadouts are theirs";
    EXPECT_FALSE(screen.isVisible("level_up_icon"));
    screen.shoot("play_other_hero");
    leave("hero_equipment_V3.rml");
    leave("profile_public.rml");

    tapOnMap(nearestTile(isCreature));
    tapRadial("Info");
    ASSERT_TRUE(reaches("hero_pve_popup.rml"));
    EXPECT_FALSE(screen.text("creature_name").empty());
    EXPECT_FALSE(screen.text("creature_level").empty());
    screen.shoot("play_creature_info");
    leave("hero_pve_popup.rml");
    // A camp that the computer holds tells of its guards in the same popup.
    const Ref<WorldMapTile> camp = nearestTile([](const WorldMapTileData& tile) {
        return WorldMapTileData::GetTileType(tile) == WorldMapTileData::Type::PveCity;
    });
    ASSERT_TRUE(camp) << "a computer-held camp near the city";
    tapOnMap(camp);
    tapRadial("Info");
    ASSERT_TRUE(reaches("hero_pve_popup.rml"));
    EXPECT_EQ(screen.text("creature_name"), localize(WorldMapObjects::Get(camp->data.object_id())->display_name()));
    screen.shoot("play_camp_info");
    leave("hero_pve_popup.rml");

    const auto ownCity = [](const WorldMapTileData& tile) {
        return WorldMapTileData::GetTileType(tile) == WorldMapTileData::Type::City &&
               tile.user_id() == User::current()->id();
    };
    tapOnMap(nearestTile(ownCity));
    tapRadial("Boosts");
    ASSERT_TRUE(reaches("v_buff_main.rml"));
    EXPECT_TRUE(client.runUntil([&] { return screen.text("top_title") == localize("buff_main_title"); }))
        << "the page's bar names it: " << screen.text("top_title");
    const Ref<rml::Element> shield = boostRow(localize("buff_truce_name"));
    ASSERT_TRUE(shield) << screen.text("boosts");
    EXPECT_EQ(shield->GetElementById("status")->GetInnerText(), localize("buff_main_inactive"));
    screen.shoot("play_boosts");
    screen.tap(shield->GetElementById("boost"));
    client.advance(0.5);
    ASSERT_TRUE(reaches("favor_tableview_popup.rml"));
    const double shields = owned("pi_truce_8h");
    ASSERT_GT(shields, 0);
    tapLabelled(localize("btn_use"));
    ASSERT_TRUE(client.runUntil([&] { return owned("pi_truce_8h") < shields; }));
    leave("favor_tableview_popup.rml");
    ASSERT_TRUE(client.runUntil([&] {
        const Ref<rml::Element> row = boostRow(localize("buff_truce_name"));
        return row && row->GetElementById("status")->GetInnerText() != localize("buff_main_inactive");
    }));
    screen.shoot("play_boosts_shield");
    // A boost that gives a bonus shows its time and what it gives.
    const Ref<rml::Element> building = boostRow(localize("buff_build_speed_name"));
    ASSERT_TRUE(building) << screen.text("boosts");
    screen.tap(building->GetElementById("boost"));
    client.advance(0.5);
    ASSERT_TRUE(reaches("favor_tableview_popup.rml"));
    tapLabelled(localize("btn_use"));
    ASSERT_TRUE(client.runUntil([] { return bool(CityBuff::GetBuffInType("ConstructionSpeed")); }));
    leave("favor_tableview_popup.rml");
    const Buff* started = CityBuff::GetBuffInType("ConstructionSpeed")->definition();
    ASSERT_TRUE(started);
    const std::string gives =
        "+" + std::to_string(static_cast<int>(std::lround(started->benefit().at("construction_speed") * 100))) + "%";
    ASSERT_TRUE(client.runUntil([&] {
        const Ref<rml::Element> row = boostRow(localize("buff_build_speed_name"));
        return row && row->GetElementById("status")->GetInnerText().find(gives) != std::string::npos;
    })) << boostRow(localize("buff_build_speed_name"))->GetElementById("status")->GetInnerText();
    const std::string status = boostRow(localize("buff_build_speed_name"))->GetElementById("status")->GetInnerText();
    EXPECT_NE(status.find(localize("timer_boost_time_text")), std::string::npos) << status;
    EXPECT_TRUE(
        boostRow(localize("buff_build_speed_name"))->GetElementById("timer_gather_time_text")->IsClassSet("hide"))
        << "no gathering time for a city's boost";
    screen.shoot("play_boosts_building");
    // The page's own close button takes the player back to the map.
    press("close_btn");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("v_buff_main.rml"); }));
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "Field");
    // Enter on the player's own city takes the player into it.
    tapOnMap(nearestTile(ownCity));
    tapRadial("Enter");
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }));
    expectSettledOnceAnswered();
}

/// The ruler of the player's province holds a prisoner: its city on the map shows the ruler's title and the prisoner's
/// mark by turns, the one fading into the other every few seconds.
TEST_F(PlayJourney, ARulersCityThatHoldsAPrisonerShowsItsTitleAndThePrisonerByTurns) {
    const Ref<Province> home = Province::getProvinceInfo(City::current()->province_id());
    ASSERT_TRUE(home);
    const std::string king = home->field("king_name"_k).text();
    ASSERT_FALSE(king.empty()) << "the home province always has a ruler";
    std::int64_t ruler = 0;
    std::int64_t prisoner = 0;
    for (std::int64_t bot = sandbox::GameServer::kFirstBotId; bot < sandbox::GameServer::kFirstBotId + 30; ++bot) {
        const Value saved = journey.sandbox.savedPlayer(bot);
        if (!saved.isPresent())
            continue;
        if (saved["records"]["empire"]["1"]["name"] == king)
            ruler = bot;
        else if (!prisoner)
            prisoner = bot;
    }
    ASSERT_NE(ruler, 0);
    ASSERT_NE(prisoner, 0);
    // The kingdom's time stands still, so that the ruler neither frees nor executes its prisoner meanwhile.
    journey.sandbox.holdClock();
    journey.sandbox.setRecords(
        ruler, {{"captured_hero",
                 {{"1." + std::to_string(prisoner) + ".1.1", {{"name", "hero_sela_name"}, {"army_id", 0}}}}}});
    const Value map = journey.sandbox.savedPlayer(ruler)["records"]["city"]["1"]["map"];
    const TileLocation at{map["province_id"].integer(), map["chunk_id"].integer(), map["tile_id"].integer()};
    WorldScene::OpenTo(at);

    // The two marks, found by their art among the tile's icons.
    const auto icon = [&](std::string_view image) -> Ref<scenegraph::SpriteNode> {
        const Ref<WorldScene> world = WorldScene::GetInstance();
        const Ref<WorldMapTile> tile =
            world ? world->getWorldTileById(at.province_id, at.chunk_id, at.tile_id) : nullptr;
        if (!tile)
            return nullptr;
        for (const Ref<scenegraph::Node>& node : tile->transientNodes)
            if (const auto sprite = node.as<scenegraph::SpriteNode>();
                sprite && sprite->getSprite() && sprite->getSprite()->getTextureName().find(image) != std::string::npos)
                return sprite;
        return nullptr;
    };
    const auto alpha = [&](std::string_view image) { return icon(image) ? int(icon(image)->getColor().a) : -1; };
    ASSERT_TRUE(client.runUntil([&] {
        return SceneManager::GetInstance().getActiveSceneName() == "Field" && icon("wm_captive_icon") &&
               icon("king_icon");
    })) << "the ruler's city shows its prisoner and its title";
    // The prisoner's mark shows first. The map's round of fades, which comes every five seconds, may meet the icons
    // in the very frame that made them, so the title may already be one drawn frame into its turn.
    EXPECT_LE(alpha("king_icon"), FadeEffect::kStep) << "the title waits its turn";
    EXPECT_EQ(alpha("wm_captive_icon") + alpha("king_icon"), FadeEffect::MAX_ALPHA)
        << "the prisoner's mark shows first";
    screen.shoot("play_ruler_prisoner_mark");
    ASSERT_TRUE(client.runUntil([&] {
        client.advance(0.25);
        return alpha("wm_captive_icon") == 0 && alpha("king_icon") == 255;
    })) << "the title fades in as the prisoner's mark fades out";
    screen.shoot("play_ruler_title_mark");
    ASSERT_TRUE(client.runUntil([&] {
        client.advance(0.25);
        return alpha("wm_captive_icon") == 255 && alpha("king_icon") == 0;
    })) << "and back again";
    journey.sandbox.holdClock(false);
}

/// The player's own city stands on the map at its stronghold's level: raised while the player is in the city, the
/// map shows the new level on entering, and again after the game starts anew.
TEST_F(PlayJourney, TheOwnCityOnTheMapShowsItsStrongholdsLevel) {
    const auto ownCity = [](const WorldMapTileData& tile) {
        return WorldMapTileData::GetTileType(tile) == WorldMapTileData::Type::City &&
               tile.user_id() == User::current()->id();
    };
    const auto shownLevel = [&] {
        const Ref<WorldMapTile> own = nearestTile(ownCity);
        return own ? own->data.integer("city_level"_k) : 0;
    };
    enterWorld();
    ASSERT_TRUE(client.runUntil([&] { return shownLevel() == 1; })) << shownLevel();
    press("nav_scene");
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }));
    journey.sandbox.setRecords(User::current()->id(), {{"building", {{"1.1", {{"level", 2}}}}}});
    ASSERT_TRUE(client.runUntil([] { return at(1)->getLevel() == 2; }));
    // The new level's news comes up over the city.
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("build_stronghold_levelup_popup.rml"); }));
    Popup::CloseAll();
    client.advance(0.5);
    press("nav_scene");
    EXPECT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "Field"; }))
        << SceneManager::GetInstance().getActiveSceneName().value_or("") << " "
        << testing::PrintToString(screen.documents());
    client.advance(1);
    EXPECT_TRUE(client.runUntil([&] { return shownLevel() == 2; }))
        << shownLevel() << " " << (nearestTile(ownCity) ? json::encode(nearestTile(ownCity)->data.values()) : "none");
    {
        const TileLocation home = nearestTile(ownCity)->data.location();
        WorldScene::GetInstance()->moveMapToTile(home.province_id, home.chunk_id, home.tile_id);
        client.advance(1);
    }
    screen.shoot("play_own_city_level");
    // And so it stays when the game starts anew.
    client.restart();
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();
    enterWorld();
    EXPECT_TRUE(client.runUntil([&] { return shownLevel() == 2; })) << shownLevel();
}

/// The hero leads a march to camp on open land in the gear that the march page shows, and the page follows the city's
/// march size while it is open. Pulled back, the map shows the march as an icon on its line; the hero's new name
/// leaves the camp's name as it was; and while the march is out the city cannot teleport.
TEST_F(PlayJourney, AMarchThatIsOutShowsFarOutKeepsItsNameAndHoldsTheCity) {
    const Ref<Hero> hero = Hero::current();
    journey.sandbox.setRecords(User::current()->id(), {{"craftitem",
                                                        {{"1",
                                                          {{"slot_id", 1},
                                                           {"item_id", 1},
                                                           {"craft_type", 0},
                                                           {"quality", 1},
                                                           {"star_level", 0},
                                                           {"enchantment_level", 0},
                                                           {"equip_hero", 0},
                                                           {"equip_slot", 0}}}}}});
    ASSERT_TRUE(client.runUntil([] { return bool(EmpireCraftItem::Get("1")); }));
    const FavorItem* quill = FavorItem::GetByUID("pi_rename_hero");
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"EmpireInventory", {{std::to_string(quill->id()), {{"item_id", quill->id()}, {"item_count", 1}}}}}});
    ASSERT_TRUE(client.runUntil([&] { return quill->getCount() == 1; }));
    press("nav_more");
    press("more_hero");
    ASSERT_TRUE(reaches("hero_equipment_V3.rml"));
    press("slot_1");
    ASSERT_TRUE(reaches("hero_equipment_list.rml"));
    tapWhenShown("equip_btn");
    ASSERT_TRUE(client.runUntil([&] { return bool(hero->getEquippedItem(1)); }));
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("hero_equipment_list.rml"); }));
    Popup::CloseAll();
    closeAllNavDocuments();
    client.advance(0.5);
    ASSERT_TRUE(client.runUntil([&] { return screen.isUncovered("nav_scene"); }))
        << strings::join(screen.documents(), ", ");
    // Troops enough for either march size.
    const int swordsman = Unit::GetByUID("unit_swordsman")->id();
    journey.sandbox.setRecords(User::current()->id(),
                               {{"city_unit", {{"1." + std::to_string(swordsman), {{"unit_count", 1000}}}}}});
    ASSERT_TRUE(client.runUntil([&] { return City::current()->countForUnit(swordsman) >= 1000; }));
    enterWorld();
    // Open land some way off, so that the march is long on its way.
    Ref<WorldMapTile> camp;
    double farthest = 0;
    const Vector3f home = WorldScene::GetInstance()->getCameraPosition();
    for (const auto& [id, tile] : WorldScene::GetInstance()->getWorldTiles()) {
        const Vector3f place = tile->getWorldPosition();
        const double distance = (place.x - home.x) * (place.x - home.x) + (place.y - home.y) * (place.y - home.y);
        const double reach = 8 * WorldMapTile::TILE_WIDTH;
        if (isOpenLand(tile->data) && distance > farthest && distance < reach * reach) {
            camp = tile;
            farthest = distance;
        }
    }
    ASSERT_TRUE(camp);
    const TileLocation campPlace = camp->data.location();
    tapOnMap(camp);
    ASSERT_TRUE(reaches("v_world_tile_popup.rml"));
    press("encamp_btn");
    ASSERT_TRUE(reaches("march_v2.rml"));
    // The hero's cell shows what the hero wears.
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("hero_cell"); }));
    const auto gearImages = [&] {
        std::vector<std::string> images;
        for (const Ref<rml::Element>& image : screen.find("hero_gear")->GetElementsByTagName("img"))
            images.push_back(image->GetAttribute("src"));
        return images;
    };
    EXPECT_TRUE(client.runUntil([&] {
        return gearImages() == std::vector<std::string>{hero->getEquippedItem(1)->getImage()};
    })) << testing::PrintToString(gearImages());
    screen.shoot("play_march_hero_gear");
    // A larger march size, come while the page is open, is what its Max fills. It comes from the stronghold's next
    // level: the kingdom counts the city's bonuses again from their sources at every call, so a bonus set on its
    // own would be taken back by the next call, whenever that came.
    const auto formation = [] {
        return SceneManager::GetInstance().getScene(FormationScene::kName).as<FormationScene>();
    };
    press("max_btn");
    const double before = formation()->getMarchMax().value_or(0);
    ASSERT_GT(before, 2);
    ASSERT_TRUE(client.runUntil([&] { return screen.text("capacity").starts_with(comma_format(before) + " /"); }))
        << screen.text("capacity");
    journey.sandbox.setRecords(User::current()->id(), {{"building", {{"1.1", {{"level", 2}}}}}});
    ASSERT_TRUE(client.runUntil([&] { return formation()->getMarchMax().value_or(0) > before; }));
    // The new level's news comes up over the page.
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("build_stronghold_levelup_popup.rml"); }));
    Popup::CloseAll();
    ASSERT_TRUE(client.runUntil([&] { return screen.isUncovered("max_btn"); }))
        << testing::PrintToString(screen.documents());
    const double after = *formation()->getMarchMax();
    press("clear_btn");
    press("max_btn");
    EXPECT_EQ(screen.text("capacity"), comma_format(after) + " / " + comma_format(after));
    press("hero_toggle");
    ASSERT_TRUE(screen.hasClass("hero_toggle", "selected"));
    journey.sandbox.holdClock();
    sendMarch();
    ASSERT_TRUE(client.runUntil([] { return marching("encamp"); }));
    const auto drawn = [] {
        for (const Ref<WorldMapArmy>& army : WorldScene::GetInstance()->armiesInView())
            if (army->type == "encamp")
                return army;
        return Ref<WorldMapArmy>();
    };
    ASSERT_TRUE(client.runUntil([&] { return bool(drawn()); })) << "the map draws the march";

    // Pulled back, the march is an icon on a line from the city to the camp; pulled back further, an icon alone; close
    // in again, the troops.
    const Ref<WorldScene> world = WorldScene::GetInstance();
    const SizeF frame = gfx::Window::GetInstance().getFrame().size;
    const PointF middle = ZRGraphics::windowToDevice({frame.w / 2, frame.h / 2});
    const auto level = [&] { return world->iconLayerManager()->lod_level; };
    const auto zoomTo = [&](IconLodLevel wanted, double step) {
        return client.runUntil([&] {
            if (level() == wanted)
                return true;
            input::Input::GetInstance().scroll(middle, {0, step});
            return false;
        });
    };
    ASSERT_TRUE(zoomTo(IconLodLevel::MID, -1)) << world->getZoomLevel();
    const auto midShown = [&] {
        const Ref<WorldMapArmy> army = drawn();
        const Ref<MidZoomArmy> icon = army ? army->mid_zoom : nullptr;
        return icon && icon->visible && icon->line() && icon->line()->isVisible();
    };
    EXPECT_TRUE(client.runUntil(midShown)) << "the march's icon and line show pulled back";
    screen.shoot("play_march_pulled_back");
    ASSERT_TRUE(zoomTo(IconLodLevel::HIGH, -1)) << world->getZoomLevel();
    EXPECT_TRUE(client.runUntil([&] {
        const Ref<WorldMapArmy> army = drawn();
        return army && army->high_zoom && army->high_zoom->visible && army->mid_zoom && !army->mid_zoom->visible &&
               !army->mid_zoom->line()->isVisible();
    })) << "far out, the icon alone";
    screen.shoot("play_march_far_out");
    ASSERT_TRUE(zoomTo(IconLodLevel::LOW, 1)) << world->getZoomLevel();
    EXPECT_TRUE(client.runUntil([&] {
        const Ref<WorldMapArmy> army = drawn();
        return army && army->high_zoom && !army->high_zoom->visible && army->mid_zoom && !army->mid_zoom->visible;
    })) << "close in, the icons give way to the troops";

    // The hero takes a new name while the march is out.
    ItemUse::requestUse(quill->id(), false);
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("name_field"); })) << "the rename page";
    screen.type("name_field", "Wayfinder");
    press("rename_btn");
    ASSERT_TRUE(client.runUntil([&] { return hero->name() == "Wayfinder"; }));
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("changing_name.rml"); }));
    // The marches' names are made again: a camp goes by the city's name, whoever leads it.
    ASSERT_TRUE(client.settle());
    const Ref<Army> camped = [] {
        for (const Ref<Army>& army : Army::GetAll())
            if (army->type() == "encamp")
                return army;
        return Ref<Army>();
    }();
    ASSERT_TRUE(camped);
    EXPECT_NE(camped->text("from_name"_k).find(Empire::current()->getName()), std::string::npos)
        << camped->text("from_name"_k);
    EXPECT_EQ(camped->text("from_name"_k).find("Wayfinder"), std::string::npos);

    // While the march is out, the teleport's confirm says so and the city stays.
    const TileLocation homePlace = City::current()->map().value_or(TileLocation{});
    tapOnMap(
        nearestTile([&](const WorldMapTileData& tile) { return isOpenLand(tile) && !(tile.location() == campPlace); }));
    ASSERT_TRUE(reaches("v_world_tile_popup.rml"));
    press("teleport_btn");
    ASSERT_TRUE(client.runUntil([] {
        const Ref<TeleportMenuRenderer> menu = WorldRadialMenu::current().as<TeleportMenuRenderer>();
        return menu && menu->data() && WorldScene::GetInstance()->menuLayer()->findNamedSubNode(kConfirm);
    }));
    client.advance(0.5);
    const double teleports = owned("pi_advanced_teleport");
    tapNode(*WorldScene::GetInstance()->menuLayer()->findNamedSubNode(kConfirm));
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("v_error_toast.rml"); }));
    EXPECT_EQ(screen.text("content"), localize("teleport_march_out_error_toast"));
    screen.shoot("play_teleport_march_out");
    EXPECT_EQ(City::current()->map(), homePlace);
    EXPECT_EQ(owned("pi_advanced_teleport"), teleports);
    journey.sandbox.holdClock(false);
    expectSettledOnceAnswered();
}

/// The coordinates plate names the middle of the view: after a jump, and still after a page that took the map's place
/// and gave it back, where it named the player's city again though the view stayed where it was.
TEST_F(PlayJourney, TheMapsCoordinatesFollowTheViewBackFromAnotherPage) {
    enterWorld();
    const Ref<WorldMapTile> far = nearestTile(isBotCity);
    ASSERT_TRUE(far);
    const TileLocation place = far->data.location();
    const auto [x, y] = WorldUtils::getTileCoordsVisualXY(place.chunk_id, place.tile_id);
    const TileLocation home = WorldScene::GetInstance()->getCurrentPlayerLocation().location;
    ASSERT_NE(WorldUtils::getTileCoordsVisualXY(home.chunk_id, home.tile_id), std::pair(x, y));
    const auto plate = [&] { return std::pair(screen.text("coord_x"), screen.text("coord_y")); };
    const std::pair shown(std::to_string(x), std::to_string(y));
    WorldScene::GetInstance()->moveMapToTile(place.province_id, place.chunk_id, place.tile_id);
    client.advance(1);
    EXPECT_EQ(plate(), shown) << "after the jump";
    SceneManager::GetInstance().setActiveScene("City");
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }));
    SceneManager::GetInstance().setActiveScene("Field");
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "Field"; }));
    client.advance(1);
    EXPECT_EQ(plate(), shown) << "back on the map";
}

} // namespace
} // namespace veldrane
