#include "support/PlayJourney.h"

// The play of a new player by taps alone: free tiles and the camps raised on them.

namespace veldrane {
namespace {

/// A free tile takes a lumber camp from the list of the map's buildings that its popup opens; the camp goes up on the
/// map, and once built its tile's menu opens its upgrade, which raises it a level. Another free tile takes an army's
/// camp, which a recall breaks up. A watch fort beside the lumber camp lights it when touched.
TEST_F(PlayJourney, FreeTilesTakeALumberCampThatIsRaisedFromItsTileAndAnArmysCamp) {
    const auto built = [](std::string_view uid) {
        for (const Ref<EmpireTileExpansion>& each : EmpireTileExpansion::GetTileExpansions(true))
            if (each->getUID() == uid)
                return each;
        return Ref<EmpireTileExpansion>();
    };
    const auto camp = [&] { return built("te_lumber_camp"); };
    enterWorld();
    const Ref<WorldMapTile> place = nearestTile(isOpenLand);
    ASSERT_TRUE(place);
    const TileLocation target = place->data.location();
    tapOnMap(place);
    ASSERT_TRUE(reaches("v_world_tile_popup.rml"));
    press("expansion_btn");
    ASSERT_TRUE(reaches("build_list.rml"));
    EXPECT_FALSE(screen.isVisible("tabs"));
    EXPECT_EQ(screen.text("te_lumber_camp/name"), "Lumber Camp");
    EXPECT_EQ(screen.text("te_obelisk/name"), "Obelisk");
    EXPECT_EQ(screen.text("te_watch_fort/detail"), "Guards the tiles around it.");
    screen.shoot("play_expansion_list");
    press("te_lumber_camp");
    ASSERT_TRUE(reaches("build_new_building_page.rml"));
    tapWhenShown("upgrade_btn");
    ASSERT_TRUE(client.runUntil([&] { return camp() && camp()->inBuildAction(); })) << "the sandbox starts the camp";
    EXPECT_EQ((TileLocation{camp()->province_id(), camp()->chunk_id(), camp()->tile_id()}), target);
    const auto tileAt = [](const TileLocation& place) {
        return WorldScene::GetInstance()->getWorldTileById(place.province_id, place.chunk_id, place.tile_id);
    };
    const auto drawn = [&] {
        const Ref<WorldMapTile> tile =
            WorldScene::GetInstance()->getWorldTileById(target.province_id, target.chunk_id, target.tile_id);
        return tile && tile->objects.contains("expansion.renderBuilding") ? tile : Ref<WorldMapTile>();
    };
    // The build closes its pages, and the map shows the camp going up.
    const auto backOnTheMap = [&] {
        ASSERT_TRUE(client.runUntil([&] {
            return !screen.isOpen("build_new_building_page.rml") && !screen.isOpen("build_upgrade_page.rml");
        })) << strings::join(screen.documents(), ", ");
        if (SceneManager::GetInstance().getActiveSceneName() != "Field")
            press("nav_scene");
        ASSERT_TRUE(client.runUntil([&] {
            return SceneManager::GetInstance().getActiveSceneName() == "Field" && bool(drawn());
        })) << "the map draws the camp on its tile";
    };
    backOnTheMap();
    screen.shoot("play_expansion_building");

    journey.sandbox.advanceClockPast(camp()->ends().value_or(0));
    ASSERT_TRUE(client.runUntil([&] { return camp()->getLevel() == 1 && !camp()->inProgress(); }));
    tapOnMap(drawn());
    tapRadial("Upgrade");
    ASSERT_TRUE(reaches("build_upgrade_page.rml"));
    tapWhenShown("upgrade_btn");
    ASSERT_TRUE(client.runUntil([&] { return camp()->isUpgrade(); })) << "the camp's second level is under way";
    backOnTheMap();
    // Its forty seconds are within the free time, so the camp's page at work finishes them for nothing.
    const auto openAtWork = [&](const Ref<WorldMapTile>& tile, std::string_view button = "building_finish_free") {
        tapOnMap(tile);
        tapRadial("Upgrade");
        ASSERT_TRUE(reaches("build_upgrade_page.rml"));
        ASSERT_TRUE(client.runUntil([&] {
            return screen.isVisible("work") && screen.text("speedup_btn") == localize(std::string(button));
        })) << screen.text("speedup_btn");
    };
    ASSERT_NO_FATAL_FAILURE(openAtWork(drawn()));
    screen.shoot("play_expansion_at_work");
    press("speedup_btn");
    ASSERT_TRUE(client.runUntil([&] { return camp()->getLevel() == 2 && !camp()->inProgress(); }));
    EXPECT_EQ(asked("speedup_inventory/use_free_tile_expansion_speedup"), 1);
    leave("build_upgrade_page.rml");
    backOnTheMap();
    client.advance(1);
    screen.shoot("play_expansion_raised");

    // The third level takes a stone column, which its page lists among its costs and the work uses up, and a quarter
    // of an hour, past the free time: the page at work offers the speed-ups that fit an expansion, and an hour's
    // speed-up finishes it.
    const FavorItem* column = FavorItem::GetByUID("pi_stone_column");
    ASSERT_TRUE(column);
    const std::string columnId = std::to_string(column->id());
    journey.sandbox.setRecords(User::current()->id(),
                               {{"EmpireInventory", {{columnId, {{"item_id", column->id()}, {"item_count", 1}}}}}});
    ASSERT_TRUE(client.runUntil([&] { return column->getCount() == 1; }));
    tapOnMap(drawn());
    tapRadial("Upgrade");
    ASSERT_TRUE(reaches("build_upgrade_page.rml"));
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("right_" + columnId); }));
    EXPECT_EQ(screen.text("right_" + columnId), "1") << "the column that the level takes";
    tapWhenShown("upgrade_btn");
    ASSERT_TRUE(client.runUntil([&] { return camp()->isUpgrade(); })) << "the camp's third level is under way";
    EXPECT_TRUE(client.runUntil([&] { return column->getCount() == 0; })) << "the work uses up the column";
    backOnTheMap();
    ASSERT_NO_FATAL_FAILURE(openAtWork(drawn(), "building_speed_up"));
    const double hours = owned("pi_speedup_60m");
    ASSERT_GT(hours, 0);
    press("speedup_btn");
    ASSERT_TRUE(reaches("favor_tableview_popup.rml"));
    screen.shoot("play_expansion_speedups");
    tapWhenShown("use_btn_pi_speedup_60m");
    ASSERT_TRUE(client.runUntil([&] { return camp()->getLevel() == 3 && !camp()->inProgress(); }));
    EXPECT_EQ(owned("pi_speedup_60m"), hours - 1);
    leave("favor_tableview_popup.rml");
    leave("build_upgrade_page.rml");
    backOnTheMap();

    // The camp's wood piles up. Its menu offers no gathering until the pile reaches the level's threshold; then an
    // army sent from it carries the wood home, and the camp starts to fill again from what the army left.
    const auto stock = [&] { return TileExpansionUtils::GetResourceAmountFromTile(drawn()->data).value_or(-1); };
    const auto offers = [&](std::string_view text) {
        const std::vector<RadialMenuItem> items = WorldRadialMenu::ItemsForTile(drawn());
        return std::ranges::any_of(items, [&](const RadialMenuItem& item) { return item.text == text; });
    };
    EXPECT_EQ(offers("radial_gather"), TileExpansionUtils::IsResourceTileExpansionGatherable(drawn()->data)) << stock();
    journey.sandbox.advanceClock(600);
    ASSERT_TRUE(client.runUntil([&] { return TileExpansionUtils::IsResourceTileExpansionGatherable(drawn()->data); }))
        << stock();
    EXPECT_TRUE(offers("radial_gather"));
    const double wood = City::current()->getResourceByUID("cur_wood");
    tapOnMap(drawn());
    tapRadial("Gather");
    ASSERT_TRUE(reaches("march_v2.rml"));
    press("max_btn");
    sendMarch();
    const auto gathering = [] {
        for (const Ref<Army>& march : Army::GetAll())
            if (march->type() == "gather")
                return march;
        return Ref<Army>();
    };
    ASSERT_TRUE(client.runUntil([&] { return bool(gathering()); })) << "the army sets out for the camp";
    journey.sandbox.advanceClockPast(gathering()->dest_time());
    ASSERT_TRUE(client.runUntil([&] {
        return drawn() && drawn()->data.integer("army_id"_k) == gathering()->id() &&
               TileExpansionUtils::GetExpansionTileState(drawn()->data) ==
                   TileExpansionUtils::TILE_RESOURCE_STATE::GATHER;
    })) << "the army gathers at the camp";
    const double pile = drawn()->data.number("r_amount"_k);
    EXPECT_FALSE(offers("radial_gather")) << "an army already gathers there";
    EXPECT_TRUE(offers("radial_recall"));
    screen.shoot("play_expansion_gathered");
    journey.sandbox.advanceClock(60);
    ASSERT_TRUE(client.runUntil([&] { return gathering() && gathering()->isReturning(); }));
    ASSERT_TRUE(client.runUntil([&] {
        return TileExpansionUtils::GetExpansionTileState(drawn()->data) ==
               TileExpansionUtils::TILE_RESOURCE_STATE::REGEN;
    })) << "the camp fills again";
    EXPECT_LT(drawn()->data.number("r_amount"_k), pile) << "the army carried part of the pile off";
    journey.sandbox.advanceClockPast(gathering()->dest_time());
    ASSERT_TRUE(client.runUntil([&] { return !gathering(); })) << "the army is home";
    EXPECT_GT(City::current()->getResourceByUID("cur_wood"), wood) << "with the camp's wood";
    // The gatherers' report names the camp at its level, and Go there leads back to it.
    readNewestReport("resource_gather_report.rml", "play_expansion_gather");
    EXPECT_EQ(screen.text("tile_name"), localize("te_lumber_camp_name"));
    EXPECT_EQ(screen.text("tile_level"), localize("gatherreport_level", {{"level", 3}}));
    EXPECT_NE(screen.text("gathered").find(localize("cur_wood_name")), std::string::npos) << screen.text("gathered");
    press("tile_goto");
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "Field"; }));
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("resource_gather_report.rml") && bool(drawn()); }));

    // Another free tile of open land takes an army's camp. While the army camps there the map shows the tile held,
    // and the tile's menu calls the army back.
    const Ref<WorldMapTile> ground = nearestTile([](const WorldMapTileData& tile) {
        const TileLocation place = tile.location();
        const int land =
            WorldScene::GetInstance()
                ->controller
                ->getTileTerrain(WorldMapLocation::IdFromParts(place.province_id, place.chunk_id, place.tile_id))
                .kind;
        return isEmpty(tile) && land != WorldMapTile::kWater && land != WorldMapTile::kBlock;
    });
    ASSERT_TRUE(ground);
    const TileLocation campsite = ground->data.location();
    tapOnMap(ground);
    ASSERT_TRUE(reaches("v_world_tile_popup.rml"));
    screen.shoot("play_tile_encamp");
    press("encamp_btn");
    ASSERT_TRUE(reaches("march_v2.rml"));
    // Clear takes back what Max gave, before Max fills the march again.
    const auto formation = [&] {
        return DocumentController::Of<FormationDocument>(screen.document(FormationScene::kDocument));
    };
    press("max_btn");
    ASSERT_TRUE(formation());
    ASSERT_GT(formation()->allocated(kSwordsman), 0);
    press("clear_btn");
    EXPECT_EQ(formation()->allocated(kSwordsman), 0);
    // A count typed in a kind's box sets how many of it go and moves its slider; the slider sets the box; and no
    // more go than the city has.
    const std::string count = "count_" + std::to_string(kSwordsman);
    const std::string slider = "slider_" + std::to_string(kSwordsman);
    const auto change = [&](const std::string& id, const std::string& value) {
        screen.find(id)->SetValue(value);
        screen.find(id)->DispatchEvent("change");
        client.frame();
    };
    change(count, "3");
    EXPECT_EQ(formation()->allocated(kSwordsman), 3);
    EXPECT_EQ(screen.find(slider)->GetValue(), "3");
    change(slider, "2");
    EXPECT_EQ(formation()->allocated(kSwordsman), 2);
    EXPECT_EQ(screen.find(count)->GetValue(), "2");
    const double idle = City::current()->countForUnit(kSwordsman);
    change(count, std::to_string(static_cast<int>(idle) + 100));
    EXPECT_LE(formation()->allocated(kSwordsman), idle);
    EXPECT_GT(formation()->allocated(kSwordsman), 2);
    press("max_btn");
    // The kingdom's time stands while the march is followed on its way.
    journey.sandbox.holdClock();
    sendMarch();
    const auto encampment = [] {
        for (const Ref<Army>& march : Army::GetAll())
            if (march->type() == WorldMapArmyGlobals::type::ENCAMP)
                return march;
        return Ref<Army>();
    };
    ASSERT_TRUE(client.runUntil([&] { return bool(encampment()); })) << "the army sets out to camp";

    // On its way the march stands in the city's timer bar, whose button offers the march's speed-ups.
    press("nav_scene");
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }));
    const auto marchTimer = [&] {
        for (int row = 1; row <= 12; ++row) {
            const Ref<rml::Element> entry = screen.find("timer_" + std::to_string(row));
            const Ref<rml::Element> icon = entry ? entry->GetElementById("timer_icon") : nullptr;
            if (icon && icon->GetAttribute("src") == "march_icon.png")
                return "timer_button_" + std::to_string(row);
        }
        return std::string();
    };
    ASSERT_TRUE(client.runUntil([&] { return !marchTimer().empty() && screen.isVisible(marchTimer()); }))
        << "the march's entry in the timer bar";
    press(marchTimer());
    ASSERT_TRUE(reaches("favor_tableview_popup.rml"));
    EXPECT_TRUE(screen.isVisible("use_btn_pi_march_speedup_half")) << "the march's own speed-ups";
    screen.shoot("play_encamp_timer");
    leave("favor_tableview_popup.rml");

    // The realm overview's march button lists the march, and its row takes the map to where the army camps.
    press("nav_scene");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("realm_btn"); }));
    press("realm_btn");
    ASSERT_TRUE(client.runUntil([&] {
        const Ref<ProvinceScene> realm = ProvinceScene::GetInstance();
        return SceneManager::GetInstance().getActiveSceneName() == "Province" && realm &&
               !realm->provinceEntries().empty() && screen.isVisible("armies_btn");
    })) << "the march button over the realm";
    EXPECT_EQ(screen.text("armies_count"), "1");
    press("armies_btn");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("army_list"); }));
    client.advance(1);
    const Ref<rml::Element> row = screen.find("army_list")->GetChild(0);
    ASSERT_TRUE(row);
    EXPECT_NE(row->GetInnerText().find(localize("armies_type_marching")), std::string::npos) << row->GetInnerText();
    screen.shoot("play_encamp_hot_key");
    EXPECT_LE(row->GetScrollWidth(), row->GetClientWidth() + 0.5) << "the march's row reads on one line";
    screen.tap(row);
    const std::string marchKey = WorldMapArmy::generateKey(Empire::current()->user_id(), Empire::current()->id(),
                                                           encampment()->city_id(), encampment()->id());
    ASSERT_TRUE(client.runUntil([&] {
        const Ref<WorldScene> world = WorldScene::GetInstance();
        return SceneManager::GetInstance().getActiveSceneName() == "Field" && world &&
               world->follow_army_key == marchKey;
    })) << "the map opens on the march and follows it";

    // The kingdom's clock stood meanwhile: it moves on to the army's arrival.
    const double standing = journey.sandbox.advanceClock(0);
    journey.sandbox.advanceClock(std::max(0.0, encampment()->dest_time() - standing) + 1);
    const auto held = [&] {
        const Ref<WorldMapTile> tile =
            WorldScene::GetInstance()->getWorldTileById(campsite.province_id, campsite.chunk_id, campsite.tile_id);
        return tile && tile->data.overlay() == WorldMapTileObject::kObjectArmy ? tile : Ref<WorldMapTile>();
    };
    ASSERT_TRUE(client.runUntil([&] { return encampment()->isEncampment() && held(); }))
        << "the camp holds its tile on the map";
    if (SceneManager::GetInstance().getActiveSceneName() != "Field")
        press("nav_scene");
    client.advance(1);
    screen.shoot("play_encamped");
    // The march list's state reads whole beside the camp's place.
    for (const Ref<rml::Element>& state : screen.find("march_list")->GetElementsByClassName("march_time"))
        EXPECT_LE(state->GetScrollWidth(), state->GetClientWidth() + 0.5) << state->GetInnerRML().str();
    const double recalls = owned("pi_march_recall");
    tapOnMap(held());
    tapRadial("Recall");
    ASSERT_TRUE(reaches("v_single_item_popup.rml"));
    press("accept");
    ASSERT_TRUE(client.runUntil([&] { return encampment()->isReturning() && !held(); }))
        << "the recall breaks the camp and frees its tile";
    EXPECT_EQ(owned("pi_march_recall"), recalls - 1);
    journey.sandbox.holdClock(false);

    // A watch fort beside the camp: its first build is called off for half of its stone, then built again. The
    // popups of water, mountains and impassable ground offer no building, so the fort goes on the nearest open land
    // that the kingdom takes.
    WorldScene::GetInstance()->moveMapToTile(target.province_id, target.chunk_id, target.tile_id);
    ASSERT_TRUE(client.runUntil([&] { return bool(drawn()); }));
    client.advance(1);
    std::vector<TileLocation> candidates;
    for (const auto& [id, tile] : WorldScene::GetInstance()->getWorldTiles())
        if (isOpenLand(tile->data))
            candidates.push_back(tile->data.location());
    const auto apart = [&](const TileLocation& place) {
        const Vector3f from = drawn()->getWorldPosition();
        const Vector3f to = tileAt(place) ? tileAt(place)->getWorldPosition() : Vector3f{1e9, 1e9, 0};
        return (to.x - from.x) * (to.x - from.x) + (to.y - from.y) * (to.y - from.y);
    };
    std::ranges::sort(candidates, {}, apart);
    const std::vector<TileLocation> nearby = candidates;
    TileLocation fortPlace{};
    const auto fort = [&] { return built("te_watch_fort"); };
    const auto fortTile = [&] {
        const Ref<WorldMapTile> tile = tileAt(fortPlace);
        return tile && tile->objects.contains("expansion.renderBuilding") ? tile : Ref<WorldMapTile>();
    };
    const auto tryBuild = [&](const std::string& uid, const TileLocation& place, bool& taken) {
        tapOnMap(tileAt(place));
        ASSERT_TRUE(reaches("v_world_tile_popup.rml"));
        press("expansion_btn");
        ASSERT_TRUE(reaches("build_list.rml"));
        press(uid);
        ASSERT_TRUE(reaches("build_new_building_page.rml"));
        tapWhenShown("upgrade_btn");
        ASSERT_TRUE(client.runUntil([&] { return built(uid) || screen.isOpen("error_popup.rml"); }));
        taken = bool(built(uid));
        if (!taken) {
            leave("error_popup.rml");
            for (const char* page : {"build_new_building_page.rml", "build_list.rml"})
                leave(page);
        }
        ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("build_new_building_page.rml"); }));
        // Built or refused, the player stays on the map the tile was chosen from.
        ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "Field"; }))
            << SceneManager::GetInstance().getActiveSceneName().value_or("");
    };
    const auto buildFort = [&] {
        for (std::size_t i = 0; i < std::min<std::size_t>(candidates.size(), 8); ++i) {
            bool taken = false;
            ASSERT_NO_FATAL_FAILURE(tryBuild("te_watch_fort", candidates[i], taken));
            if (!taken)
                continue;
            fortPlace = candidates[i];
            // The second build goes where the first stood.
            candidates = {fortPlace};
            ASSERT_TRUE(client.runUntil([&] { return fort()->inBuildAction() && fortTile(); }))
                << "the map draws the fort going up";
            return;
        }
        FAIL() << "no free tile near the camp took the fort";
    };
    ASSERT_NO_FATAL_FAILURE(buildFort());
    const double stone = City::current()->getResourceByUID("cur_stone");
    ASSERT_NO_FATAL_FAILURE(openAtWork(fortTile()));
    EXPECT_TRUE(screen.isVisible("cancel_btn"));
    press("cancel_btn");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("build_twobtn_popup.rml"); }));
    press("ok");
    ASSERT_TRUE(client.runUntil([&] { return !fort() && !fortTile(); })) << "the fort leaves its tile";
    EXPECT_TRUE(client.runUntil([&] { return !screen.isOpen("build_upgrade_page.rml"); }))
        << "the page of a fort that is gone closes";
    EXPECT_TRUE(client.runUntil([&] { return City::current()->getResourceByUID("cur_stone") >= stone + 150; }))
        << City::current()->getResourceByUID("cur_stone") << " after " << stone;
    ASSERT_NO_FATAL_FAILURE(buildFort());
    ASSERT_NO_FATAL_FAILURE(openAtWork(fortTile()));
    press("speedup_btn");
    ASSERT_TRUE(client.runUntil([&] { return fort()->getLevel() == 1 && !fort()->inProgress(); }));
    leave("build_upgrade_page.rml");

    // A touch on the standing fort lights the player's own tiles that it guards, until the next touch.
    ASSERT_TRUE(client.runUntil([&] { return bool(fortTile()); }));
    // The taps on the fort while it went up lit the camp too, until the map is touched again; a second tap closes the
    // camp's own menu.
    tapOnMap(drawn());
    tapOnMap(drawn());
    ASSERT_FALSE(WorldRadialMenu::IsMenuOpen());
    const std::optional<ColorB> campTint = drawn()->tint;
    ASSERT_NE(campTint, TileConstants::kColorGold);
    tapOnMap(fortTile());
    ASSERT_TRUE(client.runUntil([&] { return drawn() && drawn()->tint == TileConstants::kColorGold; }))
        << "the camp beside the fort is guarded";
    screen.shoot("play_expansion_guarded");
    tapOnMap(drawn());
    EXPECT_EQ(drawn()->tint, campTint);

    // An obelisk stands on two by two tiles, and the map draws it from the tile that it was built on.
    ASSERT_FALSE(WorldRadialMenu::IsMenuOpen()) << "the touch that ended the light closed the fort's menu";
    std::optional<TileLocation> obeliskPlace;
    for (const TileLocation& place : nearby) {
        if (obeliskPlace || place == fortPlace || !tileAt(place) || !isOpenLand(tileAt(place)->data))
            continue;
        bool taken = false;
        ASSERT_NO_FATAL_FAILURE(tryBuild("te_obelisk", place, taken));
        if (taken)
            obeliskPlace = place;
    }
    ASSERT_TRUE(obeliskPlace) << "no free tile near the camp took the obelisk";
    const auto obeliskTile = [&] {
        const Ref<WorldMapTile> tile = tileAt(*obeliskPlace);
        return tile && tile->objects.contains("expansion.renderBuilding") ? tile : Ref<WorldMapTile>();
    };
    ASSERT_TRUE(client.runUntil([&] { return bool(obeliskTile()); })) << "the map draws the obelisk going up";
    EXPECT_EQ(obeliskTile()->delegate, &MonumentTileExpansionDelegate::GetInstance());
    ASSERT_NO_FATAL_FAILURE(openAtWork(obeliskTile()));
    press("speedup_btn");
    ASSERT_TRUE(
        client.runUntil([&] { return built("te_obelisk")->getLevel() == 1 && !built("te_obelisk")->inProgress(); }));
    leave("build_upgrade_page.rml");
    ASSERT_TRUE(client.runUntil([&] { return bool(obeliskTile()); }));
    client.advance(1);
    screen.shoot("play_expansion_obelisk");
    expectSettledOnceAnswered();
}

} // namespace
} // namespace veldrane
