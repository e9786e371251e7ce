#include "support/BuildingJourney.h"

// Buildings in the city: salvage, held buildings, the tile list, the gift shrine, plots and the alliance's help.

namespace veldrane {
namespace {

/// Until the study of trap salvage is done, the wall's page locks its salvage and leads to that study, which is the
/// only way to it: the store sells nothing that unlocks it.
TEST(BuildingJourney, TheWallsLockedSalvageLeadsToTheStudyThatUnlocksIt) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();
    ASSERT_EQ(City::current()->getCityBonus("trap_salvage_t1_low"), 0);
    BuildingDocuments::TryShow("building_u_wall", {}, {}, {{"skip_radial_menu", true}});
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("salvage_locked"); }))
        << testing::PrintToString(screen.documents());
    const std::string locked = screen.text("salvage_locked");
    EXPECT_NE(locked.find("Research trap salvage first."), std::string::npos) << locked;
    EXPECT_EQ(locked.find(localize("store_btn")), std::string::npos) << "the locked salvage offers the store";
    ASSERT_TRUE(client.advanceUntil([&] { return screen.isVisible("salvage_research_btn"); }, 3));
    EXPECT_EQ(screen.text("salvage_research_btn"), localize("quests_go"));
    screen.shoot("wall_salvage_locked");
    // The study waits for an academy, which the city does not have yet: the way leads to a plot for one.
    ASSERT_FALSE(City::current()->getHighestLevelBuildingWithUID("building_c_urban_academy").building);
    screen.tap("salvage_research_btn");
    EXPECT_TRUE(client.advanceUntil([] { return bool(CityScene::GetInstance()->handSpriteNode()); }, 3))
        << "no hand points at a plot for the academy: " << testing::PrintToString(screen.documents());
    EXPECT_FALSE(screen.isOpen("gold_store_page.rml"));
}

/// A building whose level is held until it is won: raiders to beat or soldiers to free. A tap tells what holds it and
/// opens no page; its art shows a sign of which it is.
TEST(BuildingJourney, AHeldBuildingTellsWhoHoldsItAndWhatWinningItGives) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    constexpr int kPlot = 44;
    ASSERT_TRUE(client.settle());
    const std::int64_t user = User::current()->id();
    const auto tapThePlot = [&] {
        Popup::CloseAll();
        closeAllNavDocuments();
        CityScene::GetInstance()->moveToTarget(kPlot, 0);
        client.advance(0.4);
        tapSlot(client, kPlot);
    };

    journey.sandbox.setRecords(user,
                               {{"building", {{"1.44", {{"building_id", 93}, {"level", 1}, {"unlock_time", 0}}}}}});
    ASSERT_TRUE(client.runUntil([] { return at(kPlot) && at(kPlot)->uid() == "building_u_raider_camp"; }));
    ASSERT_TRUE(client.settle());
    EXPECT_TRUE(client.advanceUntil([] { return shows(kPlot, "Attack"); }, 3)) << "the camp shows its raiders";
    tapThePlot();
    ASSERT_TRUE(client.advanceUntil([&] { return screen.isOpen("v_attack_popup.rml"); }, 3))
        << testing::PrintToString(screen.documents());
    EXPECT_EQ(screen.text("title"), "Raider Camp");
    EXPECT_EQ(screen.text("held"), "Raiders hold the Raider Camp at level 1.");
    EXPECT_EQ(screen.text("their_power"), "Their strength: 1,200");
    EXPECT_EQ(screen.text("your_power"), "Your strength: " + NumberFormatter::localize(City::current()->getPower()));
    EXPECT_GT(City::current()->getPower(), 0) << "the city's buildings and troops count";
    EXPECT_EQ(screen.text("reward"), "Beaten, they leave it to you as a Watchpost at level 1.");
    EXPECT_FALSE(screen.isOpen("build_general_page.rml"));
    screen.shoot("raider_camp_attack");
    screen.tap("ok");
    ASSERT_TRUE(client.advanceUntil([&] { return !screen.isOpen("v_attack_popup.rml"); }, 3));

    journey.sandbox.setRecords(user, {{"building", {{"1.44", {{"building_id", 94}}}}}});
    ASSERT_TRUE(client.runUntil([] { return at(kPlot) && at(kPlot)->uid() == "building_u_captive_stockade"; }));
    ASSERT_TRUE(client.settle());
    EXPECT_TRUE(client.advanceUntil([] { return shows(kPlot, "Rescue") && !shows(kPlot, "Attack"); }, 3));
    tapThePlot();
    ASSERT_TRUE(client.advanceUntil([&] { return screen.isOpen("v_recruit_popup.rml"); }, 3))
        << testing::PrintToString(screen.documents());
    EXPECT_EQ(screen.text("title"), "Captive Stockade");
    EXPECT_EQ(screen.text("held"), "Soldiers are held in the Captive Stockade.");
    EXPECT_EQ(screen.text("recruits"), "Freed, 40 x " + localize("unit_swordsman_name") + " would join your army.");
    screen.shoot("captive_stockade_recruit");
    screen.tap("ok");
    ASSERT_TRUE(client.advanceUntil([&] { return !screen.isOpen("v_recruit_popup.rml"); }, 3));
}

/// A beast den that the kingdom holds shut until a time says how long it has to wait, counts down, and says when it
/// stands open; the next tap opens the den itself.
TEST(BuildingJourney, ADenHeldShutCountsDownToItsOpening) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    constexpr int kDen = 35;
    ASSERT_TRUE(client.runUntil([] { return at(kDen) && at(kDen)->uid() == "building_u_dragon_den"; }));
    ASSERT_TRUE(client.settle());
    const double opens = std::ceil(serverTime()) + 4;
    journey.sandbox.setRecords(User::current()->id(), {{"building", {{"1.35", {{"unlock_time", opens}}}}}});
    ASSERT_TRUE(client.runUntil([&] { return at(kDen)->unlock_time() == opens; }));
    Popup::CloseAll();
    closeAllNavDocuments();
    CityScene::GetInstance()->clickTarget(kDen);
    ASSERT_TRUE(client.advanceUntil([&] { return screen.isOpen("ascended_city_progress_popup.rml"); }, 3))
        << testing::PrintToString(screen.documents());
    EXPECT_FALSE(screen.isOpen("v_beast_main.rml"));
    EXPECT_EQ(screen.text("title"), "Beast Den");
    const std::string waiting = screen.text("progress");
    EXPECT_TRUE(waiting.starts_with("The Beast Den opens in ")) << waiting;
    screen.shoot("den_held_shut");
    ASSERT_TRUE(client.runUntil([&] { return screen.text("progress") == "The Beast Den stands open."; }))
        << screen.text("progress");
    screen.tap("ok");
    ASSERT_TRUE(client.advanceUntil([&] { return !screen.isOpen("ascended_city_progress_popup.rml"); }, 3));
    CityScene::GetInstance()->clickTarget(kDen);
    ASSERT_TRUE(client.advanceUntil([&] { return screen.isOpen("v_beast_main.rml"); }, 3))
        << testing::PrintToString(screen.documents());
}

/// The list of tile buildings follows the player's builders while it is open: while a watch fort goes up on one tile,
/// the list of another says that the builders are busy, and once the kingdom has finished the fort it offers the
/// buildings again.
TEST(BuildingJourney, TheTileBuildingListFollowsTheBuildersWhileItIsOpen) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();
    screen.tap("nav_scene");
    ASSERT_TRUE(client.runUntil(
        [] { return SceneManager::GetInstance().getActiveSceneName() == "Field" && WorldScene::GetInstance(); }));
    const TileLocation home = City::current()->map().value();
    WorldScene::GetInstance()->moveMapToTile(home.province_id, home.chunk_id, home.tile_id);
    std::vector<Ref<WorldMapTile>> open;
    ASSERT_TRUE(client.runUntil([&] {
        open.clear();
        for (const auto& [id, tile] : WorldScene::GetInstance()->getWorldTiles())
            if (tile->data.location().province_id == home.province_id &&
                WorldMapTileData::GetTileType(tile->data) == WorldMapTileData::Type::None && takesBuildings(*tile))
                open.push_back(tile);
        return open.size() >= 2;
    }));
    // The nearest open land first, as the player looks around the city.
    const Ref<WorldMapTile> city =
        WorldScene::GetInstance()->getWorldTileById(home.province_id, home.chunk_id, home.tile_id);
    ASSERT_TRUE(city);
    const auto apart = [from = city->getWorldPosition()](const Ref<WorldMapTile>& tile) {
        const auto to = tile->getWorldPosition();
        return (to.x - from.x) * (to.x - from.x) + (to.y - from.y) * (to.y - from.y);
    };
    std::ranges::sort(open, {}, apart);
    const auto listOf = [&](const Ref<WorldMapTile>& tile) {
        Popup::CloseAll();
        closeAllNavDocuments();
        // A building sent on its way leaves the map for the city.
        if (SceneManager::GetInstance().getActiveSceneName() != "Field") {
            screen.tap("nav_scene");
            if (!client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "Field"; }))
                return false;
        }
        const TileLocation place = tile->data.location();
        WorldScene::GetInstance()->moveMapToTile(place.province_id, place.chunk_id, place.tile_id);
        client.advance(0.5);
        tapTile(client, *tile);
        client.advance(1);
        if (!client.runUntil([&] { return screen.isOpen("v_world_tile_popup.rml"); }, 5) ||
            !screen.isVisible("expansion_btn")) {
            return false;
        }
        screen.tap("expansion_btn");
        return client.runUntil([&] { return screen.isVisible("te_watch_fort"); });
    };
    const auto fort = [] {
        for (const Ref<EmpireTileExpansion>& expansion : EmpireTileExpansion::GetTileExpansions())
            if (expansion->getUID() == "te_watch_fort")
                return expansion;
        return Ref<EmpireTileExpansion>();
    };

    std::size_t built = open.size();
    for (std::size_t i = 0; i < std::min<std::size_t>(open.size(), 8) && !fort(); ++i) {
        if (!listOf(open[i]))
            continue;
        EXPECT_EQ(screen.text("te_watch_fort/state"), "") << "the builders are free";
        screen.tap("te_watch_fort");
        ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("upgrade_btn"); }));
        screen.tap("upgrade_btn");
        // The kingdom may refuse ground that is taken, and says why.
        ASSERT_TRUE(client.runUntil(
            [&] { return fort() || screen.isOpen("error_popup.rml") || screen.isOpen("msg_popup.rml"); }));
        built = i;
    }
    ASSERT_TRUE(fort() && fort()->inBuildAction()) << "no open tile took the fort";

    // Another open tile's list, where the player would put the next building.
    bool listed = false;
    for (std::size_t i = 0; i < std::min<std::size_t>(open.size(), 12) && !listed; ++i)
        listed = i != built && listOf(open[i]);
    ASSERT_TRUE(listed) << "no other tile offers its buildings";
    const std::string busy = screen.text("te_watch_fort/state");
    EXPECT_EQ(busy, "Your builders are busy") << "the builders are at the fort";
    EXPECT_TRUE(screen.hasClass("te_watch_fort/state", "bad"));
    screen.shoot("tile_building_list_builders_busy");

    journey.sandbox.advanceClock(60);
    ASSERT_TRUE(client.runUntil([&] { return !fort()->inBuildAction(); })) << "the kingdom finishes the fort";
    ASSERT_TRUE(client.runUntil([&] { return screen.text("te_watch_fort/state").empty(); }))
        << "the open list offers the fort again: " << screen.text("te_watch_fort/state");
    EXPECT_FALSE(screen.hasClass("te_watch_fort/state", "bad"));
    EXPECT_TRUE(screen.isOpen("build_list.rml"));

    // Short of stone, the next fort's page offers to buy what is missing and finish at once, for gold.
    journey.sandbox.setRecords(User::current()->id(), {{"CityResource", {{"1.3", {{"amount", 0}}}}}});
    ASSERT_TRUE(client.runUntil([] { return City::current()->getResourceByUID("cur_stone") < 300; }));
    screen.tap("te_watch_fort");
    ASSERT_TRUE(client.runUntil([&] {
        return screen.isOpen("build_new_building_page.rml") && screen.isVisible("instant_btn");
    })) << testing::PrintToString(screen.documents());
    EXPECT_EQ(screen.text("instant_title"), localize("building_buy_now"));
    EXPECT_FALSE(screen.text("instant_price").empty());
    EXPECT_TRUE(screen.hasClass("upgrade_btn", RocketUtils::DISABLED_TAG))
        << "without the stone it is not built the plain way";
    screen.shoot("tile_building_buy_now");
}

TEST(BuildingJourney, ANewPlayersCemeteryOpensTheGraveyardAndItsShrineHandsOutTheGifts) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    ASSERT_TRUE(client.runUntil([] { return at(4) && at(4)->uid() == "building_u_cemetery"; }));
    ASSERT_TRUE(client.runUntil([] { return City::current()->getCityBonus("unlock_graveyard") >= 1; }));

    CityScene::GetInstance()->clickTarget(4);
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("graveyard_desc"); }));
    EXPECT_FALSE(journey.screen.isVisible("more_heroes"));
    journey.screen.tap("nav_back_btn");
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isVisible("graveyard_desc"); }));

    // The shrine stands from the start. The first secret gift is ready two minutes after it, and the kingdom's gift
    // some minutes after the login, by the player: until then a tap on the shrine opens nothing.
    ASSERT_TRUE(client.runUntil([] { return giftShrine() && at(kGiftShrineSlot); }));
    EXPECT_EQ(at(kGiftShrineSlot)->uid(), "building_u_gift_shrine");
    CityScene::GetInstance()->clickTarget(kGiftShrineSlot);
    client.advance(1);
    EXPECT_FALSE(journey.screen.isVisible("ok_button"));
    const double speedups = FavorItem::GetByUID("pi_speedup_5m")->getCount();
    const double quarterHours = FavorItem::GetByUID("pi_speedup_15m")->getCount();

    // The kingdom's clock goes on past both; the client takes the new time from its next answer, which also brings
    // the kingdom's gift, and its own clock follows to the secret gift's time.
    journey.sandbox.advanceClock(GlobalGiftController::kStartMaxDelay + 60);
    bool answered = false;
    NetController::GetInstance().netRequest({.controller = "gift",
                                             .action = "get_active_secret_gift",
                                             .callback = [&](const Value&) { answered = true; },
                                             ._noqueue = true});
    ASSERT_TRUE(client.runUntil([&] { return answered; }));
    ASSERT_TRUE(client.runUntil([] {
        return GlobalGiftController::getInstance().getStatus() != GlobalGiftController::Status::None;
    })) << "the kingdom's gift was announced";
    client.skip(kSecretGiftDelay + 5);
    ASSERT_TRUE(client.runUntil([] {
        const std::optional<SecretGift> secret = SecretGiftController::GetInstance().getActiveSecretGift();
        return secret && secret->completion_time <= serverTime() &&
               GlobalGiftController::getInstance().getStatus() == GlobalGiftController::Status::Active;
    }));
    CityScene::GetInstance()->warpCameraToSlot(kGiftShrineSlot);
    client.frames(3);
    journey.screen.shoot("gift_shrine_ready");
    const int kingdomGift = GlobalGiftController::getInstance().getGift()->globalgift_id;
    ASSERT_TRUE(client.runUntil([&] {
        return journey.sandbox.savedPlayer(User::current()->id())["notes"]["globalgift_displayed"].integer() ==
               kingdomGift;
    })) << "the shrine tells the kingdom that it shows the gift";

    // A collect that the server fails gives the gift back as it was, and the shrine takes another tap.
    const int secretGift = SecretGiftController::GetInstance().getActiveSecretGift()->gift_id;
    journey.sandbox.fail({.match = "gift/collect_secret_gift", .count = 1});
    EXPECT_EQ(collectFromTheShrine(journey), "gifts_secret_open.png: 5 Minute Speed-Up x1");
    // The server's error and the chest close in whichever order they came.
    ASSERT_TRUE(client.runUntil([&] {
        if (Popup::Count() == 0)
            return true;
        if (Popup::GetPopup("error_popup.rml"))
            Popup::Close("error_popup.rml");
        else if (journey.screen.isVisible("ok_button"))
            journey.screen.tap("ok_button");
        return false;
    })) << strings::join(journey.screen.documents(), ", ");
    ASSERT_TRUE(client.runUntil([&] {
        const std::optional<SecretGift> back = SecretGiftController::GetInstance().getActiveSecretGift();
        return back && back->gift_id == secretGift && back->completion_time <= serverTime();
    })) << "the failed collect gives the gift back";
    EXPECT_EQ(FavorItem::GetByUID("pi_speedup_5m")->getCount(), speedups);
    EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "gift/collect_secret_gift"), 1);

    // A tap takes the secret gift first, whose toast waits for the chest to close.
    EXPECT_EQ(collectFromTheShrine(journey), "gifts_secret_open.png: 5 Minute Speed-Up x1");
    ASSERT_TRUE(client.runUntil([] { return toasted("secretgift_toast_title"); }));
    ASSERT_TRUE(client.runUntil([&] { return FavorItem::GetByUID("pi_speedup_5m")->getCount() == speedups + 1; }));
    ASSERT_TRUE(client.runUntil([] {
        const std::optional<SecretGift> next = SecretGiftController::GetInstance().getActiveSecretGift();
        return next && next->completion_time > serverTime();
    })) << "the next one comes ten minutes on";

    // The next tap takes the kingdom's gift, which each player takes once.
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isVisible("ok_button"); }));
    EXPECT_EQ(collectFromTheShrine(journey), "gifts_ilvara_open.png: 15 Minute Speed-Up x1");
    ASSERT_TRUE(client.runUntil([] { return toasted("globalgift_toast_title"); }));
    ASSERT_TRUE(client.runUntil([&] { return FavorItem::GetByUID("pi_speedup_15m")->getCount() == quarterHours + 1; }));
    EXPECT_TRUE(client.runUntil([] {
        return GlobalGiftController::getInstance().getStatus() == GlobalGiftController::Status::None;
    })) << "the gift is off the offer";
}

/// The shrine's secret gift that the server will not hand over is asked for five times more, and then the player is
/// told; a seventh fetch is never sent.
TEST(BuildingJourney, ASecretGiftThatCannotBeFetchedIsAskedForFiveTimesMoreAndThenToldOf) {
    Journey journey;
    journey.sandbox.fail({.match = "gift/get_active_secret_gift"});
    ASSERT_TRUE(journey.reachGame());
    const auto errorText = [] {
        const Ref<rml::Document> popup = Popup::GetPopup("error_popup.rml");
        return popup ? popup->GetData()["description"_k].text() : "";
    };
    ASSERT_TRUE(journey.client.runUntil([&] { return errorText() == "secretgift_cannot_fetch_gift"; }))
        << errorText() << "; asked " << std::ranges::count(journey.sandbox.requests(), "gift/get_active_secret_gift")
        << "; " << strings::join(journey.screen.documents(), ", ");
    ASSERT_TRUE(journey.client.settle());
    EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "gift/get_active_secret_gift"), 6);
    EXPECT_FALSE(SecretGiftController::GetInstance().getActiveSecretGift());
    journey.client.frames(2);
    journey.screen.shoot("secret_gift_fetch_failed");
}

/// The second extra town plot waits for the stronghold's second level: a tap on it says so, and once the stronghold
/// stands there, the plot shows that it can be opened and a tap offers it for a shovel.
TEST(BuildingJourney, APlotThatWaitsForTheStrongholdSaysSoAndOpensOnceItStandsAtThatLevel) {
    constexpr int kPlot = 20;
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    const auto tapPlotUntil = [&](const std::function<bool()>& done) {
        return client.runUntil([&] {
            if (done())
                return true;
            CityScene::GetInstance()->moveToTarget(kPlot, 0);
            client.frame();
            tapSlot(client, kPlot);
            client.advance(0.5);
            return false;
        });
    };
    const auto offered = [] {
        const Ref<RenderBuilding> plot = CityScene::GetInstance()->getRenderSlotById(kPlot);
        const Ref<CompositeBuildingView> art = plot ? plot->getView().as<CompositeBuildingView>() : nullptr;
        return art && art->getComposite()->isStateOn("unlockable");
    };

    EXPECT_FALSE(offered());
    ASSERT_TRUE(tapPlotUntil([&] { return screen.isVisible("description"); }));
    EXPECT_EQ(screen.text("description"), "This Urban Plot opens once your Stronghold reaches level 2.");
    screen.shoot("plot_waits_for_stronghold");
    screen.tap("button_0");

    BuildingUtils::Upgrade(upgradeOf(1), {}, BuildingUtils::GetDefaultUpgradeCallbacks(upgradeOf(1)));
    ASSERT_TRUE(client.runUntil([] { return !at(1)->_expected(); }));
    bool finished = false;
    at(1)->useFreeSpeedup([&](const Value&) { finished = true; });
    ASSERT_TRUE(client.runUntil([&] { return finished && at(1)->getLevel() == 2; }));
    Popup::CloseAll();
    ASSERT_TRUE(client.runUntil(offered)) << "the plot shows that it can be opened";

    const FavorItem* shovel = FavorItem::GetByUID("pi_hephaestus_shovel");
    ASSERT_TRUE(client.runUntil([&] { return shovel->getCount() > 0; }));
    ASSERT_TRUE(tapPlotUntil([&] { return screen.isVisible(BuildingPopups::kUnlockButton); }));
    screen.shoot("plot_offered");
    screen.tap(BuildingPopups::kUnlockButton);
    ASSERT_TRUE(client.runUntil([] { return !BuildingSlot::Get(kPlot)->isExtraSlotLocked(); }));
    EXPECT_FALSE(offered());
}

/// A member of an alliance asks it for help with the stronghold's work from the stronghold's page; once asked, the page
/// no longer offers it.
TEST(BuildingJourney, AMemberAsksTheAllianceForHelpWithTheStrongholdsWorkFromItsPage) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(foundAlliance(client, screen, "Night Owls", "OWL"));
    closeAllNavDocuments();
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();

    BuildingUtils::Upgrade(upgradeOf(1), {}, BuildingUtils::GetDefaultUpgradeCallbacks(upgradeOf(1)));
    ASSERT_TRUE(client.runUntil([] { return !at(1)->_expected() && at(1)->isInAction(); }));
    Popup::CloseAll();
    CityScene::GetInstance()->clickTarget(1);
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("help_btn"); }));
    EXPECT_EQ(screen.text("help_btn"), localize("building_ask_help"));
    EXPECT_EQ(screen.text("work_title"), localize("building_work_upgrade"));
    ASSERT_TRUE(client.advanceUntil([&] { return screen.isUncovered("help_btn"); }, 2));
    screen.shoot("stronghold_ask_help");
    screen.tap("help_btn");
    const std::string mark = AllianceUtils::formatHelpKey(g_kBuildingHelp, 1);
    ASSERT_TRUE(client.runUntil([&] {
        const auto found = City::current()->user_helps.find(mark);
        return found != City::current()->user_helps.end() && found->second == mark;
    })) << "the sandbox took the request";
    EXPECT_TRUE(client.runUntil([&] { return !screen.isVisible("help_btn"); })) << "help is asked once";
    EXPECT_TRUE(screen.isVisible("speedup_btn"));
}

/// The far field plot takes a shovel as well as a sickle: its popup lists both with what the player holds, offers the
/// unlock only while both are at hand, and the sandbox takes both.
TEST(BuildingJourney, AFieldPlotThatTakesTwoItemsListsBothAndOpensOnlyWithBoth) {
    constexpr int kPlot = 30;
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    const std::int64_t user = User::current()->id();
    const FavorItem* shovel = FavorItem::GetByUID("pi_hephaestus_shovel");
    const FavorItem* sickle = FavorItem::GetByUID("pi_hephaestus_sickle");
    const auto holdSickles = [&](int count) {
        journey.sandbox.setRecords(user,
                                   {{"EmpireInventory", {{std::to_string(sickle->id()), {{"item_count", count}}}}}});
        ASSERT_TRUE(client.runUntil([&] { return sickle->getCount() == count; }));
    };
    const auto openPopup = [&] {
        return client.runUntil([&] {
            if (screen.isOpen(BuildingPopups::kUnlockPlot))
                return true;
            CityScene::GetInstance()->moveToTarget(kPlot, 0);
            client.frame();
            tapSlot(client, kPlot);
            client.advance(0.5);
            return false;
        });
    };
    ASSERT_TRUE(client.runUntil([&] { return shovel->getCount() == 1; }));
    ASSERT_NO_FATAL_FAILURE(holdSickles(0));

    ASSERT_TRUE(openPopup());
    EXPECT_EQ(screen.text("title"), "Unlock Rural Plot");
    EXPECT_EQ(screen.text("description"), "These open one more plot in the fields.");
    const std::string needs = screen.text("needs");
    for (const FavorItem* item : {shovel, sickle})
        EXPECT_NE(needs.find(item->localizedName()), std::string::npos) << needs;
    EXPECT_TRUE(screen.hasClass(BuildingPopups::kUnlockButton, "disabled")) << "the sickle is missing";
    screen.shoot("plot_two_items_missing");
    screen.tap(BuildingPopups::kUnlockButton);
    client.advance(0.5);
    EXPECT_TRUE(BuildingSlot::Get(kPlot)->isExtraSlotLocked());
    screen.tap("cancel");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen(BuildingPopups::kUnlockPlot); }));

    ASSERT_NO_FATAL_FAILURE(holdSickles(1));
    ASSERT_TRUE(openPopup());
    EXPECT_FALSE(screen.hasClass(BuildingPopups::kUnlockButton, "disabled"));
    screen.shoot("plot_two_items");
    screen.tap(BuildingPopups::kUnlockButton);
    ASSERT_TRUE(client.runUntil([] { return !BuildingSlot::Get(kPlot)->isExtraSlotLocked(); }));
    EXPECT_TRUE(client.runUntil([&] { return shovel->getCount() == 0 && sickle->getCount() == 0; }))
        << "the sandbox takes both";
}

} // namespace
} // namespace veldrane
