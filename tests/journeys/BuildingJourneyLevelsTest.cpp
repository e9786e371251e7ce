/*
 * Plays the city's buildings through a running client, from the tap on a plot to the text of the
 * page that opens. Each test starts a Journey of its own and shapes the city first, either with
 * building calls or with records written into the sandbox that plays the kingdom. Since such
 * changes reach the client over time, a test waits until the client's own model shows them, lets
 * the client settle and closes popups before it taps. The checks then compare what the screen
 * shows with what the model holds, and where it matters with the requests that the sandbox
 * received. Steps that later ones depend on are asserted, so a test stops at the first one that
 * fails.
 */
#include "support/BuildingJourney.h"

// Buildings in the city: what their levels ask for and what their information lists.

namespace veldrane {
namespace {

/// A war academy's information lists, level by level, only the bonuses that the academy's kind shows, up to the level
/// after its own.
TEST(BuildingJourney, AWarAcademysInformationListsTheTroopCapacityOfItsLevels) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    constexpr int kSlot = 12;
    // Slot 1 holds the stronghold. The wait asks for the end of the instant action as well as for
    // level 2, so that the academy is not ordered while the stronghold's upgrade is still being
    // carried out.
    BuildingUtils::UpgradeNow(upgradeOf(1), {{"cur_favor", 1}});
    ASSERT_TRUE(client.runUntil([] { return at(1)->getLevel() == 2 && !at(1)->inInstantAction(); }));
    BuildingUtils::BuildNow(BuildingUtils::GetCityBuildingContext(
                                {.uid = "building_c_urban_waracademy", .slot_id = kSlot}, BuildingUtils::kBuild),
                            {{"cur_favor", 1}});
    // An empty plot may have no building at all, so the pointer is tested first and the calls
    // after it run only when it is set. The same order is kept wherever a plot that starts empty
    // is awaited.
    ASSERT_TRUE(client.runUntil([] { return at(kSlot) && at(kSlot)->isValid() && !at(kSlot)->inInstantAction(); }));
    EXPECT_EQ(at(kSlot)->getLevel(), 1);
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();

    CityScene::GetInstance()->moveToTarget(kSlot, 0);
    // The camera gets time to travel before the tap, because the tap has to land where the slot
    // then stands on the screen.
    client.advance(0.4);
    tapSlot(client, kSlot);
    ASSERT_TRUE(client.advanceUntil([&] { return journey.screen.isVisible("info_btn"); }, 3))
        << testing::PrintToString(journey.screen.documents());
    journey.screen.tap("info_btn");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("build_dynamic_information_popup.rml"); }));
    // A few frames pass between the popup's opening and the reading of its text, so that its rows
    // are filled in and laid out.
    client.frames(3);
    // The frame's whole text is read as one string. At level 1 it must hold 500 for the academy's
    // own level and 1,000 for level 2, while 1,500 would be a level too far. A search for 500
    // would also match inside 1,500, so the check that 1,500 is absent gives the first one its
    // meaning.
    const std::string levels = journey.screen.text("popup_frame");
    EXPECT_NE(levels.find("Troop Capacity"), std::string::npos) << levels;
    EXPECT_NE(levels.find("500"), std::string::npos) << levels;
    EXPECT_NE(levels.find("1,000"), std::string::npos) << "the next level" << levels;
    EXPECT_EQ(levels.find("1,500"), std::string::npos) << "no level beyond the next" << levels;
    EXPECT_EQ(levels.find("Power"), std::string::npos) << "only the kind's own bonuses" << levels;
    journey.screen.shoot("war_academy_information");
}

/// Short of wood, a new embassy is bought with what it lacks from its page. When the kingdom fails that purchase the
/// plot is empty again and nothing was taken; the next try stands the embassy at once.
TEST(BuildingJourney, AnEmbassyBoughtWithWhatItLacksLeavesThePlotEmptyWhenTheKingdomFails) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    constexpr int kSlot = 12;
    journey.sandbox.setRecords(User::current()->id(), {{"CityResource", {{"1.2", {{"amount", 0}}}}}});
    // The purchase has to cover missing wood, so the test goes on only when the client itself
    // counts less than one. Asking for less than one instead of exactly zero leaves room for a
    // fraction of a unit.
    ASSERT_TRUE(client.runUntil([] { return City::current()->getResourceByUID("cur_wood") < 1; }));
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();
    // The starting balance is read after the client has settled, so that nothing still under way
    // from the start of the game counts as a price paid or given back later.
    const double favor = Currency::GetByUID("cur_favor")->getCount();
    // Counts every purchase request in the sandbox's log since the start. The checks therefore
    // compare with the number noted in asked: one more after the failed try, two more after the
    // good one.
    const auto purchases = [&] { return std::ranges::count(journey.sandbox.requests(), "city/build_now"); };
    const auto asked = purchases();

    // Reports failure by returning false instead of asserting, so the caller can stop the test and
    // print the documents that are open. It closes all pages first, which lets the second try
    // begin from the city just as the first did.
    const auto openEmbassyPage = [&] {
        closeAllNavDocuments();
        CityScene::GetInstance()->moveToTarget(kSlot, 0);
        client.advance(0.4);
        tapSlot(client, kSlot);
        if (!client.advanceUntil([&] { return screen.isVisible("building_c_urban_embassy"); }, 3))
            return false;
        screen.tap("building_c_urban_embassy");
        return client.advanceUntil([&] { return screen.isVisible("instant_btn"); }, 3);
    };
    const auto buy = [&] {
        screen.tap("instant_btn");
        // A purchase may ask first what it costs.
        (void)client.advanceUntil([&] { return screen.isOpen("msg_popup.rml") || purchases() > asked; }, 2);
        if (screen.isOpen("msg_popup.rml"))
            screen.tap("ok");
    };
    ASSERT_TRUE(openEmbassyPage()) << testing::PrintToString(screen.documents());
    EXPECT_TRUE(screen.isOpen("build_new_building_page.rml"));
    screen.shoot("embassy_buy_missing");
    // The failure is set up only once the page is open, and for a single request. The first
    // purchase uses it up, so the second try meets a kingdom that answers as usual.
    journey.sandbox.fail({.match = "city/build_now", .count = 1});
    buy();
    // Waiting for the request to be logged proves that the purchase was really sent. Without it
    // the checks below would also pass if the tap had done nothing, because the plot was empty
    // before.
    ASSERT_TRUE(client.runUntil([&] { return purchases() == asked + 1; }));
    ASSERT_TRUE(client.settle());
    client.advance(1);
    // Three states count as an empty plot: no building, one that is not valid, and one at level 0.
    // The order matters, since the later two tests need a pointer that is set.
    EXPECT_TRUE(!at(kSlot) || !at(kSlot)->isValid() || at(kSlot)->getLevel() == 0)
        << "the embassy that the kingdom did not give is taken back";
    EXPECT_EQ(Currency::GetByUID("cur_favor")->getCount(), favor);
    Popup::CloseAll();

    ASSERT_TRUE(openEmbassyPage()) << testing::PrintToString(screen.documents());
    buy();
    ASSERT_TRUE(client.runUntil([] { return at(kSlot) && at(kSlot)->isValid() && at(kSlot)->getLevel() == 1; }));
    // The pointer needs no test here, because the assertion above has already seen a building on
    // the plot. Level 1 alone would not show that the embassy was bought outright: it must also
    // have no work left and no instant action running.
    EXPECT_TRUE(client.runUntil([] { return !at(kSlot)->inInstantAction() && !at(kSlot)->isInProgress(); }))
        << "bought outright";
    EXPECT_EQ(at(kSlot)->uid(), "building_c_urban_embassy");
    EXPECT_LT(Currency::GetByUID("cur_favor")->getCount(), favor);
    // Two tries, two requests: the client did not repeat the failed purchase by itself.
    EXPECT_EQ(purchases(), asked + 2);
}

/// The embassy's second level takes a stone column, which no store sells yet: its upgrade page lists the column with a
/// button that tells where columns come from, and the upgrade waits.
TEST(BuildingJourney, AnEmbassyLevelThatTakesAStoneColumnTellsWhereColumnsComeFrom) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    constexpr int kSlot = 12;
    BuildingUtils::UpgradeNow(upgradeOf(1), {{"cur_favor", 1}});
    ASSERT_TRUE(client.runUntil([] { return at(1)->getLevel() == 2 && !at(1)->inInstantAction(); }));
    // The level 2 upgrade is what is being tested, so the embassy itself is bought at once with
    // favor and stands at level 1 before its page is opened.
    BuildingUtils::BuildNow(BuildingUtils::GetCityBuildingContext({.uid = "building_c_urban_embassy", .slot_id = kSlot},
                                                                  BuildingUtils::kBuild),
                            {{"cur_favor", 1}});
    ASSERT_TRUE(client.runUntil([] { return at(kSlot) && at(kSlot)->isValid() && !at(kSlot)->inInstantAction(); }));
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();

    CityScene::GetInstance()->moveToTarget(kSlot, 0);
    client.advance(0.4);
    tapSlot(client, kSlot);
    ASSERT_TRUE(client.advanceUntil([&] { return screen.isVisible("upgrade_btn"); }, 3))
        << testing::PrintToString(screen.documents());
    screen.tap("upgrade_btn");
    // The requirement's button takes its name from the item's number, so the item is looked up by
    // its uid and the name is put together from it. An item with id 7 would have the button
    // right_btn_7.
    const FavorItem* column = FavorItem::GetByUID("pi_stone_column");
    ASSERT_TRUE(column);
    const std::string button = "right_btn_" + std::to_string(column->id());
    ASSERT_TRUE(client.advanceUntil([&] { return screen.isVisible(button); }, 3))
        << testing::PrintToString(screen.documents());
    EXPECT_TRUE(screen.hasClass("upgrade_btn", "disabled")) << "the column is missing";
    // Being visible is not enough for a tap. The button must also have nothing lying over it, or
    // the tap would reach something else.
    ASSERT_TRUE(client.advanceUntil([&] { return screen.isUncovered(button); }, 2));
    screen.shoot("embassy_stone_column");
    screen.tap(button);
    ASSERT_TRUE(client.advanceUntil([&] { return screen.isOpen("msg_popup.rml"); }, 2));
    EXPECT_EQ(screen.text("title"), "Not on sale yet");
    // The two parts of the message are joined before the search, so the checks hold whichever of
    // them carries which sentence.
    const std::string told = screen.text("description") + " " + screen.text("description_2");
    EXPECT_NE(told.find("This upgrade takes Stone Column."), std::string::npos) << told;
    EXPECT_NE(told.find("Look for Stone Column among the rewards of events."), std::string::npos) << told;
    screen.shoot("embassy_stone_column_told");
    // Reading where columns come from must not start or finish anything, so the embassy is still
    // at its first level.
    EXPECT_EQ(at(kSlot)->getLevel(), 1);
}

/// The war academy's third level takes a drill standard, which no store sells on its own: its upgrade page offers the
/// bundle that holds one, and once the standard is held the upgrade begins and takes it.
TEST(BuildingJourney, AWarAcademyLevelThatTakesADrillStandardOffersTheBundleThatHoldsOne) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    constexpr int kSlot = 12;
    const std::int64_t user = User::current()->id();
    // The records put the city straight into the state needed, without playing through the earlier
    // levels. The keys end in the slot number, so slot 12 becomes 1.12. The stronghold already
    // stands and needs only a level, while the empty plot also needs a building_id to say what
    // stands there.
    journey.sandbox.setRecords(
        user, {{"building",
                {{"1.1", {{"level", 4}}},
                 {"1." + std::to_string(kSlot), {{"building_id", 47}, {"level", 2}, {"unlock_time", 0}}}}}});
    ASSERT_TRUE(client.runUntil([] { return at(1)->getLevel() == 4 && at(kSlot) && at(kSlot)->getLevel() == 2; }));
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();

    const FavorItem* standard = FavorItem::GetByUID("pi_drill_standard");
    ASSERT_TRUE(standard);
    const std::string button = "right_btn_" + std::to_string(standard->id());
    // Ends with the tapped building's own upgrade_btn on the screen, not with the upgrade page.
    // The callers tap that button themselves to go on to the page.
    const auto openUpgrade = [&] {
        closeAllNavDocuments();
        CityScene::GetInstance()->moveToTarget(kSlot, 0);
        client.advance(0.4);
        tapSlot(client, kSlot);
        return client.advanceUntil([&] { return screen.isVisible("upgrade_btn"); }, 3);
    };
    ASSERT_TRUE(openUpgrade()) << testing::PrintToString(screen.documents());
    // The id upgrade_btn is used twice: by the button shown after tapping the building, which
    // opens the page, and by the one on the page, which starts the work. The wait for the
    // requirement's button makes sure that the checks below look at the page.
    screen.tap("upgrade_btn");
    ASSERT_TRUE(client.advanceUntil([&] { return screen.isVisible(button); }, 3))
        << testing::PrintToString(screen.documents());
    EXPECT_TRUE(screen.hasClass(button, "gold_btn")) << "sold in bundles only";
    EXPECT_TRUE(screen.hasClass("upgrade_btn", "disabled")) << "the standard is missing";
    ASSERT_TRUE(client.advanceUntil([&] { return screen.isUncovered(button); }, 2));
    screen.shoot("war_academy_drill_standard");
    screen.tap(button);
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("gold_store_page.rml"); }))
        << testing::PrintToString(screen.documents());
    // The store page is told through its parameters which sale to scroll to, so the check reads
    // the number handed over and does not depend on where the list has scrolled.
    EXPECT_EQ(GoldStoreScene::getParams()["scroll_to_sale"_k].integer64(), 9019) << "the drill yard bundle";
    // Where the store searches sales by what they hold, the same button finds the bundle by the standard.
    const auto leaveStore = [&] {
        // One press of back may not be enough to leave the store, so it is repeated while the page
        // is still open. The result of each wait is dropped because the loop looks again by
        // itself, and the limit of four keeps a page that will not close from holding the test
        // forever.
        for (int back = 0; back < 4 && screen.isOpen("gold_store_page.rml"); ++back) {
            screen.pressBack();
            (void)client.runUntil([&] { return !screen.isOpen("gold_store_page.rml"); });
        }
    };
    leaveStore();
    // A feature is turned on by writing the time from which it holds. One second before the
    // server's present time means that it has already begun, so there is no start to wait for.
    journey.sandbox.setRecords(user,
                               {{"GameFeatureCohort", {{"Global", {{"StoreFrontSearchFeature", serverTime() - 1}}}}}});
    ASSERT_TRUE(client.runUntil([] { return GameFeatureProvince::isActive("StoreFrontSearchFeature"); }));
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();
    ASSERT_TRUE(openUpgrade());
    screen.tap("upgrade_btn");
    ASSERT_TRUE(client.advanceUntil([&] { return screen.isVisible(button) && screen.isUncovered(button); }, 3));
    screen.tap(button);
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("gold_store_page.rml"); }))
        << testing::PrintToString(screen.documents());
    EXPECT_EQ(GoldStoreScene::getParams()["scroll_to_sale"_k].integer64(), 9019) << "found by the standard";
    // The player buys the bundle through the test store, and the standard arrives with it.
    const auto inCard = [&](std::string_view id) -> Ref<rml::Element> {
        const Ref<rml::Element> cell = screen.find("sale_9019");
        for (const Ref<rml::Element>& frame :
             cell ? cell->GetElementsByTagName("iframe") : std::vector<Ref<rml::Element>>())
            if (const Ref<rml::Document> document = frame->GetContentDocument())
                if (Ref<rml::Element> found = document->GetElementById(id))
                    return found;
        return nullptr;
    };
    // The button is looked up anew on each call instead of being kept, so the click goes to the
    // one in the card as it is at that moment.
    const auto buy = [&] { return inCard("buy_button"); };
    ASSERT_TRUE(client.runUntil([&] { return bool(buy()); }));
    // The kingdom sends the card's own touches with the offer: a dedication in its colour and a stronger value line.
    const Ref<rml::Element> dedication = inCard("sale_dedication");
    // The card's document is already loaded, since its buy button was found. The dedication is
    // asserted because the next lines read through the pointer.
    ASSERT_TRUE(dedication);
    EXPECT_EQ(dedication->GetInnerRML().str(), "Stitched for the drill yard of " + Empire::current()->getName());
    EXPECT_EQ(dedication->GetAttribute("style"), "color: #8a5a12;");
    EXPECT_TRUE(inCard("gold_value")->IsClassSet("sale_line_strong"));
    client.frames(3);
    screen.shoot("war_academy_drill_bundle");
    buy()->Click();
    // The test store asks for a confirmation in an alert, and the purchase goes on only after it.
    // The alert has to be on top before it can be answered.
    ASSERT_TRUE(client.runUntil([] { return bool(gfx::Alert::Top()); }));
    gfx::Alert::Top()->dismiss(gfx::AlertResult::Confirm);
    // The item found at the start of the test still serves here: getCount gives the number held
    // now, so the wait ends when the bundle's standard reaches the client.
    ASSERT_TRUE(client.runUntil([&] { return standard->getCount() == 1; }));
    leaveStore();
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();
    ASSERT_TRUE(openUpgrade());
    screen.tap("upgrade_btn");
    // The page must be open before the button's class is read. Until then the id upgrade_btn
    // belongs to the button that opened it, which would say nothing about the requirements.
    ASSERT_TRUE(client.advanceUntil([&] { return screen.isOpen("build_upgrade_page.rml"); }, 3));
    ASSERT_TRUE(client.runUntil([&] { return !screen.hasClass("upgrade_btn", "disabled"); }))
        << screen.text("requirements");
    EXPECT_FALSE(screen.isVisible(button)) << "the standard is held";
    screen.tap("upgrade_btn");
    ASSERT_TRUE(client.runUntil([] { return at(kSlot)->isInProgress(); }));
    // The item count is awaited separately from the start of the work, as the two changes need not
    // show in the same frame.
    EXPECT_TRUE(client.runUntil([&] { return standard->getCount() == 0; })) << "the work takes the standard";
}

/// The war academy's second level asks first, with its banner: what the level gives and that the troop capacity stays
/// as it is until the work is done. Cancel starts nothing; Yes starts the work, and the capacity waits for its end.
TEST(BuildingJourney, TheWarAcademysSecondLevelAsksFirstWithItsBanner) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    constexpr int kSlot = 12;
    BuildingUtils::UpgradeNow(upgradeOf(1), {{"cur_favor", 1}});
    ASSERT_TRUE(client.runUntil([] { return at(1)->getLevel() == 2 && !at(1)->inInstantAction(); }));
    BuildingUtils::BuildNow(BuildingUtils::GetCityBuildingContext(
                                {.uid = "building_c_urban_waracademy", .slot_id = kSlot}, BuildingUtils::kBuild),
                            {{"cur_favor", 1}});
    ASSERT_TRUE(client.runUntil([] { return at(kSlot) && at(kSlot)->isValid() && !at(kSlot)->inInstantAction(); }));
    // The write names only the stronghold, and the academy built just before stays as it is. The
    // stronghold is raised after the academy stands, so the academy is at level 1 when its upgrade
    // is asked for.
    journey.sandbox.setRecords(User::current()->id(), {{"building", {{"1.1", {{"level", 3}}}}}});
    ASSERT_TRUE(client.runUntil([] { return at(1)->getLevel() == 3; }));
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();
    closeAllNavDocuments();
    // The capacity has to read 500 before the upgrade is asked for. That makes it a firm starting
    // point for the banner's text and for the last check, which expects the same number.
    ASSERT_TRUE(client.runUntil([] { return City::current()->getCityBonus("max_troop_count") == 500; }))
        << "the first level's capacity";

    // The assertions in here leave only this lambda, not the test. Callers therefore wrap it in
    // ASSERT_NO_FATAL_FAILURE, without which the test would run on with no banner open.
    const auto askToUpgrade = [&] {
        CityScene::GetInstance()->moveToTarget(kSlot, 0);
        client.advance(0.4);
        tapSlot(client, kSlot);
        ASSERT_TRUE(client.advanceUntil([&] { return screen.isVisible("upgrade_btn"); }, 3))
            << testing::PrintToString(screen.documents());
        screen.tap("upgrade_btn");
        ASSERT_TRUE(client.advanceUntil([&] { return screen.isOpen("build_upgrade_page.rml"); }, 3));
        // The page is open by now, so this wait and the tap after it mean the page's own button.
        // That tap brings up the banner instead of starting the work.
        ASSERT_TRUE(client.advanceUntil([&] { return screen.isUncovered("upgrade_btn"); }, 3));
        screen.tap("upgrade_btn");
        ASSERT_TRUE(client.advanceUntil([&] { return screen.isOpen(BuildingUICommon::kBannerWarning); }, 3))
            << testing::PrintToString(screen.documents());
    };
    ASSERT_NO_FATAL_FAILURE(askToUpgrade());
    EXPECT_EQ(screen.text("title"), "Raise the war academy");
    EXPECT_EQ(screen.text("description"), "Troop Capacity rises to 1,000 once the work is done.");
    EXPECT_EQ(screen.text("message"), "Until then it stays at 500. Go on?");
    client.frames(3);
    screen.shoot("war_academy_banner_warning");
    screen.tap("cancel");
    ASSERT_TRUE(client.advanceUntil([&] { return !screen.isOpen(BuildingUICommon::kBannerWarning); }, 3));
    // Half a second passes before the check, so that work started by mistake would have time to
    // show.
    client.advance(0.5);
    EXPECT_FALSE(at(kSlot)->isInProgress()) << "cancel starts nothing";

    // The upgrade page may still be open behind the cancelled banner. Closing it lets the second
    // round start from the city again.
    closeAllNavDocuments();
    ASSERT_NO_FATAL_FAILURE(askToUpgrade());
    screen.tap("ok");
    ASSERT_TRUE(client.runUntil([] { return at(kSlot)->isInProgress(); })) << "yes starts the work";
    client.advance(1);
    // The work has begun but is not done, so the bonus must still be the 500 of level 1 and not
    // the 1,000 that the banner promised.
    EXPECT_EQ(City::current()->getCityBonus("max_troop_count"), 500) << "the capacity waits for the work's end";
}

/// While the kingdom keeps the farm's last level a surprise, the farm's page tells only that it waits for the next
/// stronghold: no figures, no costs, no Upgrade, and "???" for that level in the information; once the surprise is over
/// the level shows what it gives and takes.
TEST(BuildingJourney, AFarmLevelKeptASurpriseShowsOnlyWhatItWaitsFor) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    constexpr int kFarm = 21;
    const std::int64_t user = User::current()->id();
    // Farm and stronghold both stand at 9, so the farm's next level is 10 and the stronghold is
    // one level short of it. The same write turns the surprise on.
    journey.sandbox.setRecords(user,
                               {{"building", {{"1.1", {{"level", 9}}}, {"1.21", {{"level", 9}}}}},
                                {"GameFeatureCohort", {{"Global", {{"FarmCropRotationTeaser", serverTime() - 1}}}}}});
    ASSERT_TRUE(client.runUntil([] {
        return at(kFarm)->getLevel() == 9 && at(1)->getLevel() == 9 &&
               GameFeatureProvince::isActive("FarmCropRotationTeaser");
    }));
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();
    const auto openFarm = [&] {
        closeAllNavDocuments();
        client.advance(0.4);
        CityScene::GetInstance()->moveToTarget(kFarm, 0);
        client.advance(0.3);
        // One tap on the farm only brings up its buttons, as the step further down that looks for
        // info_btn shows. The second tap opens the upgrade page.
        tapSlot(client, kFarm);
        tapSlot(client, kFarm);
        ASSERT_TRUE(client.advanceUntil([&] { return screen.isOpen("build_upgrade_page.rml"); }, 3))
            << testing::PrintToString(screen.documents());
        ASSERT_TRUE(client.settle());
    };
    ASSERT_NO_FATAL_FAILURE(openFarm());
    const std::string hidden = screen.text("requirements");
    // Searching backwards from position 0 can only match at the very start, so this checks that
    // the requirements begin with the stronghold and not merely that they mention it.
    EXPECT_EQ(hidden.rfind("Stronghold level 10", 0), 0u) << hidden;
    EXPECT_EQ(hidden.find("Wood"), std::string::npos) << "no costs while it is a surprise: " << hidden;
    EXPECT_EQ(screen.text("figures"), "") << "what the level gives stays hidden";
    EXPECT_TRUE(screen.hasClass("upgrade_btn", "disabled"));
    EXPECT_FALSE(screen.isVisible("build_price")) << "nor how long its work would take: " << screen.text("build_time");
    EXPECT_FALSE(screen.isVisible("instant_btn")) << "nor a price to finish it at once";
    client.frames(3);
    screen.shoot("farm_level_surprise");
    closeAllNavDocuments();
    client.advance(0.4);
    // The camera is still on the farm from openFarm, so a single tap is enough to reach its
    // information.
    tapSlot(client, kFarm);
    ASSERT_TRUE(client.advanceUntil([&] { return screen.isVisible("info_btn"); }, 3))
        << testing::PrintToString(screen.documents());
    screen.tap("info_btn");
    ASSERT_TRUE(client.advanceUntil([&] { return bool(screen.find("popup_frame")); }, 3))
        << testing::PrintToString(screen.documents());
    client.frames(3);
    EXPECT_NE(screen.text("popup_frame").find("???"), std::string::npos) << screen.text("popup_frame");
    screen.shoot("farm_level_surprise_information");

    // Writing false in place of a start time turns the feature off again. Levels and slots stay
    // the same, so whatever differs on the page afterwards comes from the surprise alone.
    journey.sandbox.setRecords(user, {{"GameFeatureCohort", {{"Global", {{"FarmCropRotationTeaser", false}}}}}});
    ASSERT_TRUE(client.runUntil([] { return !GameFeatureProvince::isActive("FarmCropRotationTeaser"); }));
    // The page is closed and opened again, and the checks below mirror the ones above. They show
    // that the costs, figures and times really exist for this level and were missing only because
    // they were hidden.
    ASSERT_NO_FATAL_FAILURE(openFarm());
    const std::string requirements = screen.text("requirements");
    EXPECT_NE(requirements.find("Stronghold level 10"), std::string::npos) << requirements;
    EXPECT_NE(requirements.find("Wood"), std::string::npos) << requirements;
    EXPECT_NE(screen.text("figures"), "");
    EXPECT_TRUE(screen.isVisible("build_price"));
    EXPECT_NE(screen.text("build_time"), "");
}

/// While the kingdom hides the levels that the city is not yet ready for, the farm's information ends with the next
/// level kept a surprise; once they are shown again, every level shows what it gives.
TEST(BuildingJourney, HiddenLevelsEndTheFarmsInformationWithTheNextOneKeptASurprise) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    constexpr int kFarm = 21;
    const std::int64_t user = User::current()->id();
    // The farm's third level shows only once the stronghold stands at its third.
    journey.sandbox.setRecords(user,
                               {{"building", {{"1.21", {{"level", 2}}}}},
                                {"GameFeatureCohort", {{"Global", {{"BuildingOcclusionFeature", serverTime() - 1}}}}}});
    ASSERT_TRUE(client.runUntil(
        [] { return at(kFarm)->getLevel() == 2 && GameFeatureProvince::isActive("BuildingOcclusionFeature"); }));
    ASSERT_TRUE(client.settle());
    // Opens the farm's information from the city each time and gives back all its text, so the
    // same steps serve with the levels hidden and shown.
    const auto information = [&] {
        Popup::CloseAll();
        closeAllNavDocuments();
        client.advance(0.4);
        CityScene::GetInstance()->moveToTarget(kFarm, 0);
        client.advance(0.3);
        tapSlot(client, kFarm);
        if (!client.advanceUntil([&] { return screen.isVisible("info_btn"); }, 3))
            return std::string("no page: ") + testing::PrintToString(screen.documents());
        screen.tap("info_btn");
        if (!client.advanceUntil([&] { return bool(screen.find("popup_frame")); }, 3))
            return std::string("no information: ") + testing::PrintToString(screen.documents());
        client.frames(3);
        return screen.text("popup_frame");
    };
    // The cells' text runs together without gaps, so the third level followed by three hidden
    // figures reads as a 3 and nine question marks. Checking the end of the text also shows that
    // no fourth level is listed.
    const std::string hidden = information();
    // The level table's last row is the third level, with each of its three figures hidden.
    EXPECT_TRUE(hidden.ends_with("3?????????")) << hidden;
    screen.shoot("farm_hidden_levels_information");

    journey.sandbox.setRecords(user, {{"GameFeatureCohort", {{"Global", {{"BuildingOcclusionFeature", false}}}}}});
    ASSERT_TRUE(client.runUntil([] { return !GameFeatureProvince::isActive("BuildingOcclusionFeature"); }));
    const std::string shown = information();
    EXPECT_EQ(shown.find("???"), std::string::npos) << shown;
}

/// Where the kingdom turns on the newer information and the page banners, the farm's information lists only the levels
/// about its own, up to the next, and its page carries a banner over its head.
TEST(BuildingJourney, TheNewerInformationListsTheLevelsAboutTheFarmsOwnAndItsPageCarriesABanner) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    constexpr int kFarm = 21;
    const std::int64_t user = User::current()->id();
    journey.sandbox.setRecords(user, {{"building", {{"1.21", {{"level", 2}}}}}});
    ASSERT_TRUE(client.runUntil([] { return at(kFarm)->getLevel() == 2; }));
    ASSERT_TRUE(client.settle());
    // Counts the rows of the level table without its head row. The steps that can fail give back
    // -1 or -2, numbers that no expected count can equal, so a failed check also tells which step
    // was missed.
    const auto levelRows = [&]() -> int {
        Popup::CloseAll();
        closeAllNavDocuments();
        client.advance(0.4);
        CityScene::GetInstance()->moveToTarget(kFarm, 0);
        client.advance(0.3);
        tapSlot(client, kFarm);
        if (!client.advanceUntil([&] { return screen.isVisible("info_btn"); }, 3))
            return -1;
        screen.tap("info_btn");
        if (!client.advanceUntil([&] { return bool(screen.find("popup_frame")); }, 3))
            return -2;
        client.frames(3);
        // The head row names the columns.
        return static_cast<int>(screen.visibleWithClass("table_row").size()) - 1;
    };
    // This count is taken before the features are turned on. Without it, the three rows found
    // later would not prove that the list had become shorter.
    EXPECT_EQ(levelRows(), Building::GetByUID("building_c_rural_farm")->getMaxLevel()) << "every level, at first";

    journey.sandbox.setRecords(
        user,
        {{"GameFeatureCohort",
          {{"Global",
            {{"BuildingInfoRevampFeature", serverTime() - 1}, {"BuildingHeaderBannerFeature", serverTime() - 1}}}}}});
    ASSERT_TRUE(client.runUntil([] {
        return GameFeatureProvince::isActive("BuildingInfoRevampFeature") &&
               GameFeatureProvince::isActive("BuildingHeaderBannerFeature");
    }));
    // The farm stands at level 2, so its table has rows for levels 1, 2 and 3. With the head row
    // that makes four, and one is taken off.
    EXPECT_EQ(levelRows(), 3) << "the first, the farm's own second, and the next";
    screen.shoot("farm_newer_information");

    Popup::CloseAll();
    closeAllNavDocuments();
    // levelRows left the camera on the farm, so the tap follows without another move.
    client.advance(0.4);
    tapSlot(client, kFarm);
    ASSERT_TRUE(client.advanceUntil([&] { return screen.isVisible("build_header_bg"); }, 3))
        << testing::PrintToString(screen.documents());
    EXPECT_EQ(screen.find("build_header_bg")->GetAttribute("src"), "building_hq_01_header.png");
    // The attribute would read the same if the picture could not be found, so the texture cache is
    // asked as well.
    EXPECT_TRUE(gfx::TextureCache::GetInstance().exists("building_hq_01_header.png"))
        << "the banner is drawn as the placeholder";
    client.frames(3);
    screen.shoot("farm_page_banner");
}

/// The multi-level upgrade of the stronghold, open while the storehouse that holds it back is at work, offers its
/// levels as soon as the storehouse's work is done.
TEST(BuildingJourney, TheSeveralLevelsPopupOffersTheLevelsOnceTheBuildingThatHeldThemBackIsDone) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    // Resource amounts are written in 3600ths of a unit: 5'000 * 3600 is 18,000,000 and stands for
    // 5,000. The wait below asks for only 4'000 ore, which leaves some room.
    journey.sandbox.setRecords(User::current()->id(),
                               {{"building",
                                 {{"1.1", {{"level", 4}}},
                                  {"1.2", {{"building_id", 2}, {"level", 4}, {"unlock_time", 0}}},
                                  {"1.11", {{"building_id", 8}, {"level", 3}, {"unlock_time", 0}}}}},
                                {"CityResource",
                                 {{"1.1", {{"amount", 5'000 * 3600}}},
                                  {"1.2", {{"amount", 5'000 * 3600}}},
                                  {"1.3", {{"amount", 5'000 * 3600}}},
                                  {"1.4", {{"amount", 5'000 * 3600}}}}}});
    ASSERT_TRUE(client.runUntil([] {
        return at(1)->getLevel() == 4 && at(2)->getLevel() == 4 && at(11) && at(11)->getLevel() == 3 &&
               City::current()->getResourceByUID("cur_ore") >= 4'000;
    }));
    // A normal upgrade takes time, unlike the instant ones in the tests above. The storehouse must
    // still be at work when the popup opens, or nothing would hold the stronghold back.
    BuildingUtils::Upgrade(upgradeOf(11), {}, BuildingUtils::GetDefaultUpgradeCallbacks(upgradeOf(11)));
    ASSERT_TRUE(client.runUntil([] { return at(11)->isInProgress() && !at(11)->_expected(); }));
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();
    BuildingUtils::ShowMultiUpgrade(1);
    ASSERT_TRUE(client.advanceUntil([&] { return screen.isVisible("redirect"); }, 2));
    EXPECT_EQ(screen.text("no_plan"), "Another building holds this one back.");
    EXPECT_FALSE(screen.isVisible("plan"));

    // The end time may be absent, so it is asserted before it is read. Moving the sandbox's clock
    // past it finishes the work without waiting for it.
    ASSERT_TRUE(at(11)->ends());
    journey.sandbox.advanceClockPast(*at(11)->ends());
    ASSERT_TRUE(client.runUntil([] { return at(11)->getLevel() == 4 && !at(11)->isInProgress(); }));
    // The popup has stayed open since before the work ended and is not opened again here, so it
    // has to notice the finished storehouse by itself.
    ASSERT_TRUE(client.advanceUntil([&] { return screen.isVisible("plan"); }, 3)) << screen.text("no_plan");
    EXPECT_FALSE(screen.isVisible("redirect"));
    // Only the beginning is fixed. The text starts from the stronghold's present level 4, while
    // the level it reaches is left open.
    EXPECT_EQ(screen.text("levels").rfind("Level 4 to ", 0), 0u) << screen.text("levels");
    EXPECT_FALSE(screen.hasClass("ok", "disabled"));
    client.frames(3);
    screen.shoot("multi_upgrade_freed");

    // The levels' time is paid in speed-ups: without them the popup holds its Upgrade back, and gives it back with
    // them.
    Value none = Value::map();
    // Both maps have the same items as keys: none sets each count to 0, and held keeps the counts
    // of this moment. They must be filled before the first of them is written, since afterwards
    // getCount would give zeros and nothing could be put back.
    Value held = Value::map();
    for (const char* uid : {"pi_speedup_1m", "pi_speedup_5m", "pi_speedup_15m", "pi_speedup_60m", "pi_speedup_3h",
                            "pi_speedup_8h", "pi_speedup_24h", "pi_build_speedup_10m"}) {
        const FavorItem* item = FavorItem::GetByUID(uid);
        ASSERT_TRUE(item) << uid;
        none.set(Key(std::to_string(item->id())), {{"item_id", item->id()}, {"item_count", 0}});
        held.set(Key(std::to_string(item->id())), {{"item_id", item->id()}, {"item_count", item->getCount()}});
    }
    journey.sandbox.setRecords(User::current()->id(), {{"EmpireInventory", none}});
    ASSERT_TRUE(client.advanceUntil([&] { return screen.hasClass("ok", "disabled"); }, 3)) << screen.text("needs");
    journey.sandbox.setRecords(User::current()->id(), {{"EmpireInventory", held}});
    EXPECT_TRUE(client.advanceUntil([&] { return !screen.hasClass("ok", "disabled"); }, 3)) << screen.text("needs");
}

/// The altar's information lists, level by level, the blessings its higher levels give, and leaves out the two that
/// only mark its flame and the troops' defence it feeds.
TEST(BuildingJourney, TheAltarsInformationListsTheBlessingsOfItsHigherLevels) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    constexpr int kAltar = 49;
    ASSERT_TRUE(client.runUntil([] { return at(kAltar) && at(kAltar)->uid() == "building_c_urban_altar"; }))
        << "a new city is given its altar";
    ASSERT_TRUE(client.settle());
    // The condition does the work itself. Each pass first looks whether the altar's page is there,
    // and only if not closes everything, moves the camera and taps again. It ends with false even
    // after a good tap, so success is seen at the start of the next pass and the page is not
    // closed again.
    ASSERT_TRUE(client.runUntil([&] {
        if (screen.isVisible("info_btn") && screen.isOpen("build_altar_upgrade.rml"))
            return true;
        Popup::CloseAll();
        closeAllNavDocuments();
        CityScene::GetInstance()->moveToTarget(kAltar, 0);
        client.frame();
        tapSlot(client, kAltar);
        client.advance(0.5);
        return false;
    })) << testing::PrintToString(screen.documents());
    screen.tap("info_btn");
    ASSERT_TRUE(client.advanceUntil([&] { return bool(screen.find("popup_frame")); }, 3))
        << testing::PrintToString(screen.documents());
    client.frames(3);
    const std::string information = screen.text("popup_frame");
    // One row for each level, then the blessings that the second and third levels add.
    EXPECT_EQ(static_cast<int>(screen.visibleWithClass("table_row").size()) - 1,
              Building::GetByUID("building_c_urban_altar")->getMaxLevel())
        << information;
    // The positions of the two headings split the text, so that each blessing is looked for only
    // from its level onwards. They are asserted first because a search that starts at npos finds
    // nothing and would blame the blessing for a missing heading.
    const std::size_t second = information.find("Level 2");
    const std::size_t third = information.find("Level 3");
    ASSERT_NE(second, std::string::npos) << information;
    ASSERT_NE(third, std::string::npos) << information;
    EXPECT_NE(information.find("Altar Blessing Attack", second), std::string::npos) << information;
    EXPECT_NE(information.find("5%", second), std::string::npos) << information;
    EXPECT_NE(information.find("10%", third), std::string::npos) << information;
    // These two are looked for in the whole text, since they may not appear under any level.
    for (const char* left : {"Troop Defence of the Altar", "Altar Lit"})
        EXPECT_EQ(information.find(left), std::string::npos) << left << ": " << information;
    screen.shoot("altar_information");
}

/// The archaeology lab has a plot of its own that opens with a blueprint. The city's build list marks it locked while
/// the player lacks one and ready to unlock once they hold it; a tap on its row offers it, the kingdom takes the
/// blueprint and opens the plot, and the list then offers the lab to build.
TEST(BuildingJourney, TheArchaeologyLabsPlotOpensFromTheBuildListWithItsBlueprint) {
    constexpr int kLabPlot = 94;
    constexpr int kTownPlot = 11;
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(client.settle());
    // The row is named after its plot, here slot_94, and its parts are reached by a path such as
    // slot_94/state.
    const std::string row = "slot_" + std::to_string(kLabPlot);
    // The player taps an empty town plot and turns to the list of the whole city.
    const auto cityList = [&] {
        Popup::CloseAll();
        closeAllNavDocuments();
        // Tries until the list is open, looking first and tapping only if it is not there yet, so
        // that a list already opened is not tapped away.
        const bool opened = client.runUntil([&] {
            if (screen.isOpen("build_list.rml"))
                return true;
            CityScene::GetInstance()->moveToTarget(kTownPlot, 0);
            client.frame();
            tapSlot(client, kTownPlot);
            client.advance(0.5);
            return false;
        });
        // A failed step gives back a sentence in place of the state. Each caller compares with an
        // exact state, so the sentence fails the check and is printed with it.
        if (!opened)
            return std::string("no list: ") + testing::PrintToString(screen.documents());
        screen.tap("city_tab");
        if (!client.advanceUntil([&] { return screen.isVisible(row); }, 3))
            return std::string("no row for the plot");
        return screen.text(row + "/state");
    };
    EXPECT_EQ(cityList(), "Locked");
    EXPECT_FALSE(screen.hasClass(row + "/state", "good"));
    EXPECT_EQ(screen.text(row + "/name"), "Archaeology Lab");

    // A reference is enough for the whole test, because getCount gives the number held at the time
    // of the call: 1 after the write and 0 once the plot is opened.
    const FavorItem& blueprint = *FavorItem::GetByUID("pi_archaeology_lab_blueprint");
    const std::string id = std::to_string(blueprint.id());
    journey.sandbox.setRecords(User::current()->id(),
                               {{"EmpireInventory", {{id, {{"item_id", blueprint.id()}, {"item_count", 1}}}}}});
    ASSERT_TRUE(client.runUntil([&] { return blueprint.getCount() == 1; }));
    // The list is opened afresh for each look, so the state read belongs to the blueprint now held
    // and not to the list shown before.
    EXPECT_EQ(cityList(), "Ready to unlock");
    EXPECT_TRUE(screen.hasClass(row + "/state", "good"));
    screen.shoot("archaeology_plot_ready");

    screen.tap(row);
    ASSERT_TRUE(client.advanceUntil([&] { return screen.isVisible(BuildingPopups::kUnlockButton); }, 3))
        << testing::PrintToString(screen.documents());
    EXPECT_EQ(screen.text("description"), "Use 1 x Archaeology Lab Blueprint to open the Archaeology Lab.");
    EXPECT_EQ(screen.text(BuildingPopups::kUnlockButton), "Unlock Archaeology Lab");
    screen.shoot("archaeology_plot_offered");
    screen.tap(BuildingPopups::kUnlockButton);
    // The wait looks at the plot's lock and not at a building, because unlocking only opens the
    // plot and the lab is still to be built.
    ASSERT_TRUE(client.runUntil([] { return !BuildingSlot::Get(kLabPlot)->isExtraSlotLocked(); }))
        << "the kingdom opens the plot";
    EXPECT_EQ(blueprint.getCount(), 0) << "and takes the blueprint";
    // The line above reads the client's count, this one the record saved by the sandbox. Both must
    // be 0, so the blueprint is gone on the kingdom's side too and not just on the screen.
    EXPECT_EQ(
        journey.sandbox.savedPlayer(User::current()->id())["records"]["EmpireInventory"][id]["item_count"].integer(),
        0);
    // The row has now gone through its three states: Locked without the blueprint, Ready to unlock
    // with it, and Ready to build once it is spent.
    EXPECT_EQ(cityList(), "Ready to build");
}

} // namespace
} // namespace veldrane
