/*
 * Plays the game client through taps on its screens, then checks the screens, the client's own
 * models and, in places, the server's answers. Each test is one long session whose steps build on
 * what the earlier ones left behind, so moving a step changes what the later ones find. Steps wait
 * with reaches or runUntil before they read, because pages and answers arrive while the client
 * runs. ASSERT guards what later steps depend on, and EXPECT marks findings after which the play
 * can go on.
 */
#include "support/PlayJourney.h"

// The play of a new player by taps alone: the first taps of a new player in the city.

namespace veldrane {
namespace {

/// The tutorial greets a new player and leads through its pages with nothing over them; the city is the player's
/// once it has ended, with the event's news after it.
TEST_F(PlayJourneyFromTheStart, TheTutorialLeadsANewPlayerIntoTheCity) {
    // Two separate checks: the news must not be open at all, even where it would leave the button
    // free, and nothing else may lie over the button. Both are EXPECT, so one failure still
    // reports the other.
    const auto nothingOver = [&](std::string_view button) {
        EXPECT_FALSE(screen.isOpen(UlvAnnouncements::kGameEventDocument)) << "the event's news covers the tutorial";
        EXPECT_TRUE(screen.isUncovered(button));
    };
    ASSERT_TRUE(reaches("FTE_welcome_skip.rml"));
    EXPECT_EQ(screen.text("header"), "Welcome, my liege");
    // Time runs on before the check, so that news opening shortly after the page is caught too.
    client.advance(2);
    screen.shoot("play_tutorial_welcome");
    nothingOver("FTE_Welcome_okbutton");
    press("FTE_Welcome_okbutton");
    tapWhenShown("highlight_overlay");
    // The array's order is the order in which the pages must come. All of them share one button
    // id, so reaching the named page first is what ties the press to that page and not to the one
    // before.
    for (const char* page : {"FTE_resources.rml", "FTE_gold.rml", "FTE_newrealm_popup.rml"}) {
        ASSERT_TRUE(reaches(page));
        // An open page may not show its button yet, and the check for a covered button would then
        // come too early.
        ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("FTE_Welcome_okbutton"); }));
        screen.shoot(fmt::format("play_tutorial_{}", page));
        nothingOver("FTE_Welcome_okbutton");
        press("FTE_Welcome_okbutton");
    }
    // Last, the lesson on the world map, which leaves the player on the real one.
    ASSERT_TRUE(playLessonWorld(journey));
    ASSERT_TRUE(client.runUntil([] { return !TutorialManager::getInstance().isActive(); }));
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen(UlvAnnouncements::kGameEventDocument); }))
        << "the news waits for the tutorial's end";
    screen.shoot("play_tutorial_done");
    ASSERT_TRUE(backToTheCity(journey));
    // Visible and uncovered are different things: a button beneath the announcement can be visible
    // and still not take a tap. Waiting for both shows that the way to the HUD is clear before the
    // next press.
    ASSERT_TRUE(client.runUntil(
        [&] { return screen.isVisible("gameevent_hud_btn") && screen.isUncovered("gameevent_hud_btn"); }));
    press("nav_quests");
    EXPECT_TRUE(reaches("quests_root.rml"));
}

// The stages share one city: the plot is built, cancelled, rebuilt and upgraded, and the levels
// and counts reached are compared again after the restart. The step check is repeated after most
// stages, so that a difference between client and sandbox is reported close to the stage that
// caused it.
TEST_F(PlayJourney, ANewPlayerPlaysByTapsAndFindsItAllAgainAfterAStart) {
    ASSERT_TRUE(expectInStep(client, journey.sandbox));

    const double wood = City::current()->getResourceByUID("cur_wood");
    startBarracks();
    // The plot is tested for null first, since nothing may stand there yet. Idle does not mean
    // that no work runs: here the plot is idle and in progress at once.
    ASSERT_TRUE(client.runUntil([] { return at(kPlot) && isIdle(kPlot); }));
    EXPECT_TRUE(at(kPlot)->isInProgress());
    // The bound is strict: starting from 1000 wood, the city must hold less than 850.
    EXPECT_LT(City::current()->getResourceByUID("cur_wood"), wood - 150);
    cancelWork();
    // An emptied plot counts in either form, no building object or one with id 0. The null test
    // has to come first.
    ASSERT_TRUE(client.runUntil([] { return !at(kPlot) || at(kPlot)->building_id() == 0; }));
    expectInStep(client, journey.sandbox);

    const auto gold = User::current()->favor();
    buildBarracksForPremium();
    // The wait starts from a plot just seen empty, so level 1 can only come from this purchase. No
    // work may be left running afterwards, unlike with the ordinary start above.
    ASSERT_TRUE(client.runUntil([] { return at(kPlot) && at(kPlot)->getLevel() == 1 && isIdle(kPlot); }));
    EXPECT_FALSE(at(kPlot)->isInProgress());
    EXPECT_LT(User::current()->favor(), gold);

    followRequirementAndUpgrade();
    ASSERT_TRUE(client.runUntil([] { return at(kStronghold)->isInProgress() && isIdle(kStronghold); }));
    // The work must already be running before it can be lengthened. The longer time keeps it from
    // ending by itself, so level 2 comes from the speed-up, and the count below expects a single
    // item to have been enough.
    lengthenWork(kStronghold, 3600);
    const double speedups = owned("pi_speedup_60m");
    speedUpWith("pi_speedup_60m");
    ASSERT_TRUE(client.runUntil([] { return at(kStronghold)->getLevel() == 2; }));
    EXPECT_EQ(owned("pi_speedup_60m"), speedups - 1);
    EXPECT_TRUE(screen.isVisible("unlocks"));
    press("ok");
    // Closing the result must take the list of speed-ups with it and give the HUD back, because
    // the next stage reads and presses the timer button there.
    EXPECT_FALSE(screen.isOpen("favor_tableview_popup.rml"));
    EXPECT_TRUE(screen.isVisible("timer_button_1")) << "The speed-ups left the city without its HUD";
    expectInStep(client, journey.sandbox);

    upgradeFromList(kPlot);
    ASSERT_TRUE(client.runUntil([] { return at(kPlot)->isInProgress() && isIdle(kPlot); }));
    EXPECT_EQ(screen.text("timer_button_1"), "Free");
    press("timer_button_1");
    ASSERT_TRUE(client.runUntil([] { return at(kPlot)->getLevel() == 2; }));
    expectInStep(client, journey.sandbox);

    // The count is kept in the fixture's member before the purchase. Buying adds one pack and
    // using takes one, so the stock must return to this number: 3, then 4, then 3 again.
    _food = owned("pi_food_1k");
    const double food = City::current()->getResourceByUID("cur_food");
    buyAndUseFood();
    ASSERT_TRUE(client.runUntil([&] { return owned("pi_food_1k") == _food; }));
    // The tolerance leaves room for food that changes while the steps run: from 5000, anything
    // from 5990 to 6010 passes.
    EXPECT_NEAR(City::current()->getResourceByUID("cur_food"), food + 1000, 10);

    const double chests = owned("pi_lucky_chest");
    openChest();
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("random_chest_popup.rml"); }));
    EXPECT_EQ(owned("pi_lucky_chest"), chests - 1);
    EXPECT_FALSE(screen.childTexts("rows").empty());
    press("ok");
    press("nav_back_btn");
    expectInStep(client, journey.sandbox);

    // The ids are copied before the swap, because afterwards the same slots give the other
    // building. The slots must both be occupied and hold different ids, or the wait below would
    // prove nothing.
    const int farm = at(21)->building_id();
    const int neighbour = at(22)->building_id();
    swap(21, 22);
    ASSERT_TRUE(client.runUntil([&] { return at(22)->building_id() == farm; }));
    EXPECT_EQ(at(21)->building_id(), neighbour);
    client.advance(1);
    expectSettledOnceAnswered();
    ASSERT_TRUE(expectInStep(client, journey.sandbox));

    press("nav_mail");
    // Loaded is waited for before not working, since a mailbox that has not begun to load could
    // also count as not working.
    ASSERT_TRUE(client.runUntil([] { return MailData::GetInstance().isMailboxLoaded(); }));
    ASSERT_TRUE(client.runUntil([] { return !MailData::GetInstance().isMailboxWorking(); }));
    client.advance(0.5);
    EXPECT_EQ(screen.text("subject_label_p"), "Welcome to the kingdom");
    {
        // The mailbox's tabs keep the same margin from both sides of the screen.
        const RectF first = screen.find("inbox")->GetRenderedBounds();
        const RectF last = screen.find("notice")->GetRenderedBounds();
        // The right margin is the screen's width less the last tab's right edge. On a width of
        // 720, tabs from 12 to 708 leave 12 on both sides.
        EXPECT_NEAR(first.left(), screen.context().GetDimensions().w - last.right(), 1);
    }
    screen.shoot("play_mail");
    press("nav_back_btn");
    EXPECT_FALSE(screen.isOpen("mail_home.rml"));
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "City") << "Closing the page left its place blank";

    // Gold is read anew, since the earlier value dates from before the premium purchase. Gold and
    // packs must survive the restart exactly, while the city's food, which was only compared with
    // a tolerance, is left out.
    const auto goldBefore = User::current()->favor();
    const double foodPacks = owned("pi_food_1k");
    client.restart();
    // The restarted client has to reach the game again before its city and user can be read.
    ASSERT_TRUE(journey.reachGame());
    EXPECT_EQ(at(kPlot)->getLevel(), 2);
    EXPECT_EQ(at(kStronghold)->getLevel(), 2);
    EXPECT_EQ(at(22)->building_id(), farm);
    EXPECT_EQ(User::current()->favor(), goldBefore);
    EXPECT_EQ(owned("pi_food_1k"), foodPacks);
    EXPECT_EQ(owned("pi_lucky_chest"), chests - 1);
    expectSettledOnceAnswered();
    EXPECT_TRUE(expectInStep(client, journey.sandbox));
}

/// The HUD and the city's own buildings lead to a page of every feature that stands in a new player's city, and
/// the back button closes each.
TEST_F(PlayJourney, EveryButtonOfTheCityLeadsToItsFeature) {
    // The link is handed over before the first press and shows its effect only much later, when
    // the welcome popup opens. Its last path segment carries what that popup must show: the brand
    // up to the first underscore, then the amount, 25.
    platform::Attribution::GetInstance().deliverDeferredDeeplink("veldrane://giftcard/Lumen_25_firstpayout");
    press("nav_quests");
    ASSERT_TRUE(reaches("quests_root.rml"));
    screen.shoot("play_quests");
    press("daily_tab");
    EXPECT_TRUE(screen.isVisible("daily_tab"));
    client.advance(0.5);
    screen.shoot("play_quests_daily");
    // A timed quest's row opens its detail; started, it runs its time out and is claimed from its row.
    const auto startButton = [&] {
        // Gives the first visible start button that is not disabled, or an empty reference, which
        // the wait below reads as not yet. It searches afresh on each call, so no element is kept
        // while the list changes.
        for (const Ref<rml::Element>& target : screen.visibleTapTargets())
            if (target->GetId().starts_with("start_button_") && !target->IsClassSet("disabled"))
                return target;
        return Ref<rml::Element>();
    };
    ASSERT_TRUE(client.runUntil([&] { return bool(startButton()); })) << "a timed quest to start";
    // Cutting the 13 characters of the prefix leaves the quest's id: "start_button_7" gives "7".
    // The bare id names the row, and with a prefix it names the hide and claim buttons.
    const std::string quest = startButton()->GetId().substr(std::string_view("start_button_").size());
    press(quest);
    EXPECT_TRUE(screen.isVisible("hide_" + quest)) << "the detail of quest " << quest;
    screen.tap(startButton());
    // The count must be exactly one, so a tap that sent the request twice does not pass unnoticed.
    // The quiet client shows that the answer is in before the clock moves.
    ASSERT_TRUE(client.runUntil([&] { return asked("timed_quest/start_quest") == 1 && client.isQuiet(); }));
    // Moving the sandbox's clock lets the quest run out without a real wait. It must follow the
    // start, or there would be no running time to use up.
    journey.sandbox.advanceClock(60);
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("claim_button_" + quest); }));
    press("claim_button_" + quest);
    ASSERT_TRUE(client.runUntil([&] { return asked("timed_quest/claim_quest") == 1 && client.isQuiet(); }));
    // The button must be gone from the document, not merely hidden.
    EXPECT_TRUE(client.runUntil([&] { return !screen.find("claim_button_" + quest); })) << "the claimed quest leaves";
    // A story quest still to do offers the way to its building, which leaves the quests for the city.
    press("story_tab");
    ASSERT_TRUE(client.runUntil([&] { return screen.find("open_list") != nullptr; }));
    const Ref<rml::Element> open = screen.find("open_list");
    Ref<rml::Element> go;
    // Takes the first row whose action is visible and passes over rows that hide theirs. Each row
    // visited must contain an element with the id "action".
    for (std::size_t index = 0; !go && index < open->GetNumChildren(); ++index)
        if (const Ref<rml::Element> action = open->GetChild(index)->GetElementById("action"); action->IsVisible())
            go = action;
    ASSERT_TRUE(go) << "no story quest to do shows its button";
    EXPECT_EQ(strings::trim(go->GetInnerRML().str()), localize("quests_go"));
    screen.shoot("play_quests_story");
    screen.tap(go);
    EXPECT_TRUE(client.runUntil([&] { return !screen.isOpen("quests_root.rml"); })) << "Go left the quests open";
    client.advance(1);

    // The event's announcement covers its HUD button for a few seconds. Its close is the first of a popup here, and
    // the gift card's link that the attribution service handed over after the start greets the player then.
    ASSERT_TRUE(reaches("v_amazon_welcome_popup.rml"));
    EXPECT_EQ(screen.text("brand"), "Lumen");
    EXPECT_EQ(screen.text("amount"), "25");
    screen.shoot("play_gift_card_welcome");
    press("ok_button");
    EXPECT_FALSE(screen.isOpen("v_amazon_welcome_popup.rml"));
    ASSERT_TRUE(client.runUntil(
        [&] { return screen.isVisible("gameevent_hud_btn") && screen.isUncovered("gameevent_hud_btn"); }));
    press("gameevent_hud_btn");
    ASSERT_TRUE(reaches("gameeventsv2_option_popup.rml"));
    tapWhenShown("leaderboards_btn");
    client.advance(1);
    EXPECT_FALSE(showsPlaceholder()) << strings::join(screen.documents(), ", ");
    screen.shoot("play_leaderboard");
    leave("gameeventsv2_option_popup.rml");

    press("favor_bar");
    ASSERT_TRUE(reaches("gold_store_page.rml"));
    leave("gold_store_page.rml");

    press("nav_more");
    press("more_hero");
    ASSERT_TRUE(reaches("hero_equipment_V3.rml"));
    screen.shoot("play_hero");
    leave("hero_equipment_V3.rml");
    press("nav_more");
    press("more_profile");
    ASSERT_TRUE(reaches("profile.rml"));
    // The profile and the power leaderboard count the power that the HUD shows, from the server's own records.
    const double power = Empire::current()->getPower();
    EXPECT_GT(power, 0);
    // The label reads "-" until the number is there, so being visible is not enough.
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("power") && screen.text("power") != "-"; }));
    EXPECT_EQ(screen.text("power"), NumberFormatter::localize(power));
    // Its statistics beyond the battles are the server's too: the shares of power and the heroes kept.
    EXPECT_NE(screen.text("stat_building_power"), "0");
    EXPECT_NE(screen.text("stat_heroes_owned"), "0");
    screen.shoot("play_profile");
    leave("profile.rml");

    // A friend's referral code pays once for joining and again as the friend's stronghold grows, each stage on a card.
    press("nav_more");
    press("more_referral");
    ASSERT_TRUE(reaches("referral_code_home.rml"));
    ASSERT_TRUE(client.runUntil([&] { return screen.visibleWithClass("card_title").size() >= 2; }));
    const std::vector<Ref<rml::Element>> stages = screen.visibleWithClass("card_title");
    EXPECT_EQ(stages[0]->GetInnerText(), localize("referral_code_joining_rewards"));
    EXPECT_EQ(stages[1]->GetInnerText(), localize("referral_code_level_up_rewards"));
    const std::vector<Ref<rml::Element>> levels = screen.visibleWithClass("lvl_bar");
    ASSERT_FALSE(levels.empty()) << "the joining card has no stronghold level, the others have";
    // The level bars are counted without the joining card, which has none, so levels[0] belongs to
    // the second card, stages[1].
    EXPECT_EQ(levels[0]->GetInnerText(), localize("referral_code_stronghold", {{"level", 5}}));
    EXPECT_TRUE(screen.isVisible("bonus_title")) << "the joining rewards carry a bonus";
    EXPECT_GE(screen.visibleWithClass("card_container").size(), 4u);
    screen.shoot("play_referral");
    leave("referral_code_home.rml");
    // The callback writes into this local by reference, so the wait for the answer has to stay in
    // the same scope.
    Value board;
    NetController::GetInstance().netRequest({.controller = "leaderboard",
                                             .action = "get_leaderboard",
                                             .params = {{"leaderboard_key", "power"}},
                                             .callback = [&](const Value& answer) { board = answer; }});
    ASSERT_TRUE(client.runUntil([&] { return board.isPresent(); }));
    EXPECT_EQ(board["me"_k]["value"_k].number(), power);

    // Each kind of push note is switched on its own page, and the server keeps the choice for the next visit.
    const auto pushSwitch = [&](std::string_view category) {
        // The switch is looked up inside its category's row, since every row uses the same id for
        // it. A missing row gives an empty reference.
        const Ref<rml::Element> row = screen.find("push_" + std::string(category));
        return row ? row->GetElementById("switch") : Ref<rml::Element>();
    };
    const auto reads = [&](std::string_view category, std::string_view key) {
        // A switch that is not there yet counts as false, so this can be waited on while the page
        // fills.
        const Ref<rml::Element> shown = pushSwitch(category);
        return shown && strings::trim(shown->GetInnerRML().str()) == localize(key);
    };
    const auto keptTimers = [&] {
        // Asks the server itself, so the result does not depend on what the page shows. The wait
        // is an EXPECT because GoogleTest's ASSERT macros return without a value and cannot stand
        // in a lambda that returns one.
        Value prefs;
        NetController::GetInstance().netRequest({.controller = "push",
                                                 .action = "get_user_prefs",
                                                 .callback = [&](const Value& answer) { prefs = answer; }});
        EXPECT_TRUE(client.runUntil([&] { return prefs.isPresent(); }));
        return prefs["notify"_k]["timers"_k].integer();
    };
    press("nav_more");
    press("more_notifications");
    ASSERT_TRUE(reaches("push_notifications.rml"));
    ASSERT_TRUE(client.runUntil([&] { return reads("timers", "gameutils_bonus_bool_on"); }));
    EXPECT_NE(screen.find("push_timers")->GetInnerRML().str().find(localize("pushnote_building_complete_name")),
              std::string::npos);
    EXPECT_FALSE(screen.find("push_alliancecitycombat")) << "a kind of note that the page has no place for";
    screen.tap(pushSwitch("timers"));
    EXPECT_TRUE(client.runUntil([&] { return reads("timers", "gameutils_bonus_bool_off"); }));
    // Switching one kind off must leave the others as they were.
    EXPECT_TRUE(reads("combat", "gameutils_bonus_bool_on"));
    screen.shoot("play_push_notifications");
    leave("push_notifications.rml");
    EXPECT_EQ(keptTimers(), 0);
    press("nav_more");
    press("more_notifications");
    ASSERT_TRUE(reaches("push_notifications.rml"));
    // The untouched switch reading "on" shows that the page has been filled. Only then does "off"
    // for the timers say something about the kept choice.
    ASSERT_TRUE(client.runUntil([&] { return reads("combat", "gameutils_bonus_bool_on"); }));
    EXPECT_TRUE(reads("timers", "gameutils_bonus_bool_off"));
    screen.tap(pushSwitch("timers"));
    EXPECT_TRUE(client.runUntil([&] { return reads("timers", "gameutils_bonus_bool_on"); }));
    leave("push_notifications.rml");
    // Switched on again, the kept value is 4 and not 1, so it must not be read as a plain flag.
    EXPECT_EQ(keptTimers(), 4);

    press("nav_alliance");
    ASSERT_TRUE(reaches("alliance_noalliance.rml"));
    leave("alliance_noalliance.rml");

    constexpr std::pair<int, std::string_view> kBuildings[] = {
        {3, "v_build_oracletemple_upgrade.rml"},
        {4, "build_graveyard_upgrade.rml"},
        {5, "explorer_dungeon_root.rml"},
        {6, "casino_root.rml"},
        {7, "build_alliance_prize_cave_upgrade.rml"},
    };
    // Each page is left before the next tap, which needs the city free again. The slot in the
    // message and in the picture's name tells which building failed.
    for (const auto& [slot, page] : kBuildings) {
        tapBuilding(slot);
        ASSERT_TRUE(reaches(page)) << "slot " << slot;
        screen.shoot(fmt::format("play_slot_{}", slot));
        leave(page);
    }

    // The oracle temple's page shows the sale that names it, priced by the test store, and a tap on it shows the sale
    // in the store.
    tapBuilding(3);
    ASSERT_TRUE(reaches("v_build_oracletemple_upgrade.rml"));
    const auto embeddedPrice = [&] {
        // No price on the page gives an empty text, which the wait below takes as not yet priced.
        const std::vector<Ref<rml::Element>> prices = screen.visibleWithClass("thin_promo_price");
        return prices.empty() ? std::string() : prices.front()->GetInnerText();
    };
    ASSERT_TRUE(client.runUntil([&] { return !embeddedPrice().empty(); })) << "no priced sale on the oracle's page";
    EXPECT_EQ(embeddedPrice(), "$1.99");
    EXPECT_TRUE(screen.isVisible("countdown_timer_9015"));
    screen.shoot("play_oracle_sale");
    screen.tap(screen.visibleWithClass("thin_promo").front());
    ASSERT_TRUE(reaches("gold_store_page.rml"));
    // The same number, 9015, names the countdown on the temple's page and the sale in the store,
    // which ties the tap to this very sale. It must be uncovered as well, not just present
    // somewhere in the store.
    EXPECT_TRUE(client.runUntil([&] { return screen.isVisible("sale_9015") && screen.isUncovered("sale_9015"); }))
        << "the store opens at the sale";
    leave("gold_store_page.rml");
    // Closing the store may or may not bring the temple's page back. Either is accepted, and the
    // test ends with both closed.
    if (screen.isOpen("v_build_oracletemple_upgrade.rml"))
        leave("v_build_oracletemple_upgrade.rml");
    expectSettledOnceAnswered();
}

} // namespace
} // namespace veldrane
