#include "support/AllianceJourney.h"

// Alliances: the territory's research, its banner and farmstead, and the research of the alliance.

namespace veldrane {
namespace {

TEST(AllianceJourney, DonationsToTheTerritoryResearchLetTheFounderRaiseABannerAndAFarmsteadWithinItsLand) {
    Journey journey;
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(journey.reachGame());
    NetController::GetInstance().netRequest(
        {.controller = "alliance", .action = "create_alliance", .params = {{"name", "Tillers"}, {"tag", "TIL"}}});
    ASSERT_TRUE(client.runUntil([] { return AllianceController::GetInstance().hasAlliance(); }, kPatience));
    EXPECT_EQ(TerritoryBuildingUtils::GetCategoryInfo("territory_gather").placeable, 0);
    EXPECT_EQ(
        TerritoryBuildingUtils::GetCategoryInfo("territory_gather").donatable.at("alliance_research_donated_territory"),
        2)
        << "the territory research's own limit is still untouched";

    // The alliance page leads to its territory research, whose details take the members' donations.
    Popup::CloseAll();
    UINavMenu::GetInstance().loadAllianceUI();
    ASSERT_TRUE(showsSoon(client, screen, "territory_button"));
    EXPECT_TRUE(screen.isVisible("territory_badge")) << "donations are still open";
    shoot(client, "alliance_overview_links");
    screen.tap("territory_button");
    ASSERT_TRUE(showsSoon(client, screen, "research_a_homesteads"));
    client.advance(1);
    shoot(client, "alliance_research_territory");
    screen.tap("research_a_homesteads");
    ASSERT_TRUE(showsSoon(client, screen, "details_btn"));
    screen.tap("details_btn");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("research_details.rml"); }));
    ASSERT_TRUE(showsSoon(client, screen, "req_cur_wood/right_btn"));
    EXPECT_EQ(screen.text("daily_donation_text"), localize("daily_donation_text", {{"cur", 0}, {"max", 2}}));
    EXPECT_FALSE(screen.isVisible("research_btn")) << "a member donates; nobody starts the alliance's research";
    EXPECT_FALSE(screen.isVisible("countdown_container"));
    EXPECT_FALSE(screen.isVisible("benefits_heading")) << "the homesteads give no bonus to list";
    shoot(client, "alliance_research_donate");
    screen.tap("req_cur_wood/right_btn");
    ASSERT_TRUE(client.runUntil([] { return AllianceResearch::GetLevel("research_a_homesteads") == 1; }, kPatience));
    ASSERT_TRUE(client.runUntil(
        [&] { return screen.text("daily_donation_text") == localize("daily_donation_text", {{"cur", 1}, {"max", 2}}); },
        kPatience));
    EXPECT_TRUE(screen.isVisible("countdown_container")) << "the day's limit counts down once used";
    client.advance(1.5);
    EXPECT_FALSE(screen.text("countdown_timer").empty());
    shoot(client, "alliance_research_donated");

    // A donation to the alliance's growth counts against the founder's own daily limit, which the donation reset that a
    // new player holds gives back, used from the player's items.
    const auto donations = [] {
        const AllianceResearchLimit* limit = AllianceResearchUtils::getAllianceResearchLimit();
        return limit ? limit->getTimesUsed() : -1;
    };
    ASSERT_TRUE(openSharedHarvestDetails(journey));
    ASSERT_EQ(donations(), 0);
    ASSERT_TRUE(showsSoon(client, screen, "req_cur_food/right_btn"));
    screen.tap("req_cur_food/right_btn");
    ASSERT_TRUE(client.runUntil([&] { return donations() == 1; }, kPatience));
    const auto resets = [] { return FavorItem::GetByUID("pi_donation_reset")->getCount(); };
    ASSERT_EQ(resets(), 1);
    Popup::CloseAll();
    closeAllNavDocuments();
    for (const char* id : {"nav_items", "my_items_tab", "misc_tab"}) {
        ASSERT_TRUE(showsSoon(client, screen, id));
        screen.tap(id);
        client.advance(0.5);
    }
    // The list makes cells only for the rows in view, so a player scrolls up, then down, to the item.
    for (int drag = 0; drag < 20 && !screen.find("use_btn_pi_donation_reset"); ++drag) {
        screen.drag("store_table", {0, drag < 5 ? 300.0f : -300.0f});
        client.advance(0.5);
    }
    ASSERT_TRUE(showsSoon(client, screen, "use_btn_pi_donation_reset"));
    screen.tap("use_btn_pi_donation_reset");
    ASSERT_TRUE(client.runUntil([&] { return resets() == 0 && donations() == 0; }, kPatience));
    ASSERT_TRUE(openSharedHarvestDetails(journey));
    const double most = AllianceResearchUtils::getAllianceResearchLimit()->getMaxLimitWithBonus();
    EXPECT_TRUE(client.runUntil(
        [&] {
            return screen.text("daily_donation_text") == localize("daily_donation_text", {{"cur", 0}, {"max", most}});
        },
        kPatience))
        << screen.text("daily_donation_text");
    shoot(client, "alliance_research_donation_reset");

    const TerritoryBuildingUtils::CategoryInfo gathering = TerritoryBuildingUtils::GetCategoryInfo("territory_gather");
    EXPECT_EQ(gathering.placeable, 1);
    EXPECT_EQ(gathering.count, 0);
    EXPECT_EQ(gathering.limit, 1) << "one research of the category counts toward the placing limit";
    EXPECT_TRUE(gathering.donatable.empty()) << "the researched level leaves nothing to donate toward";
    EXPECT_EQ(TerritoryBuildingUtils::GetCategoryInfo("territory_hub").placeable, 2) << "a banner and a fortress";
    EXPECT_EQ(TerritoryBuildingUtils::GetBadgeCount(), 4)
        << "the founder may place a banner, a fortress, a watchtower and a farmstead";

    // The founder's profile counts the donation among the alliance's territory donations.
    Popup::CloseAll();
    ASSERT_TRUE(showsSoon(client, screen, "nav_more"));
    screen.tap("nav_more");
    ASSERT_TRUE(showsSoon(client, screen, "more_profile"));
    screen.tap("more_profile");
    ASSERT_TRUE(showsSoon(client, screen, "stat_alliance_territory_donation_count"));
    EXPECT_EQ(screen.text("stat_alliance_territory_donation_count"), "1");
    EXPECT_EQ(screen.text("stat_alliance_territory_donation_amounts_total"), NumberFormatter::localize(1500));
    EXPECT_EQ(screen.text("note_battles_won"), "Battles the player has won.");
    EXPECT_EQ(screen.text("note_win_lose_ratio"), "Battles won for each battle lost.");
    shoot(client, "alliance_profile_donations");
    screen.pressBack();
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("profile.rml"); }, kPatience));

    // On the map, the banner claims the land around it, within which the farmstead may then stand.
    Popup::CloseAll();
    UINavMenu::GetInstance().loadWorldScene();
    ASSERT_TRUE(client.runUntil([] { return WorldScene::GetInstance() && City::current()->map(); }, kPatience));
    const TileLocation city = *City::current()->map();
    ASSERT_TRUE(client.runUntil([&] { return openPlaceNear(city, 1, 4).has_value(); }, kPatience));
    const TileLocation bannerPlace = *openPlaceNear(city, 1, 4);
    Reach reach;
    ASSERT_TRUE(placeTerritory(journey, bannerPlace, "territory_banner", reach));
    EXPECT_TRUE(reach.valid) << "a banner powers itself on free land";
    EXPECT_GT(reach.claimed, 1u);
    EXPECT_EQ(reach.text, localize("territory_build_reach", {{"count", static_cast<double>(reach.claimed)}}));
    EXPECT_EQ(reach.towerNote, localize("territory_error_outside_territory"));
    EXPECT_TRUE(TerritoryManager::GetInstance().getHighlight().empty()) << "the shown reach goes with the popup";
    EXPECT_EQ(TerritoryBuildingUtils::GetCategoryInfo("territory_hub").count, 1);
    journey.sandbox.advanceClock(61);
    ASSERT_TRUE(client.runUntil(
        [&] {
            return TerritoryManager::GetInstance().isOwner(bannerPlace.province_id, bannerPlace.chunk_id,
                                                           bannerPlace.tile_id);
        },
        kPatience))
        << "the banner's land is the alliance's";
    const std::optional<TileLocation> farmPlace = openPlaceNear(bannerPlace, 2, 3);
    ASSERT_TRUE(farmPlace);
    ASSERT_TRUE(placeTerritory(journey, *farmPlace, "territory_farmstead", reach));
    EXPECT_EQ(reach.text, "Claims no new land here.") << "a farmstead claims nothing beyond the banner's land";
    client.advance(1);
    shoot(client, "alliance_territory_map");
    EXPECT_EQ(TerritoryBuildingUtils::GetBadgeCount(), 2) << "the fortress and the watchtower are still to place";

    // The founder sees the alliance's land in its own colour; a player of no alliance who looks there sees it in the
    // colour of a rival's.
    const auto tinted = [](const TerritoryVISMap::Texel& colour) {
        return std::ranges::find(TerritoryVISMap::GetInstance().colorTexels(), colour) !=
               TerritoryVISMap::GetInstance().colorTexels().end();
    };
    const auto ownAlliance =
        static_cast<TerritoryVISMap::AllianceId>(AllianceController::GetInstance().getAllianceId());
    const TerritoryVISMap::Texel friendly = TerritoryVISMap::colorForFriendAlliance(ownAlliance);
    const TerritoryVISMap::Texel rival = TerritoryVISMap::colorForEnemyAlliance(ownAlliance);
    ASSERT_NE(friendly, rival);
    EXPECT_TRUE(tinted(friendly));
    EXPECT_FALSE(tinted(rival));
    {
        Journey stranger(journey.sandbox);
        ASSERT_TRUE(stranger.reachGame());
        Popup::CloseAll();
        UINavMenu::GetInstance().loadWorldScene();
        ASSERT_TRUE(stranger.client.runUntil([] { return WorldScene::GetInstance() != nullptr; }, kPatience));
        WorldScene::OpenTo(bannerPlace);
        ASSERT_TRUE(stranger.client.runUntil([&] { return tinted(rival); }, kPatience))
            << "the stranger sees the alliance's land as a rival's";
        EXPECT_FALSE(tinted(friendly));
        stranger.client.advance(1);
        shoot(stranger.client, "alliance_territory_rival");
    }
    client.activate();

    // Once it stands, the bots' raids wear the farmstead down, and the founder repairs it from its tile's menu.
    const auto farmstead = [&] { return AllianceTerritoryBuilding::GetByTile(*farmPlace); };
    journey.sandbox.advanceClock(91);
    ASSERT_TRUE(client.runUntil([&] { return farmstead() && farmstead()->isConstructed(); }, kPatience));
    EXPECT_FALSE(farmstead()->canRepair()) << "nothing to repair yet";
    const std::int64_t founder = NetSession::GetCurrent().getUserId();
    // Past the new player's shield, and open to the bots' acts for the while.
    setNewPlayerShield(journey.sandbox, founder, false);
    journey.sandbox.kingdom({{"bots_act_on_players", true}});
    // The bots raid in turn until one has struck it, as the kingdom keeps it; a further blow could bring it down.
    const auto struck = [&] {
        for (const auto& [key, kept] :
             journey.sandbox.savedPlayer(founder)["records"]["AllianceTerritoryBuilding"].fields())
            if (kept["chunk_id"].integer() == farmPlace->chunk_id && kept["tile_id"].integer() == farmPlace->tile_id)
                return kept["drain"]["updated_amount"].number() < kept["drain"]["start_amount"].number();
        return false;
    };
    for (int turn = 0; turn < 90 && !struck(); ++turn)
        journey.sandbox.kingdom({{"act", 0}, {"move", "raid_territory"}});
    journey.sandbox.kingdom({{"bots_act_on_players", false}});
    ASSERT_TRUE(client.runUntil([&] { return farmstead()->canRepair(); }, kPatience)) << "no raid reached it";
    const Ref<WorldScene> world = WorldScene::GetInstance();
    world->moveMapToTile(farmPlace->province_id, farmPlace->chunk_id, farmPlace->tile_id);
    client.advance(0.5);
    tapTile(client, *world->getWorldTileById(farmPlace->province_id, farmPlace->chunk_id, farmPlace->tile_id));
    client.advance(1);
    tapRadialButton(client, localize("radial_repair"));
    ASSERT_TRUE(client.runUntil([&] { return farmstead()->number("repairing"_k) > 0; }, kPatience));
    EXPECT_FALSE(farmstead()->canRepair()) << "a repair under way takes no other";

    // A Territory Teleport from the bag leads to the alliance's fortress on the map, where a teleport would use it;
    // while there is none it says so.
    const FavorItem* teleport = FavorItem::GetByUID("pi_alliance_territory_teleport");
    ASSERT_TRUE(teleport);
    journey.sandbox.setRecords(
        founder,
        {{"EmpireInventory", {{std::to_string(teleport->id()), {{"item_id", teleport->id()}, {"item_count", 1}}}}}});
    ASSERT_TRUE(client.runUntil([&] { return teleport->getCount() == 1; }, kPatience));
    const auto useTeleport = [&] {
        Popup::CloseAll();
        closeAllNavDocuments();
        for (const char* id : {"nav_items", "my_items_tab", "combat_tab"}) {
            if (!showsSoon(client, screen, id))
                return false;
            screen.tap(id);
            client.advance(0.5);
        }
        const std::string use = "use_btn_pi_alliance_territory_teleport";
        for (int drag = 0; drag < 20 && !screen.find(use); ++drag) {
            screen.drag("store_table", {0, drag < 5 ? 300.0f : -300.0f});
            client.advance(0.5);
        }
        if (!showsSoon(client, screen, use))
            return false;
        screen.tap(use);
        return true;
    };
    ASSERT_TRUE(useTeleport());
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("error_popup.rml"); }, kPatience));
    EXPECT_EQ(screen.text("description"), localize("no_crew_hq"));
    screen.tap("ok");
    EXPECT_EQ(teleport->getCount(), 1);
    // The fortress claims land of its own, a little way from the banner.
    Popup::CloseAll();
    closeAllNavDocuments();
    UINavMenu::GetInstance().loadWorldScene();
    ASSERT_TRUE(client.runUntil([] { return bool(WorldScene::GetInstance()); }, kPatience));
    world->moveMapToTile(bannerPlace.province_id, bannerPlace.chunk_id, bannerPlace.tile_id);
    ASSERT_TRUE(client.settle());
    // Clear of the farmstead, whose tiles beyond its anchor the map shows as open land.
    const std::optional<TileLocation> fortressPlace =
        openPlaceNear(bannerPlace, 2, 12, {*farmPlace, bannerPlace, city}, 1);
    ASSERT_TRUE(fortressPlace);
    // The tile's popup of alliance buildings closes from its corner and by the back key, building nothing.
    for (const bool byBack : {false, true}) {
        tapTile(client,
                *world->getWorldTileById(fortressPlace->province_id, fortressPlace->chunk_id, fortressPlace->tile_id));
        ASSERT_TRUE(showsSoon(client, screen, "territory_btn"));
        screen.tap("territory_btn");
        ASSERT_TRUE(showsSoon(client, screen, "kind_territory_fortress_01/build"));
        if (byBack)
            screen.pressBack();
        else
            screen.tap("close");
        ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("territory_build_popup.rml"); }, kPatience))
            << (byBack ? "back" : "close");
        ASSERT_TRUE(client.settle());
    }
    EXPECT_EQ(AllianceTerritoryBuilding::CountForBuilding("territory_fortress_01"), 0);
    // Its picture shows the reach as its name does.
    ASSERT_TRUE(placeTerritory(journey, *fortressPlace, "territory_fortress_01", reach, "icon"))
        << screen.text("description");
    EXPECT_TRUE(reach.valid) << "a fortress powers itself";
    EXPECT_GT(reach.claimed, 1u);
    shoot(client, "alliance_territory_fortress");
    // From the player's own city, the item now brings the map to the fortress, and is kept for the teleport.
    world->moveMapToTile(city.province_id, city.chunk_id, city.tile_id);
    client.advance(0.5);
    ASSERT_TRUE(useTeleport());
    const auto nearestToTheMiddle = [] {
        const Ref<WorldScene> scene = WorldScene::GetInstance();
        std::optional<TileLocation> found;
        double nearest = 0;
        const Vector3f middle = scene->getCameraPosition();
        for (const auto& [id, tile] : scene->getWorldTiles()) {
            const Vector3f place = tile->getWorldPosition();
            const double away =
                (place.x - middle.x) * (place.x - middle.x) + (place.y - middle.y) * (place.y - middle.y);
            if (!found || away < nearest) {
                found = tile->data.location();
                nearest = away;
            }
        }
        return found;
    };
    ASSERT_TRUE(client.runUntil(
        [&] {
            if (SceneManager::GetInstance().getActiveSceneName() != WorldScene::GetName())
                return false;
            const std::optional<TileLocation> middle = nearestToTheMiddle();
            if (!middle)
                return false;
            const MapPoint seen = pointOf(*middle);
            const MapPoint fortress = pointOf(*fortressPlace);
            return std::max(std::abs(seen.x - fortress.x), std::abs(seen.y - fortress.y)) <= 1;
        },
        kPatience))
        << "the map stands at its fortress";
    EXPECT_EQ(teleport->getCount(), 1);
    shoot(client, "alliance_territory_teleport_to_fortress");

    // The farmstead's repair fills it up again over its time.
    journey.sandbox.advanceClock(601);
    ASSERT_TRUE(client.runUntil(
        [&] {
            const AllianceTerritoryBuilding::Drain drain = farmstead()->getDrainInfo();
            return farmstead()->number("repairing"_k) <= 0 && drain.amount >= drain.total;
        },
        kPatience))
        << "the repair ended";

    // Raids bring it down; it stands as a ruin on its tile for an hour, and then its land is open again.
    const auto keptFarmstead = [&] {
        for (const auto& [key, kept] :
             journey.sandbox.savedPlayer(founder)["records"]["AllianceTerritoryBuilding"].fields())
            if (kept["chunk_id"].integer() == farmPlace->chunk_id && kept["tile_id"].integer() == farmPlace->tile_id)
                return kept;
        return Value();
    };
    journey.sandbox.kingdom({{"bots_act_on_players", true}});
    for (int turn = 0; turn < 600 && keptFarmstead()["destroyed_ts"].number() <= 0; ++turn)
        journey.sandbox.kingdom({{"act", 0}, {"move", "raid_territory"}});
    journey.sandbox.kingdom({{"bots_act_on_players", false}});
    ASSERT_TRUE(client.runUntil([&] { return farmstead() && farmstead()->number("destroyed_ts"_k) > 0; }, kPatience))
        << "no raids brought it down";
    EXPECT_FALSE(farmstead()->canRepair()) << "a ruin is not repaired";
    world->moveMapToTile(farmPlace->province_id, farmPlace->chunk_id, farmPlace->tile_id);
    client.advance(1);
    shoot(client, "alliance_territory_ruin");
    const auto farmTile = [&] {
        return WorldScene::GetInstance()->getWorldTileById(farmPlace->province_id, farmPlace->chunk_id,
                                                           farmPlace->tile_id);
    };
    ASSERT_TRUE(client.runUntil(
        [&] { return farmTile() && farmTile()->data.overlay() == WorldMapTileObject::kObjectAllianceTerritory; },
        kPatience));
    // The level plaques drawn in the tile's level layer.
    const auto plaques = [&] {
        std::size_t count = 0;
        if (const Ref<scenegraph::Node> levels = WorldTileDelegate::getLevelOverlayNode(*farmTile()))
            for (const Ref<scenegraph::Node>& node : levels->getChildren())
                count += node->getChildren().size();
        return count;
    };
    EXPECT_GT(plaques(), 0u) << "the ruin keeps its plaque";
    journey.sandbox.advanceClock(3601);
    ASSERT_TRUE(client.runUntil([&] { return !farmstead(); }, kPatience)) << "the ruin is gone";
    ASSERT_TRUE(client.runUntil(
        [&] { return farmTile() && farmTile()->data.overlay() == WorldMapTileObject::kObjectNone; }, kPatience))
        << "the tile is open land again";
    EXPECT_EQ(plaques(), 0u) << "the building's plaque went with it";
    EXPECT_EQ(TerritoryBuildingUtils::GetCategoryInfo("territory_gather").count, 0);
    client.advance(1);
    shoot(client, "alliance_territory_ruin_cleared");

    // In the alliance's land the map's teleport takes the Territory Teleport kept in the bag, and the city moves there
    // with it.
    ASSERT_EQ(teleport->getCount(), 1);
    world->moveMapToTile(fortressPlace->province_id, fortressPlace->chunk_id, fortressPlace->tile_id);
    client.advance(1);
    std::vector<Ref<WorldMapTile>> inLand;
    ASSERT_TRUE(client.runUntil(
        [&] {
            inLand.clear();
            for (const auto& [id, tile] : world->getWorldTiles()) {
                const TileLocation at = tile->data.location();
                if (WorldMapTileData::GetTileType(tile->data) == WorldMapTileData::Type::None &&
                    takesBuildings(*tile) &&
                    TerritoryManager::GetInstance().isOwner(at.province_id, at.chunk_id, at.tile_id))
                    inLand.push_back(tile);
            }
            return !inLand.empty();
        },
        kPatience))
        << "open land in the alliance's territory";
    const auto confirmButton = [&] {
        const Ref<TeleportMenuRenderer> menu = WorldRadialMenu::current().as<TeleportMenuRenderer>();
        return menu && menu->data() && menu->data()->item_uid == "pi_alliance_territory_teleport"
                   ? world->menuLayer()->findNamedSubNode("btn_confirm_radial_Image1")
                   : nullptr;
    };
    bool moved = false;
    // A city wants room around it, which a free tile may lack: the kingdom says so, and the next one is tried.
    for (std::size_t tried = 0; !moved && tried < inLand.size() && tried < 8; ++tried) {
        const TileLocation target = inLand[tried]->data.location();
        world->moveMapToTile(target.province_id, target.chunk_id, target.tile_id);
        client.advance(0.5);
        tapTile(client, *inLand[tried]);
        client.advance(1);
        ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("v_world_tile_popup.rml"); }))
            << strings::join(screen.documents(), ", ");
        screen.tap("teleport_btn");
        ASSERT_TRUE(client.runUntil([&] { return bool(confirmButton()); }, kPatience))
            << "the placement menu takes the Territory Teleport";
        if (tried == 0) {
            client.advance(0.5);
            shoot(client, "alliance_territory_teleport_menu");
        }
        input::Cursor press;
        press.phase = input::CursorPhase::Up;
        press.changedLocation = ZRGraphics::windowToDevice(confirmButton()->getScreenPosition(*world->getCamera()));
        world->onCursorPress(press);
        ASSERT_TRUE(client.runUntil(
            [&] { return City::current()->map() == target || screen.isOpen("error_popup.rml"); }, kPatience));
        moved = City::current()->map() == target;
        if (!moved) {
            EXPECT_EQ(screen.text("description"), "That tile is taken.");
            screen.tap("ok");
            client.advance(0.5);
        }
    }
    ASSERT_TRUE(moved) << "the city stands in the alliance's land";
    EXPECT_GE(std::ranges::count(journey.sandbox.requests(), "inventory/use_alliance_territory_teleport"), 1);
    EXPECT_TRUE(client.runUntil([&] { return teleport->getCount() == 0; }, kPatience)) << "the item is spent";
}

/// An alliance's research that takes time: the donation that pays its last cost starts it, the tree's bar counts it
/// down and offers the alliance's own speed-ups, no other research of the alliance takes donations meanwhile, and
/// every member is told when it ends.
TEST(AllianceJourney, AResearchOfTheAllianceRunsOnTheTreesBarIsSpedUpThereAndEndsWithANote) {
    Journey journey;
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(journey.reachGame());
    NetController::GetInstance().netRequest(
        {.controller = "alliance", .action = "create_alliance", .params = {{"name", "Masons"}, {"tag", "MSN"}}});
    ASSERT_TRUE(client.runUntil([] { return AllianceController::GetInstance().hasAlliance(); }, kPatience));
    const int bulwark = Research::GetByUID("research_a_bulwark")->id();
    const auto running = [bulwark] {
        const Ref<AllianceResearch> record = AllianceResearch::GetForAlliance(bulwark);
        return record && record->isResearching();
    };
    const auto openDetails = [&](const char* uid) {
        Popup::CloseAll();
        closeAllNavDocuments();
        UINavMenu::GetInstance().loadAllianceUI();
        for (const char* id : {"research_button", uid, "details_btn"}) {
            if (!showsSoon(client, screen, id))
                return false;
            screen.tap(id);
        }
        return client.runUntil([&] { return screen.isOpen("research_details.rml"); }, kPatience);
    };

    // The founder pays both of Bulwark's costs; the second starts its twenty minutes.
    ASSERT_TRUE(openDetails("research_a_bulwark"));
    ASSERT_TRUE(showsSoon(client, screen, "req_cur_stone/right_btn"));
    screen.tap("req_cur_stone/right_btn");
    ASSERT_TRUE(client.runUntil(
        [] { return AllianceResearch::GetItemDonationCount("research_a_bulwark", "cur_stone") > 0; }, kPatience));
    ASSERT_TRUE(showsSoon(client, screen, "req_cur_wood/right_btn"));
    screen.tap("req_cur_wood/right_btn");
    ASSERT_TRUE(client.runUntil(running, kPatience));
    EXPECT_EQ(AllianceResearch::GetLevel("research_a_bulwark"), 0) << "the level is not reached yet";
    EXPECT_TRUE(AllianceResearchUtils::isResearchQueueFull());
    ASSERT_TRUE(client.runUntil([&] { return !screen.isVisible("req_cur_wood/right_btn"); }, kPatience))
        << "a running research takes no donations";
    // The page says that the level is under way, where it listed the paid costs as unpaid, and offers its speed-up.
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("speedup_btn"); }, kPatience));
    EXPECT_EQ(screen.text("running_text"), localize("research_details_alliance_running"));
    EXPECT_FALSE(screen.isVisible("mid_div"));
    EXPECT_FALSE(screen.isVisible("takes_heading"));
    shoot(client, "alliance_research_running_details");
    screen.tap("speedup_btn");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("favor_tableview_popup.rml"); }, kPatience));
    EXPECT_TRUE(showsSoon(client, screen, "button_pi_alliance_research_speedup_15m")) << "the alliance's speed-ups";
    screen.pressBack();
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("favor_tableview_popup.rml"); }, kPatience));

    // Another research of the alliance waits for the place: its costs take no donations, and it says how long.
    ASSERT_TRUE(openDetails("research_a_harvest"));
    ASSERT_TRUE(client.runUntil(
        [&] { return screen.text("mid_div").find(localize("research_queue_full")) != std::string::npos; }, kPatience))
        << screen.text("mid_div");
    EXPECT_FALSE(screen.isVisible("req_cur_food/right_btn"));
    shoot(client, "alliance_research_queue_full");

    // The tree's bar runs the research, with a speed-up and no call for help.
    ASSERT_TRUE(openDetails("research_a_bulwark"));
    screen.pressBack();
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("research_details.rml"); }, kPatience));
    Popup::CloseAll();
    ASSERT_TRUE(client.runUntil([&] { return !screen.hasClass("research_timer_1", "hide"); }, kPatience));
    ASSERT_TRUE(client.runUntil(
        [&] { return screen.text("research_timer_1/timebar_speedup_btn") == localize("timer_speedup_button"); },
        kPatience))
        << screen.text("research_timer_1");
    shoot(client, "alliance_research_timer");
    const double ends = *AllianceResearch::GetForAlliance(bulwark)->ends();
    screen.tap("research_timer_1/timebar_speedup_btn");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("favor_tableview_popup.rml"); }, kPatience));
    ASSERT_TRUE(showsSoon(client, screen, "button_pi_alliance_research_speedup_15m"));
    EXPECT_FALSE(screen.isVisible("use_btn_pi_research_speedup_5m")) << "only the alliance's own speed-ups";
    shoot(client, "alliance_research_speedups");
    screen.tap("button_pi_alliance_research_speedup_15m");
    const auto spedUp = [&] {
        const Ref<AllianceResearch> record = AllianceResearch::GetForAlliance(bulwark);
        return record->ends() && *record->ends() <= ends - 900;
    };
    // The gold it costs may first be confirmed.
    ASSERT_TRUE(client.runUntil([&] { return spedUp() || screen.isVisible("ok"); }, kPatience));
    if (!spedUp()) {
        shoot(client, "alliance_research_speedup_price");
        screen.tap("ok");
    }
    ASSERT_TRUE(client.runUntil(spedUp, kPatience)) << "bought and used at once";
    EXPECT_TRUE(running());

    // The kingdom ends it when its time is over, and the founder is told.
    Popup::CloseAll();
    closeAllNavDocuments();
    Toasts::clearToastTable();
    journey.sandbox.advanceClock(301);
    ASSERT_TRUE(client.runUntil([] { return AllianceResearch::GetLevel("research_a_bulwark") == 1; }, kPatience));
    EXPECT_FALSE(running());
    EXPECT_FALSE(AllianceResearchUtils::isResearchQueueFull()) << "the place is free again";
    ASSERT_TRUE(client.runUntil(
        [] {
            return std::ranges::any_of(Toasts::getToasts(), [](const Toast& toast) {
                return toast.unlocalized_title == "toast_alliance_research_complete_title";
            });
        },
        kPatience));
    shoot(client, "alliance_research_complete");
    ASSERT_TRUE(openDetails("research_a_harvest"));
    EXPECT_TRUE(showsSoon(client, screen, "req_cur_food/right_btn")) << "the next research takes donations again";
}

/// A level of the alliance's research may ask for items as well as resources: the member gives them from the bag on
/// the details page, as a resource is given, and the row counts them as given.
TEST(AllianceJourney, AMemberGivesTheItemsThatALevelOfTheAlliancesResearchAsksFor) {
    Journey journey;
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(journey.reachGame());
    NetController::GetInstance().netRequest(
        {.controller = "alliance", .action = "create_alliance", .params = {{"name", "Reapers"}, {"tag", "RPR"}}});
    ASSERT_TRUE(client.runUntil([] { return AllianceController::GetInstance().hasAlliance(); }, kPatience));
    // The first level of Shared Harvest takes food and wood.
    ASSERT_TRUE(openSharedHarvestDetails(journey));
    EXPECT_FALSE(screen.find("req_pi_harvest_boost")) << "the first level asks for no item";
    ASSERT_TRUE(showsSoon(client, screen, "req_cur_food/right_btn"));
    screen.tap("req_cur_food/right_btn");
    ASSERT_TRUE(client.runUntil(
        [] { return AllianceResearch::GetItemDonationCount("research_a_harvest", "cur_food") > 0; }, kPatience));
    ASSERT_TRUE(showsSoon(client, screen, "req_cur_wood/right_btn"));
    screen.tap("req_cur_wood/right_btn");
    ASSERT_TRUE(client.runUntil([] { return AllianceResearch::GetLevel("research_a_harvest") == 1; }, kPatience));

    // The second asks for two Harvest Boosts besides. With none in the bag, the row's button stays grey.
    const std::int64_t founder = NetSession::GetCurrent().getUserId();
    const FavorItem& boost = *FavorItem::GetByUID("pi_harvest_boost");
    const auto hold = [&](int count) {
        journey.sandbox.setRecords(
            founder,
            {{"EmpireInventory", {{std::to_string(boost.id()), {{"item_id", boost.id()}, {"item_count", count}}}}}});
        return client.runUntil([&] { return boost.getCount() == count; }, kPatience);
    };
    ASSERT_TRUE(hold(0));
    ASSERT_TRUE(openSharedHarvestDetails(journey));
    ASSERT_TRUE(showsSoon(client, screen, "req_pi_harvest_boost/right_btn"));
    EXPECT_TRUE(screen.hasClass("req_pi_harvest_boost/right_btn", "disabled")) << "nothing to give";
    ASSERT_TRUE(hold(3));
    ASSERT_TRUE(openSharedHarvestDetails(journey));
    ASSERT_TRUE(
        client.runUntil([&] { return !screen.hasClass("req_pi_harvest_boost/right_btn", "disabled"); }, kPatience));
    EXPECT_EQ(screen.text("req_pi_harvest_boost/right_btn"),
              localize("research_details_donate", {{"amount", comma_format(2)}}));
    shoot(client, "alliance_research_item_cost");
    screen.tap("req_pi_harvest_boost/right_btn");
    ASSERT_TRUE(client.runUntil(
        [] { return AllianceResearch::GetItemDonationCount("research_a_harvest", "pi_harvest_boost") == 2; },
        kPatience));
    ASSERT_TRUE(client.runUntil([&] { return boost.getCount() == 1; }, kPatience)) << "two left the bag";
    ASSERT_TRUE(client.runUntil([&] { return !screen.isVisible("req_pi_harvest_boost/right_btn"); }, kPatience))
        << "the row is paid";
    EXPECT_EQ(AllianceResearch::GetLevel("research_a_harvest"), 1) << "food and wood are still missing";
    shoot(client, "alliance_research_item_given");

    // A day on, the day's donations start again: the countdown under them ends, and the page counts none used.
    ASSERT_TRUE(screen.isVisible("countdown_container"));
    const double most = AllianceResearchUtils::getAllianceResearchLimit()->getMaxLimitWithBonus();
    journey.sandbox.advanceClock(kDay + 1);
    client.skip(kDay + 1);
    ASSERT_TRUE(client.runUntil(
        [&] {
            return screen.text("daily_donation_text") == localize("daily_donation_text", {{"cur", 0}, {"max", most}}) &&
                   !screen.isVisible("countdown_container");
        },
        kPatience))
        << screen.text("daily_donation_text");
    // The page opened again counts none used either, though the kingdom keeps the spent day's count until the next
    // donation.
    ASSERT_TRUE(openSharedHarvestDetails(journey));
    ASSERT_TRUE(showsSoon(client, screen, "daily_donation_text"));
    EXPECT_EQ(screen.text("daily_donation_text"), localize("daily_donation_text", {{"cur", 0}, {"max", most}}));
    EXPECT_FALSE(screen.isVisible("countdown_container"));

    // The founder disbands the alliance: the records of its research go with it.
    ASSERT_FALSE(AllianceResearch::GetAll().empty());
    Popup::CloseAll();
    closeAllNavDocuments();
    UINavMenu::GetInstance().loadAllianceUI();
    ASSERT_TRUE(showsSoon(client, screen, "leave_button"));
    screen.tap("leave_button");
    ASSERT_TRUE(showsSoon(client, screen, "disband"));
    screen.tap("disband");
    ASSERT_TRUE(showsSoon(client, screen, "ok"));
    screen.tap("ok");
    ASSERT_TRUE(client.runUntil(
        [] { return !AllianceController::GetInstance().hasAlliance() && AllianceResearch::GetAll().empty(); },
        kPatience))
        << AllianceResearch::GetAll().size() << " records left";
}

} // namespace
} // namespace veldrane
