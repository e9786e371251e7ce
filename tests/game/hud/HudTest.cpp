/*
 * Plays the city's heads-up display as a player would: it taps buttons, lets game time pass, syncs
 * records, and then reads the texts, classes and scene names that result. The fixture puts farm 21
 * in the city, and upgrades of that farm feed the timer bar. The bottom bar leads from the city to
 * pages in the UINav scene and its nav_scene button leads back, usually with a second of game time
 * in between so that the change can finish. Icons that belong to the city must give way to those
 * pages and return afterwards. The last two tests measure what is drawn on screen.
 */
#include "../buildings/BuildingFixture.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/BackButtonController.h"
#include "game/app/GameUtils.h"
#include "game/city/City.h"
#include "game/city/bars/CityBarVariant.h"
#include "game/cityscene/CityScene.h"
#include "game/cityscene/buildings/RenderBuilding.h"
#include "game/events/GameEvents.h"
#include "game/events/GameEventsHelper.h"
#include "game/hud/GameAppDelegate.h"
#include "game/hud/HudIcon.h"
#include "game/hud/UINavMenu.h"
#include "game/military/troops/SyncedCityUnit.h"
#include "game/quests/gifts/LoginStreakPopupController.h"
#include "game/quests/gifts/UserLoginStreak.h"
#include "game/scene/QelvaneScene.h"
#include "game/store/chests/MultiplierChest.h"
#include "game/tutorial/TutorialFixture.h"
#include "game/tutorial/slices/TutorialStep.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/gfx/Alert.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Window.h"
#include "platform/input/Input.h"
#include "platform/rml/Element.h"
#include "support/Records.h"

#include <cmath>

namespace veldrane {
namespace {

class HudTest : public BuildingFixture {
protected:
    // The farm is synced before the default scene is shown, so the city comes up with it. The
    // result of g_appDelegate() is dropped, because the call only makes sure that the delegate
    // exists by then. After the 1.1 seconds a test can tap at once.
    HudTest() {
        syncBuilding(21, kFarm, 1);
        g_appDelegate();
        SceneManager::GetInstance().initializeManagedScenes();
        SceneManager::ShowDefaultScene();
        client.advance(1.1);
    }

    // Syncs the level 1 farm with a job that starts at the server's present time. A second call
    // replaces the job, so a test can go from a long timer to one of 3 seconds.
    static void startUpgrade(double seconds) {
        syncBuilding(21, kFarm, 1, {{"action", "upgrade"}, {"starts", serverTime()}, {"ends", serverTime() + seconds}});
    }
};

TEST_F(HudTest, TheEventIconGoesWithAScenesEventButtons) {
    // Any document stands in for the icon's own.
    HudIcon::showHudIcons("ok_popup.rml", Value::map(), GameEventsHelper::kIconId);
    // Asserted first, since a missing icon later would prove nothing if it had never been shown.
    ASSERT_TRUE(HudIcon::GetVisibleHudIconById(GameEventsHelper::kIconId));
    // Making another scene active is enough to take the icon away, and its document closes with
    // it.
    const auto overview = make<QelvaneScene>("Province");
    SceneManager::GetInstance().addScene(overview);
    SceneManager::GetInstance().setActiveScene(overview);
    client.frame();
    EXPECT_FALSE(HudIcon::GetVisibleHudIconById(GameEventsHelper::kIconId));
    EXPECT_FALSE(screen.isOpen("ok_popup.rml"));
}

TEST_F(HudTest, TheEventButtonsTakeTheEventsIconAndTheMultiplierChestsAwayTogether) {
    // Any document stands in for each icon's own.
    HudIcon::showHudIcons("ok_popup.rml", Value::map(), GameEventsHelper::kIconId);
    HudIcon::showHudIcons("msg_popup.rml", Value::map(), MultiplierChest::kIconId);
    ASSERT_TRUE(HudIcon::GetVisibleHudIconById(GameEventsHelper::kIconId));
    ASSERT_TRUE(HudIcon::GetVisibleHudIconById(MultiplierChest::kIconId));
    // One switch covers both icons, though each was shown under its own id, and isAllowed then
    // reports the piece as off.
    g_appDelegate().setVisible(HudPiece::GameEventButtons, false);
    EXPECT_FALSE(HudIcon::GetVisibleHudIconById(GameEventsHelper::kIconId));
    EXPECT_FALSE(HudIcon::GetVisibleHudIconById(MultiplierChest::kIconId));
    EXPECT_FALSE(g_appDelegate().isAllowed(HudPiece::GameEventButtons));
}

TEST_F(HudTest, TheEventIconLeavesTheCityForTheStackOfPages) {
    // A page of the stack, from the bottom bar; the icon's own document stands in for any event's.
    const auto icon = [] { return HudIcon::GetVisibleHudIconById(GameEventsHelper::kIconId); };
    HudIcon::showHudIcons("gameeventsv2_rsw_icon.rml", Value::map(), GameEventsHelper::kIconId);
    ASSERT_TRUE(icon());
    screen.tap("nav_quests");
    client.advance(1);
    ASSERT_EQ(SceneManager::GetInstance().getActiveSceneName(), "UINav");
    EXPECT_FALSE(icon()) << "the city's event icon stood over the page";
    // Checks the element on screen as well as the lookup by id, so a document left showing without
    // its registration would be caught too.
    EXPECT_FALSE(screen.isVisible("event_icon_btn"));
    EXPECT_TRUE(screen.isVisible("nav_menu")) << "the bottom bar stays with the pages";
}

TEST_F(HudTest, AMultiplierChestThatArrivesUnderAPageWaitsForTheCity) {
    setFeature("MultiplierChestFeature");
    const double now = serverTime();
    const auto icon = [] { return MultiplierChestHelper::GetCurrentVisibleEventIcon(); };
    screen.tap("nav_quests");
    client.advance(1);
    ASSERT_EQ(SceneManager::GetInstance().getActiveSceneName(), "UINav");
    // The times make this chest current: it began 10 seconds ago, ends in 30 and expires in an
    // hour.
    syncRecord("MultiplierChest", "5",
               {{"event_id", 77},
                {"start_ts", now - 10},
                {"end_ts", now + 30},
                {"expire_ts", now + 3600},
                {"province_ids", Value::list({1})}});
    client.frame();
    // The chest already counts as the current one, so the missing icon below cannot be put down to
    // a record that has not arrived.
    ASSERT_TRUE(MultiplierChestHelper::GetCurrentVisibleChest());
    EXPECT_FALSE(icon()) << "the chest's icon stood over the page";
    // The end of an event looks for the chest after it, and finds no place for it either.
    ZRNotificationCenter::GetInstance().post(GameEvents::kGameEventsStatusNotification,
                                             {{"event_id", 77}, {"event_status", GameEvents::kGameEventsEnd}});
    EXPECT_FALSE(icon());
    screen.tap("nav_scene");
    client.advance(1);
    ASSERT_EQ(SceneManager::GetInstance().getActiveSceneName(), "City");
    EXPECT_TRUE(icon()) << "the city shows the chest that came meanwhile";
}

TEST_F(HudTest, ALoginStreakThatArrivesUnderAPageWaitsForTheCity) {
    // The record synced later names its streak by uid, so this row must carry the same streak_a.
    defineRow("LoginStreak", {{"id", 91},
                              {"uid", "streak_a"},
                              {"priority", 1},
                              {"steps", Value::list({{{"rewards", {{"pi_speedup_1m", 1}}}}})}});
    // Called only so that the controller exists before the record arrives and can react to it.
    LoginStreakPopupController::GetInstance();
    const auto icon = [] { return HudIcon::GetVisibleHudIconById(LoginStreakIcon::kSlot); };
    screen.tap("nav_quests");
    client.advance(1);
    ASSERT_EQ(SceneManager::GetInstance().getActiveSceneName(), "UINav");
    syncRecord("UserLoginStreak", "1", {{"streak_uid", "streak_a"}, {"streak_step", 1}, {"claimed", 0}});
    client.frame();
    EXPECT_FALSE(icon()) << "the streak's icon stood over the page";
    screen.tap("nav_scene");
    client.advance(1);
    ASSERT_EQ(SceneManager::GetInstance().getActiveSceneName(), "City");
    EXPECT_TRUE(icon()) << "the city shows the streak that came meanwhile";
}

TEST_F(HudTest, TheLoginStreakIconLosesItsMarkWhenTheDaysStepIsClaimed) {
    defineRow("LoginStreak", {{"id", 91},
                              {"uid", "streak_a"},
                              {"priority", 1},
                              {"steps", Value::list({{{"rewards", {{"pi_speedup_1m", 1}}}}})}});
    LoginStreakPopupController& controller = LoginStreakPopupController::GetInstance();
    // False both when the icon has no mark and when there is no icon at all, so the test checks
    // separately that the icon still stands.
    const auto marked = [] {
        const Ref<rml::Document> icon = HudIcon::GetVisibleHudIconById(LoginStreakIcon::kSlot);
        return icon && icon->GetData()["due"_k].truthy();
    };
    syncRecord("UserLoginStreak", "1", {{"streak_uid", "streak_a"}, {"streak_step", 1}, {"claimed", 0}});
    client.frame();
    ASSERT_TRUE(HudIcon::GetVisibleHudIconById(LoginStreakIcon::kSlot));
    ASSERT_TRUE(marked()) << "a step waits to be claimed";
    // The claim's popup marks the streak claimed and updates the controller; the kingdom's answer then repeats it.
    UserLoginStreak::GetAllByPriority().front()->markClaim();
    controller.update();
    client.frame();
    EXPECT_TRUE(HudIcon::GetVisibleHudIconById(LoginStreakIcon::kSlot)) << "the icon stays to review the streaks";
    EXPECT_FALSE(marked()) << "the icon kept its mark with nothing left to claim";
}

TEST_F(HudTest, AnUpgradeReplacesItsPlaceholderAndTurnsFreeNearItsEnd) {
    // Slots without a job show a placeholder with a caption of its own.
    EXPECT_EQ(screen.text("timer_button_1"), "Start");
    EXPECT_EQ(screen.text("timer_button_2"), "Unlock");
    startUpgrade(303);
    // After one second 302 of the 303 seconds are left and the button still leads to another page.
    // After four more, 298 are left and it reads Free, so the limit lies between the two.
    client.advance(1);
    EXPECT_TRUE(screen.hasClass("timer_button_1", "navigation"));
    client.advance(4);
    EXPECT_EQ(screen.text("timer_button_1"), "Free");

    screen.tap("timer_button_1");
    // The button is disabled from the tap on, which keeps a second tap from sending the request
    // again before the answer comes.
    EXPECT_TRUE(screen.hasClass("timer_button_1", "disabled"));
    client.server().next("speedup_inventory/use_free_building_speedup").answer();
    client.frame();
    // The finished job arrives as false in action and ends, together with level 2. The slot then
    // returns to its placeholder and can be tapped again.
    syncBuilding(21, kFarm, 2, {{"action", false}, {"ends", false}});
    EXPECT_EQ(screen.text("timer_button_1"), "Start");
    EXPECT_FALSE(screen.hasClass("timer_button_1", "disabled"));
}

TEST_F(HudTest, ThePlaceholderReturnsWhenAJobRunsOut) {
    startUpgrade(3);
    // With only 3 seconds to run, the job is free from its first moment.
    EXPECT_EQ(screen.text("timer_button_1"), "Free");
    // Nothing is synced when the time is up; the bar drops the job by its own clock.
    client.advance(4);
    EXPECT_EQ(screen.text("timer_button_1"), "Start");
}

TEST_F(HudTest, ATutorialStepWaitingOnATimersButtonGoesOnWhenTheTimerRunsOutByItself) {
    GameFlowController::getInstance().needShowCoppa = false;
    startUpgrade(30);
    TutorialManager& tutorial = TutorialManager::getInstance();
    // The first step waits for a tap on timer_button_1 and the second only has to follow it, so
    // the current step's id tells whether the wait has ended.
    const Value steps = Value::list(
        {tutorialStep(1001, 1, "FTE_box.rml", "waitForTimerUIClick", "timer_button_1"), tutorialStep(1002, 2)});
    tutorial.configure(
        {{"completed", ""}, {"isFTE", 1}, {"slices", Value::list({tutorialSlice(101, 1, steps, {{"is_fte", 1}})})}});
    client.advance(1);
    // The tutorial may have started by itself during that second. The short circuit starts it only
    // if it has not.
    ASSERT_TRUE(tutorial.isActive() || tutorial.startTutorial());
    client.server().next("tutorial/start_slice").answer();
    client.frames(3);
    ASSERT_TRUE(tutorial.currentStep);
    EXPECT_EQ(tutorial.currentStep->step_id(), 1001);
    EXPECT_TRUE(tutorial.watcher().isSpeedupAdvanceOn());

    // Takes the clock past the end of the 30 second job without any tap on the button.
    client.advance(31);
    ASSERT_TRUE(tutorial.currentStep);
    EXPECT_EQ(tutorial.currentStep->step_id(), 1002) << "the step ends as if the button had been tapped";
    EXPECT_FALSE(tutorial.watcher().isSpeedupAdvanceOn()) << "a watch in the timer bar turns the speed-up advance off";
}

TEST_F(HudTest, ATutorialStepWaitingOnTheLastBuildingGoesOnWhenItsTimersButtonIsTapped) {
    GameFlowController::getInstance().needShowCoppa = false;
    startUpgrade(300);
    TutorialManager& tutorial = TutorialManager::getInstance();
    // Unlike waitForTimerUIClick, this step is given no element to wait for; the button has to be
    // found through the building whose upgrade was started above.
    const Value steps = Value::list({tutorialStep(1001, 1, "FTE_box.rml", "waitForBuilding"), tutorialStep(1002, 2)});
    tutorial.configure(
        {{"completed", ""}, {"isFTE", 1}, {"slices", Value::list({tutorialSlice(101, 1, steps, {{"is_fte", 1}})})}});
    client.advance(1);
    ASSERT_TRUE(tutorial.isActive() || tutorial.startTutorial());
    client.server().next("tutorial/start_slice").answer();
    client.frames(3);
    ASSERT_TRUE(tutorial.currentStep);
    EXPECT_EQ(tutorial.currentStep->step_id(), 1001);
    client.advance(1);

    screen.tap("timer_button_1");
    client.frames(3);
    ASSERT_TRUE(tutorial.currentStep);
    EXPECT_EQ(tutorial.currentStep->step_id(), 1002) << "the building's timer button is the one the step waits for";
}

TEST_F(HudTest, TheBarCountsUpToTheCapAndTakesTheServersWord) {
    syncBuilding(1, kStronghold, 1);
    // 3600 an hour is one wood a second. From 19,995 ten seconds would lead to 20,005, so the
    // 20,000 read below shows that the count stops at the cap.
    syncCityBonuses({{"wood_base_gen", 3600}});
    syncResource("cur_wood", 19'995);
    client.advance(10);
    // Six cells share this bar, so five digits are shortened.
    EXPECT_EQ(screen.text("nav_cur_wood/amount"), "20K");
    EXPECT_EQ(std::floor(City::current()->getResourceByUID("cur_wood")), 20'000);

    // The server's lower figure replaces the local count at once; the bar does not hold on to the
    // higher one.
    syncResource("cur_wood", 40);
    EXPECT_EQ(screen.text("nav_cur_wood/amount"), "40");
    client.advance(1.5);
    // Read after one and a half seconds instead of being assumed, because the fraction of a second
    // could fall either way. From there two more seconds must add exactly 2.
    const int shown = std::stoi(screen.text("nav_cur_wood/amount"));
    client.advance(2);
    EXPECT_EQ(screen.text("nav_cur_wood/amount"), std::to_string(shown + 2));
}

TEST_F(HudTest, ATimerLeadsToSpeedupsAndToCancelling) {
    startUpgrade(1000);
    // Tapping the cross only asks for confirmation, and the popup's own cancel button leaves the
    // job running for the taps that follow.
    screen.tap("timer_cancel");
    EXPECT_TRUE(screen.isOpen("build_twobtn_popup.rml"));
    screen.tap("cancel");
    // With 1000 seconds left the button is not free, so it opens the store of speed-ups with
    // building 21 as the target.
    screen.tap("timer_button_1");
    const auto store = screen.document("favor_tableview_popup.rml");
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetData()["speedup_target"_k].integer(), 21);
    // The timer bar is hidden while the store is up and shown again once the player is back in the
    // city.
    EXPECT_FALSE(g_appDelegate().timerDoc()->IsShown());
    screen.tap("nav_scene");
    client.advance(1);
    EXPECT_TRUE(g_appDelegate().timerDoc()->IsShown());
}

TEST_F(HudTest, ATimersLabelDoesWhatItsButtonDoes) {
    startUpgrade(1000);
    screen.tap("timer_1/timer_label");
    const auto store = screen.document("favor_tableview_popup.rml");
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetData()["speedup_target"_k].integer(), 21);
    screen.tap("nav_scene");
    client.advance(1);

    // The short job makes the button free, so the label now has to send the request instead of
    // opening the store.
    startUpgrade(3);
    screen.tap("timer_1/timer_label");
    // The request is deliberately left unanswered, which keeps the button waiting for the second
    // tap.
    EXPECT_EQ(client.server().count("speedup_inventory/use_free_building_speedup"), 1);
    // While the button waits for the answer, so does the label.
    screen.tap("timer_1/timer_label");
    EXPECT_EQ(client.server().count("speedup_inventory/use_free_building_speedup"), 1);
}

TEST_F(HudTest, BalancesAndPowerFollowTheServer) {
    syncResource("cur_wood", 987);
    client.advance(1);
    EXPECT_EQ(screen.text("nav_cur_wood/amount"), "987");
    EXPECT_FALSE(screen.hasClass("nav_cur_food", "flash_red"));

    // Calls the page's script directly. The first figure, 5000, must not flash, while the fall to
    // 4000 must, and it is written with a thousands separator.
    callScript(screen.document("city_bar.rml"), "setPower", 5000);
    EXPECT_FALSE(screen.hasClass("power_btn", "flash_red"));
    callScript(screen.document("city_bar.rml"), "setPower", 4000);
    EXPECT_EQ(screen.text("empire_power"), "4,000");
    EXPECT_TRUE(screen.hasClass("power_btn", "flash_red"));
}

TEST_F(HudTest, FoodFlashesWhileUpkeepOutrunsIncome) {
    // 100 units at 1000 food each make an upkeep of 100,000, far more than the city earns. The id
    // 900 must agree with the 900 in the record's key, or the units would have no upkeep.
    defineRow("Unit",
              {{"id", 900}, {"uid", "unit_glutton"}, {"location", "barracks"}, {"upkeeps", {{"cur_food", 1000}}}});
    syncRecord(SyncedCityUnit::Class().serverKey(), "1.900", {{"unit_count", 100}});
    client.advance(2);
    EXPECT_TRUE(screen.hasClass("nav_cur_food", "flash_red"));
    EXPECT_FALSE(screen.hasClass("nav_cur_wood", "flash_red"));
    // Long enough to use up the food, which stops at 0 and does not go negative.
    client.skip(400);
    EXPECT_EQ(screen.text("nav_cur_food"), "0");
}

TEST_F(HudTest, TheFoldedBarCountsJobsAndLeadsToTheShortest) {
    setFeature("BuildQueueIconFeature");
    // Two jobs of different length, 9000 seconds on the quarry and 1000 on the farm, so that the
    // shortest is plain.
    syncBuilding(22, kQuarry, 1, working("upgrade", 9000));
    startUpgrade(1000);
    screen.tap("trap_button");
    EXPECT_EQ(screen.text("action_build"), "2/2");

    std::vector<int> touched;
    Connections listeners;
    // Listens on both slots, so a touch on the wrong building shows up as well as a missing one.
    for (const int slot : {21, 22})
        listeners += CityScene::GetInstance()->getRenderSlotById(slot)->addTouchListener(
            [&touched, slot] { touched.push_back(slot); });
    screen.tap("action_build");
    client.advance(1);
    // Compares the whole list: the farm in slot 21 is touched exactly once and the quarry not at
    // all.
    EXPECT_EQ(touched, std::vector{21});
}

TEST_F(HudTest, EveryButtonOpensAPageAndTheToggleLeadsBack) {
    // From the city the toggle leads out to the field and from the field back in. Further down,
    // the same button leads from a page to the city.
    screen.tap("nav_scene");
    client.advance(1);
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "Field");
    screen.tap("nav_scene");
    client.advance(1);
    ASSERT_EQ(SceneManager::GetInstance().getActiveSceneName(), "City");
    // Every round ends with an assertion that the city is active, so each button is tapped from
    // the same starting point. The last two are timer slots without a job, whose placeholders lead
    // to pages as well.
    for (const char* id : {"nav_quests", "nav_items", "nav_alliance", "nav_mail", "nav_more", "power_btn",
                           "nav_cur_food", "timer_button_2", "timer_button_3"}) {
        SCOPED_TRACE(id);
        screen.tap(id);
        client.advance(1);
        EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "UINav");
        screen.tap("nav_scene");
        client.advance(1);
        ASSERT_EQ(SceneManager::GetInstance().getActiveSceneName(), "City");
    }
    // The gold store is a scene of its own, not a page in UINav, and it is left by its own close
    // button.
    screen.tap("nav_cur_favor");
    EXPECT_TRUE(screen.isOpen("gold_store_page.rml"));
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "GoldStore");
    screen.tap("store_close");
    client.advance(1);
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "City");
}

/// The bar lights the tab of the page shown and none over the city, however the player left the page.
TEST_F(HudTest, TheLitTabFollowsThePageShown) {
    const char* const tabs[] = {"nav_quests", "nav_items", "nav_alliance", "nav_mail", "nav_more"};
    // Collects all lit tabs instead of the first, so two tabs lit at once would fail the
    // comparison too.
    const auto lit = [&] {
        std::vector<std::string> shown;
        for (const char* id : tabs)
            if (screen.hasClass(id, "selected"))
                shown.emplace_back(id);
        return shown;
    };
    using Lit = std::vector<std::string>;
    // Called only so that the controller exists before the first press of the back key.
    BackButtonController::GetInstance();
    ASSERT_EQ(lit(), Lit{});
    for (const char* id : tabs) {
        SCOPED_TRACE(id);
        screen.tap(id);
        client.advance(1);
        ASSERT_EQ(SceneManager::GetInstance().getActiveSceneName(), "UINav");
        EXPECT_EQ(lit(), Lit{id});
        // Each page is left twice, once by the back key and once by the toggle, because the tab
        // has to go out either way.
        screen.pressBack();
        client.advance(1);
        ASSERT_EQ(SceneManager::GetInstance().getActiveSceneName(), "City");
        EXPECT_EQ(lit(), Lit{}) << "back in the city by the back key";
        screen.tap(id);
        client.advance(1);
        screen.tap("nav_scene");
        client.advance(1);
        ASSERT_EQ(SceneManager::GetInstance().getActiveSceneName(), "City");
        EXPECT_EQ(lit(), Lit{}) << "back in the city by the toggle";
    }
    // From one tab to the next, then back to the city.
    screen.tap("nav_mail");
    client.advance(1);
    screen.tap("nav_items");
    client.advance(1);
    EXPECT_EQ(lit(), Lit{"nav_items"});
    screen.pressBack();
    client.advance(1);
    EXPECT_EQ(lit(), Lit{});

    // A page that takes the mail's place, as a push note's does, lights its own tab, or none.
    screen.tap("nav_mail");
    client.advance(1);
    // A root document replaces the pages that were open. That is why a single press of back, after
    // the mail, the quests and the profile, leads straight to the city.
    pushRootDocument("empire_quest.rml");
    client.advance(1);
    EXPECT_EQ(lit(), Lit{"nav_quests"}) << "the story quests in the mail's place";
    pushRootDocument(CityBarVariant::kProfilePage);
    client.advance(1);
    EXPECT_EQ(lit(), Lit{}) << "the profile in the quests' place";
    screen.pressBack();
    client.advance(1);
    ASSERT_EQ(SceneManager::GetInstance().getActiveSceneName(), "City");

    // The story quests reached from the city light their tab as the bar's own way to them does, and so do the items.
    pushDocument("empire_quest.rml");
    client.advance(1);
    EXPECT_EQ(lit(), Lit{"nav_quests"});
    screen.pressBack();
    client.advance(1);
    pushDocument(GameUtils::GetItemStore());
    client.advance(1);
    EXPECT_EQ(lit(), Lit{"nav_items"}) << "the items reached from the city";
    screen.pressBack();
    client.advance(1);
    // The items reached from the alliance's pages take over its tab.
    screen.tap("nav_alliance");
    client.advance(1);
    // Pushed on top of the alliance's pages without replacing them, so the first press of back
    // returns to the alliance and the second to the city.
    pushDocument(GameUtils::GetItemStore(), {{"starting_tab", "alliance"}});
    client.advance(1);
    EXPECT_EQ(lit(), Lit{"nav_items"}) << "the items over the alliance's pages";
    screen.pressBack();
    client.advance(1);
    EXPECT_EQ(lit(), Lit{"nav_alliance"}) << "back on the alliance's pages";
    screen.pressBack();
    client.advance(1);

    // Over the city no tab is lit, even one chosen after its pages went.
    UINavMenu::GetInstance().selectTabByName("MAIL");
    client.frame();
    EXPECT_EQ(lit(), Lit{}) << "a tab lit over the city";
}

TEST_F(HudTest, TheMoreMenuOpensTheCurrentHerosPage) {
    // The only hero in the test and the active one, so the page has nothing to switch to and hides
    // the drop-down for it.
    syncRecord("hero", "1", {{"level", 1}, {"is_active", 1}});
    screen.tap("nav_more");
    client.advance(1);
    screen.tap("more_hero");
    client.advance(1);
    EXPECT_TRUE(screen.isOpen("hero_equipment_V3.rml"));
    EXPECT_FALSE(screen.isVisible("preset_drop_bg")) << "no preset and no other hero to offer";
    EXPECT_TRUE(screen.isVisible("slot_7"));
}

TEST_F(HudTest, TheMoreMenuStartsEditModeAndTheToggleEndsIt) {
    screen.tap("nav_more");
    client.advance(1);
    screen.tap("more_edit_city");
    client.advance(1);
    EXPECT_TRUE(CityScene::GetInstance()->inBuildingEditMode());
    EXPECT_TRUE(screen.isVisible("edit_hint"));
    // In edit mode the toggle ends the editing; the check follows at once, with no time for a
    // change of scene.
    screen.tap("nav_scene");
    EXPECT_FALSE(CityScene::GetInstance()->inBuildingEditMode());

    // The controller has to exist for the Escape key to be handled as back.
    BackButtonController::GetInstance();
    CityScene::GetInstance()->beginBuildingEditMode();
    input::Input::GetInstance().pressKey(input::Key::Escape);
    client.frame();
    EXPECT_FALSE(CityScene::GetInstance()->inBuildingEditMode());
    EXPECT_FALSE(gfx::Alert::Top()) << "Back in edit mode asked to leave the game";
    // With edit mode over, the same key now brings up the alert. The first press must therefore
    // have been used up by the editing alone.
    input::Input::GetInstance().pressKey(input::Key::Escape);
    client.frame();
    EXPECT_TRUE(gfx::Alert::Top());
}

/// The label under an icon that stands over the city reads the same over any of the city's ground, at any zoom: it lies
/// on a dark plate of its own, where the roads and fences behind its letters, seen through them, read as more letters
/// ("Event" as "Events").
TEST_F(HudTest, AnIconsLabelOverTheCityLiesOnAPlateOfItsOwn) {
    // Pairs each document with the id of its label, since the two icons do not share one.
    const std::pair<const char*, const char*> labels[] = {{"multiplier_chest_icon.rml", "icon_label"},
                                                          {"login_streak_icon.rml", "login_streak_icon_label"}};
    for (const auto& [document, label] : labels) {
        SCOPED_TRACE(document);
        ASSERT_TRUE(screen.open(document));
        // The frame lays the document out and draws it; bounds and picture are taken only
        // afterwards.
        client.frame();
        const Ref<rml::Element> shown = screen.find(label);
        ASSERT_TRUE(shown);
        // The bounds are used below as pixel positions in the captured frame.
        const RectF box = shown->GetRenderedBounds();
        ASSERT_GT(box.size.w, 0);
        const gfx::Image frame = gfx::Window::GetInstance().capture(1);
        // The ground between the letters: the label's box less its middle, where the letters stand.
        double sum = 0;
        int count = 0;
        for (int y = static_cast<int>(box.top()); y < static_cast<int>(box.bottom()); ++y)
            for (int x = static_cast<int>(box.left()); x < static_cast<int>(box.right()); ++x) {
                // Skips what lies within a quarter of the width from the centre. In a label 100
                // wide that is the stretch from 25 to 75, leaving the outer quarter on each side.
                if (std::abs(x - (box.left() + box.size.w / 2)) < box.size.w / 4)
                    continue;
                const gfx::Rgba pixel = frame.at(x, y);
                // Adds the mean of the three colour channels, so the sum divided by the count is
                // the average brightness of the ground.
                sum += (pixel.r + pixel.g + pixel.b) / 3.0;
                ++count;
            }
        // Guards the division below and fails the test if the box is too narrow to leave any
        // ground to measure.
        ASSERT_GT(count, 0);
        EXPECT_LT(sum / count, 70) << "the city shows through the label";
    }
}

/// The icons that stand down the city's sides, each where the others are not, since any of them may show at once: a
/// raid's warning among them, and the spender chest wherever its quest puts it.
TEST_F(HudTest, TheIconsDownTheCitysSidesStandClearOfEachOther) {
    // An empty element means that the whole document is measured, and an empty bodyClass that its
    // class names stay as they are.
    struct Icon {
        const char* document;
        const char* element;
        const char* bodyClass;
    };
    // hotkey.rml is listed twice, because its two body classes put the same chest in two different
    // places.
    const Icon icons[] = {{"multiplier_chest_icon.rml", "icon_button", ""},
                          {"v_prize_cave_shortcut.rml", "prize_cave_shortcut", ""},
                          {"daily_login_icon.rml", "", ""},
                          {"v_cac_free_spin_gift.rml", "cac_free_spin_btn", ""},
                          {"watchtower_alert.rml", "alert_btn", ""},
                          {"login_streak_icon.rml", "login_streak_icon_btn", ""},
                          {"hotkey.rml", "", "quest_off"},
                          {"hotkey.rml", "", "quest_on"}};
    std::vector<std::pair<std::string, RectF>> boxes;
    for (const Icon& icon : icons) {
        const Ref<UIDocument> document = screen.open(icon.document);
        ASSERT_TRUE(document) << icon.document;
        if (*icon.bodyClass)
            document->SetClassNames(icon.bodyClass);
        // The class can move the icon, so a frame has to pass before its bounds are read.
        client.frame();
        const Ref<rml::Element> box =
            *icon.element ? document->GetElementById(icon.element) : Ref<rml::Element>(document);
        ASSERT_TRUE(box) << icon.document;
        boxes.emplace_back(std::string(icon.document) + " " + icon.bodyClass, box->GetRenderedBounds());
        // A box without height could lie clear of the others without showing anything, so it would
        // pass the comparison for the wrong reason.
        EXPECT_GT(boxes.back().second.size.h, 0) << icon.document;
    }
    // Starting the inner loop one past the outer compares each pair once and no box with itself.
    // Eight boxes give 28 pairs, of which the two places of the hotkey are skipped.
    for (std::size_t one = 0; one < boxes.size(); ++one) {
        for (std::size_t other = one + 1; other < boxes.size(); ++other) {
            if (boxes[one].first.starts_with("hotkey.rml") && boxes[other].first.starts_with("hotkey.rml"))
                continue; // one chest, in one place or the other
            const RectF& a = boxes[one].second;
            const RectF& b = boxes[other].second;
            // Two boxes are apart if one ends before the other begins in either direction.
            // Touching edges are allowed: a bottom at 100 and a top at 100 do not overlap.
            const bool apart =
                a.bottom() <= b.top() || b.bottom() <= a.top() || a.right() <= b.left() || b.right() <= a.left();
            EXPECT_TRUE(apart) << boxes[one].first << " " << a.toString() << " overlaps " << boxes[other].first << " "
                               << b.toString();
        }
    }
}

} // namespace
} // namespace veldrane
