/*
 * Drives the popup rules of the hud against a scripted server, with game time moved on by hand,
 * and checks which documents end up open. Tests put a rule in a game constant or hand it straight
 * to the controller, then let frames or time pass so that held popups get their chance. The
 * recurring question is what holds a popup back: another popup, a page over the city, the soft
 * keyboard or an ended session. Requests are answered by the test itself, so a scene can change
 * between a question and its answer. Icon slots and toast filtering are checked the same way.
 */
#include "game/hud/PopupController.h"

#include "../../framework/ui/widgets/WidgetFixture.h"
#include "framework/net/NetSession.h"
#include "framework/scene/SceneManager.h"
#include "framework/settings/AppSettings.h"
#include "framework/settings/GameSettings.h"
#include "framework/ui/views/MVCView.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/hud/HudIcon.h"
#include "game/hud/PopupHelper.h"
#include "platform/input/SoftKeyboard.h"
#include "support/Records.h"
#include "support/ScriptedServer.h"

namespace veldrane {
namespace {

class PopupControllerTest : public WidgetFixture {
protected:
    // Leaves a city as the active scene, the state in which popups may open. Both views are
    // registered with an empty declaration and a page named "v_" plus the view, which is why the
    // tests look for "v_mini_blog.rml".
    PopupControllerTest() {
        const auto city = make<SceneBase>("City");
        SceneManager::GetInstance().addScene(city);
        SceneManager::GetInstance().setActiveScene(city);
        writePage("offer.rml");
        for (const std::string view : {"mini_blog", "coppa_popup_v2"}) {
            writePage("v_" + view + ".rml");
            MVCView::Register(view, [] { return ViewDeclaration(); });
        }
    }

    // Puts a new controller in place of the last one, which counts as one more launch; tests that
    // depend on the launch number call this once per launch they need.
    static PopupController& launch() { return Runtime::install<PopupController>(); }

    void logIn() {
        client.server().logIn();
        client.frames(2);
    }
};

TEST_F(PopupControllerTest, ADivisorOfThreeOpensOnTheThirdLaunchOnly) {
    logIn();
    // Only the first entry is well formed. The others have an unknown condition, broken JSON, a
    // zero divisor, an empty one and none at all; a zero divisor must be skipped before any
    // modulo. The unknown condition with divisor 1 would show on launch 1 if it counted as met.
    setConstant("GAME", "POPUP_BY_LAUNCH", R"(offer*{"n":1} = 3, offer@unknown=1, offer*{=1, offer=0, offer)");
    for (int number = 1; number <= 4; ++number) {
        PopupController& controller = launch();
        controller.checkByLaunchPopups();
        ASSERT_EQ(Popup::Count(), number == 3 ? 1 : 0) << number;
        Popup::CloseAll();
        // The screen is free again, so a second popup on launch 3 could come only from checking
        // the same launch twice.
        controller.checkByLaunchPopups();
        EXPECT_EQ(Popup::Count(), 0);
    }
}

TEST_F(PopupControllerTest, LaunchPopupsWaitForAFreeScreenAndSpareAPresetEmpire) {
    logIn();
    setConstant("GAME", "POPUP_BY_LAUNCH", "v_mini_blog=1");
    PopupController& controller = launch();
    // The open modal makes the first check wait instead of dropping its popup.
    Popup::LoadModal("offer.rml");
    controller.checkByLaunchPopups();
    Popup::CloseAll();
    syncRecord("empire", "1", {{"preset_type", "test"}});
    controller.checkByLaunchPopups();
    EXPECT_TRUE(client.logged("Skipping launch data triggered popups"));
    // No further check is called after this. The popup that appears comes from a held check that
    // tries again by itself as time advances.
    syncRecord("empire", "1", {{"preset_type", false}});
    client.advance(3);
    EXPECT_EQ(screen.documents(), Texts{"v_mini_blog.rml"});
}

TEST_F(PopupControllerTest, AScheduledPopupOpensOnceWhenDue) {
    setConstant("GAME", "POPUP_SCHEDULED", "offer:60");
    PopupController& controller = launch();
    // The clock stands at 40, 80 and 120 against a due time of 60, so the popup opens on the
    // second pass. It is never closed here, so a repeated opening would raise the count to 2.
    for (const int expected : {0, 1, 1}) {
        client.skip(40);
        controller.checkScheduledPopups();
        EXPECT_EQ(Popup::Count(), expected);
    }
}

/// A post is recorded as seen and counts against the run's three whether or not its popup could open.
TEST_F(PopupControllerTest, APostIsSeenAndCountedWhetherOrNotItOpened) {
    std::vector<int> seen;
    // Popups are enabled while the post is asked for and switched to the wanted state only before
    // the answer, so a block hits the opening and not the request.
    const auto receivePost = [&](bool popupsDisabled, int id) {
        Popup::SetAllPopupsDisabled(false);
        // The condition is written with spaces, a class prefix and parentheses; other tests use
        // the bare c_has_miniblog, and both forms must reach the same function.
        PopupController::getInstance().loadWithCondition("offer@ PopupController.c_has_miniblog() ");
        Popup::SetAllPopupsDisabled(popupsDisabled);
        client.server().next("blog_user_action/should_user_see_mini_blog").answer(Value::list({{{"blogpost_id", id}}}));
        client.frames(2);
        EXPECT_EQ(screen.isOpen("v_mini_blog.rml"), !popupsDisabled) << id;
        // The seen request is expected in the blocked case too, so it cannot hang on the page
        // having opened.
        ScriptedRequest& recorded = client.server().next("blog_user_action/record_seen_mini_blog");
        seen.push_back(recorded.params["blogpost_id"].integer());
        recorded.answer();
        Popup::CloseAll();
        client.frames(1);
    };
    receivePost(true, 7);
    for (const int id : {8, 9})
        receivePost(false, id);
    EXPECT_EQ(seen, (std::vector<int>{7, 8, 9})) << "the post that could not open is not seen";
    // With popups enabled again, the request count can stay at 3 only because of the limit, not
    // because of the block left by a test step.
    Popup::SetAllPopupsDisabled(false);
    PopupController::c_has_miniblog();
    EXPECT_EQ(client.server().count("blog_user_action/should_user_see_mini_blog"), 3)
        << "a fourth post is asked for after three shown, one of which could not open";
}

TEST_F(PopupControllerTest, APostThatComesWhileAPageIsOpenWaitsForTheCity) {
    logIn();
    const auto city = SceneManager::GetInstance().getActiveScene();
    const auto page = make<SceneBase>("UINav");
    SceneManager::GetInstance().addScene(page);
    // The request leaves while the city is active; the page comes up before the answer, so the
    // post arrives at a moment when it may not open.
    PopupController::getInstance().loadWithCondition("offer@c_has_miniblog");
    SceneManager::GetInstance().setActiveScene(page);
    client.server().next("blog_user_action/should_user_see_mini_blog").answer(Value::list({{{"blogpost_id", 7}}}));
    client.advance(6);
    EXPECT_FALSE(screen.isOpen("v_mini_blog.rml")) << "not over the page";
    // A post is recorded when its turn to show comes, not when it arrives, so a waiting post has
    // sent nothing yet.
    EXPECT_EQ(client.server().count("blog_user_action/record_seen_mini_blog"), 0);
    PopupController::c_has_miniblog();
    EXPECT_EQ(client.server().count("blog_user_action/should_user_see_mini_blog"), 1) << "one post waits at a time";

    SceneManager::GetInstance().setActiveScene(city);
    client.advance(3);
    EXPECT_TRUE(screen.isOpen("v_mini_blog.rml")) << "back in the city";
    EXPECT_EQ(client.server().count("blog_user_action/record_seen_mini_blog"), 1);
    // Closing the popup frees the screen again; a post still held after its showing would reopen
    // here.
    Popup::CloseAll();
    client.advance(6);
    EXPECT_FALSE(screen.isOpen("v_mini_blog.rml")) << "shown once";
}

TEST_F(PopupControllerTest, AHeldPostWaitsForARatePopupThatIsUpOnTheReturnToClose) {
    logIn();
    const auto city = SceneManager::GetInstance().getActiveScene();
    const auto page = make<SceneBase>("UINav");
    SceneManager::GetInstance().addScene(page);
    PopupController::getInstance().loadWithCondition("offer@c_has_miniblog");
    SceneManager::GetInstance().setActiveScene(page);
    client.server().next("blog_user_action/should_user_see_mini_blog").answer(Value::list({{{"blogpost_id", 7}}}));
    client.advance(6);
    EXPECT_FALSE(screen.isOpen("v_mini_blog.rml"));

    writePage("game_rate_popup_v2.rml");
    SceneManager::GetInstance().setActiveScene(city);
    // The rate popup opens before any time passes in the city, so the held post finds it already
    // there at its next try.
    const auto rival = screen.open("game_rate_popup_v2.rml");
    client.advance(6);
    EXPECT_FALSE(screen.isOpen("v_mini_blog.rml")) << "not over the rate popup";
    rival->Close();
    client.advance(6);
    EXPECT_TRUE(screen.isOpen("v_mini_blog.rml")) << "once the rate popup has closed";
    EXPECT_EQ(client.server().count("blog_user_action/record_seen_mini_blog"), 1);
}

TEST_F(PopupControllerTest, AHeldPostIsNoLongerOfferedOnceItsSessionHasEnded) {
    logIn();
    const auto city = SceneManager::GetInstance().getActiveScene();
    const auto page = make<SceneBase>("UINav");
    SceneManager::GetInstance().addScene(page);
    PopupController::getInstance().loadWithCondition("offer@c_has_miniblog");
    SceneManager::GetInstance().setActiveScene(page);
    client.server().next("blog_user_action/should_user_see_mini_blog").answer(Value::list({{{"blogpost_id", 7}}}));
    client.advance(6);
    EXPECT_FALSE(screen.isOpen("v_mini_blog.rml"));

    // The home is opened elsewhere, which ends this session; the city still stands under the notice that says so.
    client.allowLog("The server has ended the game session");
    NetSession::GetCurrent().expire(true);
    SceneManager::GetInstance().setActiveScene(city);
    // Takes the notice off the screen as well. The city is active and nothing covers it, so the
    // ended session is the one reason left for the post to stay away.
    Popup::CloseAll();
    // Twice the longest wait after which a post of a live session has appeared in the tests above.
    client.advance(12);
    EXPECT_FALSE(screen.isOpen("v_mini_blog.rml")) << "the old session's post";
    EXPECT_EQ(client.server().count("blog_user_action/record_seen_mini_blog"), 0);
}

/// What waits for the pages to go, or for a free screen, shows once they have gone while the session lasts; once the
/// server has ended the session, what it held is dropped, and nothing opens over the notice that says so.
TEST_F(PopupControllerTest, PopupsHeldBackAreDroppedOnceTheirSessionHasEnded) {
    logIn();
    const auto city = SceneManager::GetInstance().getActiveScene();
    const auto page = make<SceneBase>("UINav");
    SceneManager::GetInstance().addScene(page);
    // Sets up both ways of waiting at once: showOutsidePages is held by the active page,
    // attemptToShowGenericPopup by the keyboard. Neither note may reach calls yet, so calls must
    // be empty on entry.
    const auto holdBoth = [&](const std::string& name) {
        SceneManager::GetInstance().setActiveScene(page);
        PopupHelper::showOutsidePages(note(name + " behind a page"));
        input::SoftKeyboard::GetInstance().show("field");
        PopupHelper::attemptToShowGenericPopup(note(name + " for a free screen"));
        client.advance(3);
        EXPECT_EQ(calls, Texts{});
    };
    const auto freeTheScreen = [&] {
        input::SoftKeyboard::GetInstance().hide();
        SceneManager::GetInstance().setActiveScene(city);
        client.advance(6);
    };

    // The live round proves that the same steps do release both popups; without it, the empty
    // result after the session ends would prove little.
    holdBoth("live");
    freeTheScreen();
    EXPECT_EQ(calls, (Texts{"live behind a page", "live for a free screen"}));

    calls.clear();
    holdBoth("old");
    client.allowLog("The server has ended the game session");
    NetSession::GetCurrent().expire(true);
    freeTheScreen();
    EXPECT_EQ(calls, Texts{}) << "the ended session's popups";
}

TEST_F(PopupControllerTest, TheAgePopupComesFromTheThirdLaunch) {
    syncRecord("user", "1", {{"is_over_age", 1}});
    // The stored count starts at 1, so the first launch below is number 2 and is refused, and the
    // next is number 3.
    AppSettings::Set(AppSettings::LAUNCH_COUNT, 1);
    launch();
    EXPECT_FALSE(PopupController::showCoppa({}));
    launch();
    // The age popup does not wait for this modal: afterwards it is the sole open document, so the
    // offer has been closed for it.
    Popup::LoadModal("offer.rml");
    EXPECT_TRUE(PopupController::showCoppa({}));
    EXPECT_EQ(screen.documents(), Texts{"v_coppa_popup_v2.rml"});
    // A recorded response is what ends the asking; is_over_age was set from the start and did not.
    syncRecord("user", "1", {{"tou_response_ts", "5"}});
    EXPECT_FALSE(PopupController::showCoppa({}));
}

TEST_F(PopupControllerTest, AGenericPopupWaitsOrGivesUp) {
    writePage("game_rate_popup_v2.rml");
    const auto rival = screen.open("game_rate_popup_v2.rml");
    // An open rate popup makes the attempt give up for good, so closing the rival does not bring
    // this one back. The keyboard, in contrast, merely delays the next attempt.
    PopupHelper::attemptToShowGenericPopup(note("never"));
    rival->Close();
    input::SoftKeyboard::GetInstance().show("field");
    PopupHelper::attemptToShowGenericPopup(note("later"));
    client.advance(3);
    EXPECT_EQ(calls, Texts{});
    input::SoftKeyboard::GetInstance().hide();
    client.advance(6);
    EXPECT_EQ(calls, Texts{"later"});
}

TEST_F(PopupControllerTest, ASlotHoldsOneIcon) {
    writePage("other.rml");
    // Missing data opens nothing, while the empty map passed further down counts as data and does
    // open a page.
    HudIcon::showHudIcons("offer.rml", {}, "slot");
    EXPECT_EQ(screen.documents(), Texts{});
    HudIcon::showHudIcons("offer.rml", {{"n", 1}}, "slot");
    // The slot is already taken by the same page, so this call is ignored and n stays 1.
    HudIcon::showHudIcons("offer.rml", {{"n", 2}}, "slot");
    EXPECT_EQ(HudIcon::GetVisibleHudIconById("slot")->GetData()["n"_k].integer(), 1);
    HudIcon::showHudIcons("other.rml", Value::map(), "slot");
    HudIcon::InitEventIcons();
    HudIcon::showHudIcons("offer.rml", Value::map(), "slot");
    EXPECT_EQ(screen.documents(), (Texts{"offer.rml", "other.rml"}));
}

TEST_F(PopupControllerTest, ToastsFollowTheGamesRules) {
    const ToastRules& rules = ToastRules::GetInstance();
    for (const int on : {0, 1}) {
        GameSettings::SetBinaryOption("alliance_research_toast", on);
        // Switching the option off silences the toast with this title; a title not tied to the
        // option passes either way.
        EXPECT_EQ(rules.should_ignore_toast({.unlocalized_title = "alliance_research_donate_toast_title"}), !on);
        EXPECT_FALSE(rules.should_ignore_toast({.unlocalized_title = "btn_yes"}));
    }
    GameSettings::SetBinaryOption("alliance_research_toast", 0);
    Toasts::pushToast("alliance_research_donate_toast_title");
    EXPECT_TRUE(Toasts::getToasts().empty());
    EXPECT_FALSE(rules.shouldSuppressToasts());
    input::SoftKeyboard::GetInstance().show("field");
    EXPECT_TRUE(rules.shouldSuppressToasts());
    input::SoftKeyboard::GetInstance().hide();

    defineRow("MoreMenuButtons", {{"uid", "thing"}, {"name", "btn_yes"}});
    // The pairs arrive as JSON text and are replaced in place by readable text. The uid "thing"
    // becomes its translated name, giving "Yes:5", and the uid without a row is left out.
    Toast toast = {.content_data = {{"nameable_pairs", R"({"thing": 5, "unknown": 1})"}}};
    ToastRules::GetInstance().applyPreSubstitutionSpecialHandling(toast);
    EXPECT_EQ(toast.content_data["nameable_pairs"_k].text(), "Yes:5");
    // With no known uid left, the result is an empty text, not the raw JSON.
    toast.content_data.set("nameable_pairs"_k, R"({"unknown": 1})");
    ToastRules::GetInstance().applyPreSubstitutionSpecialHandling(toast);
    EXPECT_EQ(toast.content_data["nameable_pairs"_k].text(), "");
}

TEST_F(PopupControllerTest, ThePlayerIsAskedToLikeUsUntilTheyHave) {
    PopupController& controller = launch();
    GameSettings::SetBinaryOption("fb_likeus_popup", 1);
    // The liked case goes first because the other one leaves a popup open, which would spoil a
    // later count of 0.
    for (const int liked : {1, 0}) {
        AppSettings::Set(AppSettings::LIKE_US, liked);
        controller.loadWithCondition("offer@c_show_likedus");
        EXPECT_EQ(Popup::Count(), 1 - liked);
    }
}

} // namespace
} // namespace veldrane
