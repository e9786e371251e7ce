/*
 * Plays the account flows against a scripted server: the trial of a second city, the move between
 * linked accounts, e-mail registration with its confirmation, and the form that slides above the
 * keyboard. A test syncs the player's records, triggers a call or notification, answers the
 * request that went out and runs a frame before it looks at popups, stored credentials or request
 * counts. The managers are reached through their singletons, so state carries over from step to
 * step within a test, and the order of steps matters.
 */
#include "framework/data/User.h"
#include "framework/net/NetSession.h"
#include "framework/ui/widgets/Popup.h"
#include "game/app/AccountManager.h"
#include "game/app/accounts/AccountSwitchManager.h"
#include "game/app/accounts/CityPortalController.h"
#include "game/app/accounts/QDAccountTextFieldUtils.h"
#include "game/app/flow/ResumeController.h"
#include "game/boot/AppStartupManager.h"
#include "game/boot/UlvConfig.h"
#include "game/tutorial/TutorialManager.h"
#include "platform/app/Application.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/gfx/Window.h"
#include "platform/input/SoftKeyboard.h"
#include "platform/rml/Document.h"
#include "platform/storage/SecureStores.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/TestClient.h"

#include <fmt/core.h>
#include <gtest/gtest.h>

namespace veldrane {
namespace {

// Announces the finished start by hand, because popups held back until then would otherwise not
// open in a test.
void gameStarted() {
    ZRNotificationCenter::GetInstance().post(AppStartupManager::GAME_FULLY_STARTED_NOTIFICATION);
}

// Has no content; it serves as the owner that the portal's calls take. A call with an empty
// reference is tested as well and sends nothing.
struct Owner final : Object {};

TEST(AccountSwitchManager, TheSecondCityAsksHowLongItsTrialLasts) {
    // A negative duration shows nothing, zero means the trial is over and offers the way out, and
    // a positive one tells of the time left. The empty popup name matches neither file, so the
    // first case expects both to be closed.
    const struct {
        double remaining;
        std::string_view popup;
        bool asksAgain;
    } cases[] = {{-1, "", false}, {0, "exit_game_popup.rml", false}, {3600, "error_popup.rml", true}};
    for (const auto& c : cases) {
        // A new client for each case keeps request counts and open popups of the previous case out
        // of this one.
        TestClient client({.game = true});
        syncRecord("user", "2", {{"account_tier", 2}, {"portal_access", true}});
        // Called for its effect alone: the request answered next is expected once the manager
        // exists, so the user record has to be synced before it.
        AccountSwitchManager::GetInstance();
        client.server().next("user/get_remaining_trial_duration").answer(c.remaining);
        client.frame();
        gameStarted();
        EXPECT_EQ(bool(Popup::GetPopup("exit_game_popup.rml")), c.popup == "exit_game_popup.rml");
        EXPECT_EQ(bool(Popup::GetPopup("error_popup.rml")), c.popup == "error_popup.rml");
        // One second more than the 3600 of the last case, so its trial has run out and the
        // question goes out again, giving a count of 2. The other two stay at 1.
        client.skip(3601);
        EXPECT_EQ(client.server().count("user/get_remaining_trial_duration"), c.asksAgain ? 2 : 1) << c.remaining;
    }
}

TEST(AccountSwitchManager, TheFirstCityTellsOfTheTrialAsItStartsAndEndsUntilThePortalIsUnlocked) {
    TestClient client({.game = true});
    syncRecord("user", "1", {{"portal_access", true}});
    syncRecord("city", "1", {{"name", "Ost"}});
    syncRecord("citybonus", "1", {{"preview_2nd_city", 1}});
    AccountSwitchManager::GetInstance();
    // The popups wait for the start, which the harness announces without finishing it.
    const auto titleShown = [&client] {
        // Closing all popups after the title is read keeps a popup of one step from being taken
        // for that of the next. An empty string means that none was open.
        client.frame();
        gameStarted();
        const Ref<rml::Document> popup = Popup::GetPopup("error_popup.rml");
        const std::string title = popup ? popup->GetData()["title"_k].text() : "";
        Popup::CloseAll();
        return title;
    };
    EXPECT_EQ(titleShown(), "trial_active_in_1st_city_title");

    syncRecord("citybonus", "1", {{"preview_2nd_city", 0}});
    EXPECT_EQ(titleShown(), "trial_inactive_in_1st_city_title");
    // The preview stays at 0 and just another bonus changes, so nothing may be announced a second
    // time.
    syncRecord("citybonus", "1", {{"preview_2nd_city", 0}, {"march_size", 2}});
    EXPECT_EQ(titleShown(), "");

    // With the portal unlocked the trial no longer matters: the preview goes from 0 to 1 as in a
    // fresh start, but silently.
    syncRecord("citybonus", "1", {{"preview_2nd_city", 1}, {"unlock_portal", 1}});
    EXPECT_EQ(titleShown(), "");
    // The preview falls from 1 to 0 as it did for the inactive title, yet the unlock goes with it
    // in the same sync, and that end is not announced either.
    syncRecord("citybonus", "1", {{"preview_2nd_city", 0}, {"unlock_portal", 0}});
    EXPECT_EQ(titleShown(), "");
}

TEST(CityPortalController, APortNeedsARegisteredAccountAndAsksForTheRightAction) {
    TestClient client({.game = true});
    const Ref<Owner> owner = make<Owner>();
    syncRecord("user", "1", {{"portal_access", true}});
    CityPortalController& portal = CityPortalController::GetInstance();

    // No credential is saved at this point, so the port stops at a message and no account is
    // created.
    portal.port_over(owner);
    EXPECT_TRUE(Popup::GetPopup("msg_popup.rml"));
    EXPECT_EQ(client.server().count("account/create_linked_account"), 0);

    AccountManager::Get().saveEmailCredential("a@example.org", "credential-1");
    portal.get_linked_accounts({});
    EXPECT_EQ(client.server().count("account/get_linked_accounts"), 0);
    portal.get_linked_accounts(owner);
    // The empty list is what makes the next call create an account rather than log in to one.
    client.server().next("account/get_linked_accounts").answer({{"user_data", Value::list()}});
    client.frame();
    portal.do_switch_or_create_account(owner);
    ScriptedRequest& create = client.server().next("account/create_linked_account");
    EXPECT_TRUE(create.json("client").isTable());
    // The answer is the bare token of the new account. It replaces credential-1 in the store
    // before the switch screen leads to the restart.
    create.answer("credential-2");
    client.frame();
    EXPECT_EQ(platform::CredentialStore::GetInstance().get()->token, "credential-2");
    EXPECT_TRUE(AccountSwitchManager::GetInstance().isSwitchScreenShown());

    // A second call keeps the one screen and its one restart.
    AccountSwitchManager::GetInstance().showAccountSwitchScreen("restart_text_ascend");
    // The restart is due between 4 and 5.5 seconds: none is requested after the first step, and
    // after 4 + 1.5 seconds it is, with the screen gone.
    client.advance(4);
    EXPECT_FALSE(platform::Application::GetInstance().getRestartRequest());
    client.advance(1.5);
    EXPECT_TRUE(platform::Application::GetInstance().getRestartRequest());
    EXPECT_FALSE(AccountSwitchManager::GetInstance().isSwitchScreenShown());
}

TEST(CityPortalController, APortBeforeTheListHasArrivedWaitsForIt) {
    TestClient client({.game = true});
    const Ref<Owner> owner = make<Owner>();
    syncRecord("user", "1", {{"portal_access", true}, {"account_tier", 2}});
    syncRecord("city", "1", {{"name", "Ost"}});
    AccountManager::Get().saveEmailCredential("a@example.org", "credential-1");
    // The list has not been fetched yet, so this call has to ask for it and remember the port
    // until the answer is in.
    CityPortalController::GetInstance().port_over(owner);
    EXPECT_EQ(client.server().count("account/login_linked_account"), 0);
    // The list names user 1, so the waiting port goes on with a login. With an empty list it would
    // have no account to log in to.
    client.server().next("account/get_linked_accounts").answer({{"user_data", Value::list({{{"user_id", 1}}})}});
    client.frame();
    EXPECT_EQ(client.server().count("account/login_linked_account"), 1);
    EXPECT_EQ(client.server().count("account/create_linked_account"), 0);
}

TEST(QDAccountManager, ARefusedRegistrationAndAChangedAddress) {
    TestClient client({.game = true});
    QDAccountManager& accounts = AccountManager::Get();
    // The outer optional tells whether the callback has run, the inner one whether it was given an
    // address. A refusal must fill the outer and leave the inner empty.
    std::optional<std::optional<std::string>> registered;
    accounts.registerWithEmail("a@example.org", "secret-1", [&](const auto& email) { registered = email; });
    ScriptedRequest& request = client.server().next("qelqdaccount/register_with_email");
    EXPECT_TRUE(request.isSecure());
    // A plain text in place of a table with the address counts as a refusal.
    request.answer("failed");
    client.frame();
    ASSERT_TRUE(registered);
    EXPECT_FALSE(*registered);

    // An address is already stored, so the confirmation below counts as a change of address: it
    // brings a message, and the reward for a first confirmation stays away.
    accounts.saveEmailCredential("old@example.org", "credential-1");
    // The request by itself just delivers the credential. Handing it on to
    // onConfirmEmailRegistration is what stores it, sets the state and opens the popup.
    accounts.confirmEmailRegistration([&](const auto& credential) { accounts.onConfirmEmailRegistration(credential); });
    client.server()
        .next("qdaccount/is_email_confirmed")
        .answer({{"email_address", "new@example.org"}, {"token", "t2"}});
    client.frame();
    EXPECT_EQ(accounts.credentialState, AccountManagerBase::STATE_CONFIRMED);
    EXPECT_EQ(platform::CredentialStore::GetInstance().get()->emailAddress, "new@example.org");
    EXPECT_TRUE(Popup::GetPopup("msg_popup.rml"));
    EXPECT_FALSE(Popup::GetPopup("qd_rewards_popup.rml"));

    // Logging out has to empty the credential store too, or the account would still count as
    // active.
    EXPECT_TRUE(AccountManager::GetInstance().logout());
    EXPECT_FALSE(AccountManager::GetInstance().isAccountActive());
    EXPECT_FALSE(platform::CredentialStore::GetInstance().get());
}

TEST(QDAccountManager, AReturnToTheGameAsksWhetherAnAcceptedAddressIsConfirmed) {
    TestClient client({.game = true});
    QDAccountManager& accounts = AccountManager::Get();
    const auto returnToTheGame = [&client] {
        ZRNotificationCenter::GetInstance().post(platform::notifications::kApplicationForeground);
        client.frame();
    };
    // Nothing has been registered yet, so there is no address to ask about.
    returnToTheGame();
    EXPECT_EQ(client.server().count("qdaccount/is_email_confirmed"), 0);

    accounts.registerWithEmail("a@example.org", "secret-1", {});
    client.server().next("qelqdaccount/register_with_email").answer({{"email_address", "a@example.org"}});
    client.frame();
    EXPECT_EQ(accounts.credentialState, AccountManagerBase::STATE_UNCONFIRMED);
    returnToTheGame();
    // Zero means not confirmed yet. The state must stay unconfirmed so that the next return asks
    // again, which the second answer below depends on.
    client.server().next("qdaccount/is_email_confirmed").answer(0);
    client.frame();
    EXPECT_EQ(accounts.credentialState, AccountManagerBase::STATE_UNCONFIRMED);

    returnToTheGame();
    client.server().next("qdaccount/is_email_confirmed").answer({{"email_address", "a@example.org"}, {"token", "t1"}});
    client.frame();
    EXPECT_EQ(accounts.credentialState, AccountManagerBase::STATE_CONFIRMED);
    EXPECT_EQ(platform::CredentialStore::GetInstance().get()->token, "t1");
    EXPECT_TRUE(Popup::GetPopup("qd_rewards_popup.rml"));
}

/// With a session, a return fetches the records anew, and no popup opens until they are in. The question waits for
/// them, so that a quick answer still finds the reward's popup allowed.
TEST(QDAccountManager, AReturnWithASessionAsksOnceTheRecordsAreIn) {
    TestClient client({.game = true});
    UlvConfig::SetupConfig();
    // The controller has to exist before the application changes state further down, because it is
    // to react to that change.
    ResumeController::GetInstance();
    QDAccountManager& accounts = AccountManager::Get();
    client.server().logIn();
    client.frames(2);
    ASSERT_TRUE(NetSession::IsLoggedIn());
    accounts.registerWithEmail("a@example.org", "secret-1", {});
    client.server().next("qelqdaccount/register_with_email").answer({{"email_address", "a@example.org"}});
    client.frame();

    platform::Application& application = platform::Application::GetInstance();
    // Goes through the application's real states instead of posting the notification by hand, so
    // that the fetch of the records takes part as well.
    application.setState(platform::ApplicationState::Background);
    application.setState(platform::ApplicationState::Active);
    client.frame();
    EXPECT_EQ(client.server().count("qdaccount/is_email_confirmed"), 0) << "asked while the records are out";
    // An empty answer is enough to end the fetch. The frame after it lets the held question go
    // out.
    client.server().last("sync/get").answer();
    client.frame();
    client.server().next("qdaccount/is_email_confirmed").answer({{"email_address", "a@example.org"}, {"token", "t1"}});
    client.frame();
    EXPECT_EQ(accounts.credentialState, AccountManagerBase::STATE_CONFIRMED);
    EXPECT_TRUE(Popup::GetPopup("qd_rewards_popup.rml"));
}

// Stands in for the tutorial and reports it as active until a test clears the flag.
struct RunningTutorial final : TutorialHooks {
    bool isActive() const override { return running; }
    bool running = true;
};

TEST(QDAccountManager, AFirstConfirmationWaitsForTheTutorialThenOffersTheReward) {
    TestClient client({.game = true});
    Runtime::install<TutorialHooks, RunningTutorial>();
    Popup::LoadModal("qd_email_validate.rml", {{"email_address", "a@example.org"}});
    client.frame();
    AccountManager::Get().onConfirmEmailRegistration(
        platform::Credential{.ctype = "email", .token = "t1", .emailAddress = "a@example.org"});
    // The credential is stored at once even during the tutorial. What waits is the change of
    // popups, so the validation popup is still open.
    EXPECT_EQ(platform::CredentialStore::GetInstance().get()->token, "t1");
    EXPECT_TRUE(Popup::GetPopup("qd_email_validate.rml"));
    EXPECT_FALSE(Popup::GetPopup("qd_rewards_popup.rml"));

    // The flag must fall before the notification is posted: whoever asks isActive in answer to it
    // would otherwise still hear that the tutorial is running.
    static_cast<RunningTutorial&>(TutorialHooks::GetInstance()).running = false;
    ZRNotificationCenter::GetInstance().post(TutorialManager::kNotificationTutorialEnded);
    client.frame();
    EXPECT_FALSE(Popup::GetPopup("qd_email_validate.rml"));
    EXPECT_TRUE(Popup::GetPopup("qd_rewards_popup.rml"));
}

TEST(QDAccountTextFieldUtils, TheFormSlidesAboveTheKeyboardAndBack) {
    TestClient client;
    Screen screen(client);
    const Ref<UIDocument> document = screen.openMarkup(R"(
        <div id="f1" style="position: absolute; top: 300px; height: 52px;"><input id="email" type="text"/></div>
        <div id="f2" style="position: absolute; top: 400px; height: 52px;"><input id="password" type="text"/></div>
        <div id="f3" style="position: absolute; top: 500px; height: 52px;"><input id="confirm_password" type="text"/></div>)");
    // The list names the frames, not the inputs inside them, from top to bottom. Focus on the
    // e-mail input is thus found as index 0, its frame f1.
    QDAccountTextFieldUtils::KeyboardForm form{.keyboard_focus_list = {"f1", "f2", "f3"}};
    // The numbers below rest on this layout, so a change in how the markup is laid out shows up
    // here first.
    ASSERT_EQ(screen.find("f1")->GetAbsoluteTop(), 300);
    ASSERT_EQ(screen.find("f1")->GetClientHeight(), 52);
    screen.find("email")->Focus();
    input::SoftKeyboard::GetInstance().setHeight(500);
    client.frame();

    // Bottoms 376, 476 and 576; the two frames below fit into the room of 252 above the first.
    const gfx::Window& window = gfx::Window::GetInstance();
    const double screenHeight = window.getFrame().size.h * window.getContentScale();
    // The keyboard covers the lowest 500, and 200 is the way from the first bottom to the last,
    // 576 - 376. On a screen 1000 high this gives 500 - 624 + 200 = 76, which puts the last
    // frame's bottom of 576 right on the keyboard's upper edge at 500.
    const double slide = 500 - (screenHeight - 376) + 200;
    QDAccountTextFieldUtils::ApplyKeyboardFocusOffset(document.get(), &form, true);
    EXPECT_EQ(form.focus_index, 0);
    // The expectation holds only where the form has to move at all, that is on a screen lower than
    // 1076.
    ASSERT_GT(slide, 0);
    EXPECT_EQ(document->GetProperty("top"), fmt::format("{}px", -slide));

    // A value the utility would not set itself: if it survives the second call, the same field in
    // focus again has not moved the form anew.
    document->SetProperty("top", "5px");
    screen.find("email")->Focus();
    QDAccountTextFieldUtils::ApplyKeyboardFocusOffset(document.get(), &form, true);
    EXPECT_EQ(document->GetProperty("top"), "5px");

    // Losing the focus puts the form back to zero, not to the 5px found there, and forgets the
    // index so that a later focus slides it again.
    QDAccountTextFieldUtils::ApplyKeyboardFocusOffset(document.get(), &form, false);
    EXPECT_EQ(document->GetProperty("top"), "0px");
    EXPECT_EQ(form.focus_index, -1);

    // With a null form the call just logs this line and returns.
    client.expectLog("### ApplyKeyboardFocusOffset() invalid doc");
    QDAccountTextFieldUtils::ApplyKeyboardFocusOffset(document.get(), nullptr, true);
}

} // namespace
} // namespace veldrane
