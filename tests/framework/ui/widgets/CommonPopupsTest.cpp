/*
 * Drives the stock popups, network error notices and toasts through the buttons a player would
 * press. Callbacks made with note write to the shared calls list, so each test can tell which
 * answer ran and that no other did. The open documents, read in drawing order, show what is still
 * up and what covers what. Time moves only when a test advances the client, which is what opens
 * queued toasts and lets them expire.
 */
#include "framework/ui/widgets/CommonPopups.h"

#include "WidgetFixture.h"
#include "framework/engine/ZRConfig.h"
#include "framework/net/NetHooks.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"

namespace veldrane {
namespace {

using CommonPopupsTest = WidgetFixture;

TEST_F(CommonPopupsTest, AConfirmationRunsOneAnswer) {
    // One question is reused for four popups, each ended differently. The ok button gives ok, the
    // cancel button and the back button both give cancel, and CloseAll runs neither, so three
    // entries are recorded.
    const CommonPopups::ConfirmParams question = {
        .content = {"error_network_failure_client", {{"code", "<b>7</b>"}}},
        .ok_func = note("ok"),
        .cancel_func = note("cancel"),
    };
    CommonPopups::Confirm(question);
    EXPECT_EQ(screen.text("title"), "Notice");
    EXPECT_TRUE(screen.text("description").ends_with("(Code <b>7</b>)"));
    screen.tap("ok");
    CommonPopups::Warning(question);
    screen.tap("cancel");
    CommonPopups::Confirm(question);
    Popup::BackButtonPressed();
    CommonPopups::Confirm(question);
    Popup::CloseAll();
    EXPECT_EQ(calls, (Texts{"ok", "cancel", "cancel"}));
    EXPECT_EQ(screen.documents(), Texts{});
}

TEST_F(CommonPopupsTest, NoticesRunTheirCallbacks) {
    CommonPopups::Ok({.description = "Done", .callback = note("ok")});
    EXPECT_FALSE(screen.isVisible("close"));
    screen.tap("ok");
    // Leaving through the close button runs the unload callback but not ok_func. The close button
    // has to be asked for; the Ok popup above hides it.
    CommonPopups::Error({.show_close_btn = true, .ok_func = note("never"), .onunload_func = note("gone")});
    screen.tap("close");
    EXPECT_EQ(calls, (Texts{"ok", "gone"}));
}

TEST_F(CommonPopupsTest, AMessageTellsWhichButtonWasPressed) {
    std::vector<int> pressed;
    // nolocalize covers the description alone: btn_ok is shown as written, while the button keys
    // still turn into No and Yes.
    CommonPopups::MessageParams message = {
        .description = "btn_ok",
        .buttons = {{"btn_no", "cancel"}, {"btn_yes"}},
        .nolocalize = true,
        .callback = [&](int index) { pressed.push_back(index); },
    };
    CommonPopups::Message(message);
    EXPECT_EQ(screen.text("description"), "btn_ok");
    EXPECT_EQ(screen.childTexts("buttons"), (Texts{"No", "Yes"}));
    // Buttons are numbered from 0, so button_1 is the second one and reports 1.
    screen.tap("button_1");
    CommonPopups::Message(message);
    screen.tap("close");
    // Without this flag the close button dismisses the message and reports nothing. With it, the
    // callback gets kCloseButton, hence two entries from three popups.
    message.overrideCloseButton = true;
    CommonPopups::Message(message);
    screen.tap("close");
    EXPECT_EQ(pressed, (std::vector{1, CommonPopups::kCloseButton}));
}

TEST_F(CommonPopupsTest, AYesNoPopupFollowsItsAmount) {
    CommonPopups::YesNo({
        .content = "Pay 9",
        .yes_func = note("yes"),
        .realtime_update = [](double amount) { return formatText("Pay %d", amount); },
        .initial_value = 9,
    });
    // The posted amount goes through realtime_update, whose result replaces the description of the
    // open popup. The buttons keep their callbacks.
    ZRNotificationCenter::GetInstance().post(CommonPopups::kRealtimeUpdateNotification, {{"amount", 8}});
    EXPECT_EQ(screen.text("description"), "Pay 8");
    screen.tap("yes");
    EXPECT_EQ(calls, Texts{"yes"});
}

TEST_F(CommonPopupsTest, AWarningNeedsDebugCommandsToShow) {
    ZRConfig::set("debug_commands", false);
    // With debug commands off the warning goes to the log and no popup opens. The percent sign
    // must come through unchanged rather than be read as a format.
    Popup::LoadWarnPopup("100% odd");
    EXPECT_TRUE(client.logged("WARN: 100% odd"));
    EXPECT_EQ(Popup::Count(), 0);
    ZRConfig::set("debug_commands", true);
    Popup::LoadWarnPopup("odd");
    // The popup names the source file of the caller, so this check depends on the name of this
    // test file.
    EXPECT_NE(screen.text("description").find("CommonPopupsTest.cpp:"), std::string::npos);
    EXPECT_FALSE(screen.find("cancel"));
}

TEST_F(CommonPopupsTest, TheNetworkBlocksTapsAndTellsOfAFailureOnce) {
    NetHooks& net = NetHooks::GetInstance();
    const NetError lost = {.kind = NetError::Kind::Connection, .code = 4422};
    // A second failure while the first notice is open does not add another popup.
    net.showError(lost);
    net.showError(lost);
    EXPECT_EQ(Popup::Count(), 1);
    EXPECT_TRUE(screen.text("description").ends_with("(Code 4422)"));

    // Blocking activity swallows the tap, so the popup stays. Waiting lets the same tap through
    // and the popup closes, as the empty document list further down confirms.
    net.setActivity(NetActivity::Blocking);
    screen.tap("ok");
    EXPECT_EQ(Popup::Count(), 1);
    net.setActivity(NetActivity::Waiting);
    screen.tap("ok");
    net.setActivity(NetActivity::Idle);
    Popup::SetAllowErrorPopups(false);
    net.showError(lost);
    EXPECT_EQ(screen.documents(), Texts{});

    Popup::SetAllowErrorPopups(true);
    // From here a failure is told by a toast instead of a popup. The toast opens during the
    // following frames, not inside showError.
    Popup::UseErrorToast();
    net.showError({.error = "<i>No</i>"});
    client.frames(2);
    EXPECT_EQ(screen.text("toast_content"), "<i>No</i>");
}

TEST_F(CommonPopupsTest, ToastsWaitTheirTurn) {
    // An active tutorial holds the queue back, so nothing opens however long the client runs.
    tutorial.active = true;
    Toasts::pushToast("btn_yes", "first", {}, {}, note("tapped"));
    // Dropped, because a toast with the same title key is already waiting, even though the content
    // differs. After first, the next one shown is Second.
    Toasts::pushToastWithOptions({.unlocalized_title = "btn_yes", .content = "twin", .ignoreMultiple = true});
    Toasts::pushToastWithTitle("btn_no", "Second");
    client.advance(5);
    EXPECT_FALSE(screen.isOpen(Toasts::kDocument));
    tutorial.active = false;
    client.advance(1);
    EXPECT_EQ(screen.text("toast_title"), "Yes");
    // Tapping runs the toast's callback and brings up the next at once, without waiting for the
    // time to run out.
    screen.tap("toast_content");
    EXPECT_EQ(calls, Texts{"tapped"});
    EXPECT_EQ(screen.text("toast_title"), "Second");
    client.advance(3.1);
    EXPECT_EQ(screen.documents(), Texts{});
    // Switches toasts off, after which a push leaves the queue empty.
    Toasts::toggleToast();
    Toasts::pushToast("btn_yes");
    EXPECT_TRUE(Toasts::getToasts().empty());
}

TEST_F(CommonPopupsTest, AScreenOpenedAfterAToastCoversItAndAToastOfThatScreenShowsOverIt) {
    // The last entry in the list is the document drawn on top.
    const auto toastOnTop = [&] {
        const Texts drawn = screen.documents();
        return !drawn.empty() && drawn.back() == Toasts::kDocument;
    };
    Toasts::pushToast("btn_yes", "before the popup");
    client.frames(2);
    EXPECT_TRUE(toastOnTop());
    CommonPopups::Ok({.description = "Done"});
    client.frames(2);
    EXPECT_TRUE(screen.isOpen(Toasts::kDocument));
    EXPECT_FALSE(toastOnTop()) << testing::PrintToString(screen.documents());

    Toasts::pushToast("btn_no", "while the popup is open");
    // Long enough for the first toast to expire. The next one was pushed while the popup was open,
    // so it is shown above it.
    client.advance(3.1);
    EXPECT_EQ(screen.text("toast_title"), "No");
    EXPECT_TRUE(toastOnTop());

    // One pushed just before a popup opens, in the same frame, is behind it from the start.
    screen.tap("ok");
    client.advance(3.1);
    Toasts::pushToast("btn_ok", "just before the popup");
    CommonPopups::Ok({.description = "Done"});
    client.frames(2);
    EXPECT_EQ(screen.text("toast_title"), "OK");
    EXPECT_FALSE(toastOnTop()) << testing::PrintToString(screen.documents());
    // Closing the popup leaves the toast it covered open, and that toast then runs out its own
    // time.
    screen.tap("ok");
    EXPECT_TRUE(screen.isOpen(Toasts::kDocument));
    client.advance(3.1);
    EXPECT_EQ(screen.documents(), Texts{});
}

} // namespace
} // namespace veldrane
