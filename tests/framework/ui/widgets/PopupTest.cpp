/*
 * Drives popups through the static `Popup` calls, page markup and the back button, and checks them
 * by the open documents, the count and the log in `calls`. The fixture's observers write popup
 * notifications to that log, so a test sees their order and the count at the moment of each. The
 * back button tests also need a scene under the popups: they sync a player, set up the managed
 * scenes, show the default one and push a page, in that order. The last tests queue launchers,
 * whose notes land in the same log.
 */
#include "framework/ui/widgets/Popup.h"

#include "WidgetFixture.h"
#include "base/Errors.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/widgets/BackButtonController.h"
#include "framework/ui/widgets/LazyEventManager.h"
#include "framework/ui/widgets/controls/TooltipUtils.h"
#include "support/PlainPlayer.h"

namespace veldrane {
namespace {

// The pages carry an inline z-index of 7, so a test can tell a modal, which reads `auto`, from a
// plain popup, which keeps the 7.
class PopupTest : public WidgetFixture {
protected:
    PopupTest() {
        for (const char* name : {"a.rml", "b.rml", "c.rml"})
            writePage(name, "style='z-index: 7'");
        for (const auto name : {Popup::kLoadingNotification, Popup::kLoadedNotification, Popup::kClosingNotification}) {
            _observers += ZRNotificationCenter::GetInstance().addObserver(name, [this](const Notification& posted) {
                calls.push_back(formatText("%s %s %d", posted.name, posted.userInfo["name"_k], Popup::Count()));
            });
        }
    }

private:
    Connections _observers;
};

TEST_F(PopupTest, AModalAnnouncesItselfInOrder) {
    const auto modal = Popup::LoadModal("a.rml");
    EXPECT_EQ(modal->GetProperty("z-index"), "auto");
    EXPECT_EQ(Popup::Count(), 1);
    // The list names popups to leave out of the count. It takes whole document names: "a.rml"
    // leaves out the open popup, while "a" matches nothing and the count stays 1.
    EXPECT_EQ(Popup::Count({"a.rml"}), 0);
    EXPECT_EQ(Popup::Count({"a"}), 1);
    Popup::Close("a.rml");
    // The count is read inside each notification, so it differs from the settled one: it is 2
    // during `loaded`, though 1 once the load has returned, and already 0 during `closing`.
    EXPECT_EQ(calls, (Texts{"popup.loading a.rml 1", "popup.loaded a.rml 2", "popup.closing a.rml 0"}));

    EXPECT_EQ(Popup::Load("a.rml")->GetProperty("z-index"), "7");
    EXPECT_EQ(Popup::Load("b.rml", {}, rml::FocusStyle::Modal, true)->GetProperty("z-index"), "7");
    // Here too the list names the exceptions, so "a.rml" closes and "b.rml" stays.
    Popup::CloseAll({"b.rml"});
    EXPECT_EQ(screen.documents(), Texts{"b.rml"});
}

TEST_F(PopupTest, InlineHandlersReachTheRegistryByTheGlobalNames) {
    // Small, so that they leave the buttons free; a modal takes every tap, so it comes last.
    for (const char* name : {"a.rml", "b.rml"})
        writePage(name, "style='z-index: 7; width: 1px; height: 1px'");
    screen.openMarkup("<div id='modal' onclick=\"loadModal('a.rml')\"/><div id='plain' onclick=\"loadPopup('b.rml')\"/>"
                      "<div id='shut' onclick=\"closePopup('b.rml')\"/><div id='all' onclick='closeAllPopups()'/>");
    screen.tap("plain");
    ASSERT_TRUE(Popup::GetPopup("b.rml"));
    EXPECT_EQ(Popup::GetPopup("b.rml")->GetProperty("z-index"), "7");
    screen.tap("shut");
    EXPECT_EQ(Popup::Count(), 0);
    // Opened again so that closing all has something to close.
    screen.tap("plain");
    screen.tap("all");
    EXPECT_EQ(Popup::Count(), 0);
    screen.tap("modal");
    ASSERT_TRUE(Popup::GetPopup("a.rml"));
    EXPECT_EQ(Popup::GetPopup("a.rml")->GetProperty("z-index"), "auto");
}

TEST_F(PopupTest, ARefusedOrFailedLoadLeavesNoTrace) {
    client.expectLog("missing.rml");
    EXPECT_FALSE(Popup::LoadModal("missing.rml"));
    Popup::SetAllPopupsDisabled(true);
    EXPECT_FALSE(Popup::LoadModal("a.rml"));
    // Popups are enabled again so that the condition alone refuses the next load.
    Popup::SetAllPopupsDisabled(false);
    Popup::AddPopupAllowedCondition([] { return false; });
    EXPECT_FALSE(Popup::LoadModalWithPriority("a.rml"));
    EXPECT_EQ(Popup::Count(), 0);
    // Not even `popup.loading` is announced, for the missing page as for the refused ones.
    EXPECT_EQ(calls, Texts{});
}

TEST_F(PopupTest, OneThatClosesItselfWhenShownIsNotKept) {
    Documents::Register("a.rml", [](DocumentController& page) { page.publish("onShow", [&page] { page.close(); }); });
    EXPECT_FALSE(Popup::LoadModal("a.rml"));
    EXPECT_FALSE(Popup::BackButtonPressed());
    // The page closes while the load is still running, so `popup.loaded` is never announced, the
    // load returns nothing and the back button finds no popup to close.
    EXPECT_EQ(calls, (Texts{"popup.loading a.rml 1", "popup.closing a.rml 0"}));
}

TEST_F(PopupTest, AHigherPriorityIsClosedInPlaceOfTheLoad) {
    Popup::AddPopupPriority("a", 5);
    Popup::AddPopupPriority("b", 5);
    EXPECT_TRUE(Popup::LoadModalWithPriority("a.rml"));
    // "a.rml" is open with 5, the priority of "b". Priorities are registered under the name
    // without its extension, but hold for the document.
    EXPECT_TRUE(Popup::SamePriorityExistsForPopup("b"));
    EXPECT_FALSE(Popup::HigherPriorityExistsForPopup("unknown"));
    EXPECT_TRUE(Popup::LoadModalWithPriority("c.rml", {}, {.priority = 7}));
    // "c.rml" at 7 outranks "b.rml" at 5, so this call closes "c.rml" and opens nothing. Only
    // "a.rml" is left, whose equal 5 does not stand in the way, so the same call succeeds the
    // second time.
    EXPECT_FALSE(Popup::LoadModalWithPriority("b.rml"));
    EXPECT_EQ(screen.documents(), Texts{"a.rml"});
    EXPECT_TRUE(Popup::LoadModalWithPriority("b.rml"));
}

TEST_F(PopupTest, TheOverlayEndsWithItsPopupOrWithTheRefusal) {
    const auto openTooltip = [] { return PageView::LoadModal("tooltip_box", {{"text", "Hint"}}); };
    Popup::AyncLoadWithBg(openTooltip);
    // The overlay comes up at once, while the opener waits for a later frame.
    EXPECT_EQ(screen.documents(), Texts{"v_bg_overlay.rml"});
    client.frames(2);
    EXPECT_EQ(screen.text("tooltip"), "Hint");
    TooltipUtils::closeTooltips();
    EXPECT_EQ(screen.documents(), Texts{});

    Popup::SetAllPopupsDisabled(true);
    Popup::AyncLoadWithBg(openTooltip);
    client.frames(2);
    // With no popup whose closing could take the overlay away, the refusal itself has to end it.
    EXPECT_EQ(screen.documents(), Texts{});
}

TEST_F(PopupTest, BackClosesPopupsThenPopsAPageThenAsksToLeave) {
    BackButtonController& back = BackButtonController::GetInstance();
    int exits = 0;
    BackButtonController::SetExitPromptHandler([&] { ++exits; });
    syncPlainPlayer();
    SceneManager::GetInstance().initializeManagedScenes();
    SceneManager::ShowDefaultScene();
    pushDocument("c.rml");
    client.advance(1);
    writePage("stubborn.rml", "back-button-disabled='true'");
    Popup::LoadModal("a.rml");
    Popup::LoadModal("b.rml");
    Popup::LoadModal("stubborn.rml");

    tutorial.active = true;
    screen.pressBack();
    // Switched off before the next press, so that each of the two presses is held back by one
    // cause alone.
    tutorial.active = false;
    back.disableButton();
    screen.pressBack();
    back.enableButton();
    EXPECT_EQ(Popup::Count(), 3);

    // Each press closes one popup, and the page below stays as long as popups are left. `CloseAll`
    // then removes the last one, so that the following press reaches the page.
    screen.pressBack();
    screen.pressBack();
    EXPECT_EQ(Popup::Count(), 1);
    EXPECT_TRUE(screen.isOpen("c.rml"));
    Popup::CloseAll();
    screen.pressBack();
    client.advance(1);
    EXPECT_FALSE(screen.isOpen("c.rml"));
    EXPECT_FALSE(back.backAlert());

    // With nothing left to close or pop, a press raises the alert. Cancel must leave the button
    // able to ask again, and only Confirm runs the exit handler, hence one exit from two rounds.
    for (const auto answer : {gfx::AlertResult::Cancel, gfx::AlertResult::Confirm}) {
        screen.pressBack();
        back.backAlert()->dismiss(answer);
        client.frame();
        EXPECT_FALSE(back.backAlert());
    }
    EXPECT_EQ(exits, 1);
}

TEST_F(PopupTest, BackPassesByAPopupThatHasSteppedAside) {
    BackButtonController::GetInstance();
    syncPlainPlayer();
    SceneManager::GetInstance().initializeManagedScenes();
    SceneManager::ShowDefaultScene();
    pushDocument("c.rml");
    client.advance(1);
    const auto banner = Popup::Load("a.rml", {}, rml::FocusStyle::None);
    ASSERT_TRUE(banner);
    banner->Hide();

    // Alone, the hidden popup leaves the press to the scene, which pops its page.
    screen.pressBack();
    client.advance(1);
    EXPECT_FALSE(screen.isOpen("c.rml"));
    EXPECT_FALSE(banner->IsUnloaded());

    // Beside a shown popup, the press closes the shown one only.
    Popup::LoadModal("b.rml");
    screen.pressBack();
    EXPECT_FALSE(Popup::GetPopup("b.rml"));
    EXPECT_EQ(Popup::GetPopup("a.rml"), banner);
    // Hiding does not exempt the popup for good: once shown again, it takes the next press.
    banner->Show(rml::FocusStyle::None);
    screen.pressBack();
    EXPECT_EQ(Popup::Count(), 0);
}

TEST_F(PopupTest, LaunchersRunOneAtATimeFromTheLast) {
    LazyEventManager::add(note("first"));
    LazyEventManager::add(note("second"));
    LazyEventManager::update();
    LazyEventManager::update();
    // The second update starts nothing, because the launcher that ran holds the queue until
    // `onEnd`.
    EXPECT_EQ(calls, Texts{"second"});
    LazyEventManager::onEnd();
    LazyEventManager::update();
    EXPECT_EQ(calls, (Texts{"second", "first"}));
}

TEST_F(PopupTest, ALauncherThatThrowsDoesNotHoldUpTheRest) {
    client.expectLog("bad launcher");
    LazyEventManager::add(note("next"));
    // Added last, so it runs first. No `onEnd` follows, so the throw itself must free the queue
    // for "next".
    LazyEventManager::add([] { throw ScriptError("bad launcher"); });
    LazyEventManager::update();
    LazyEventManager::update();
    EXPECT_EQ(calls, Texts{"next"});
}

} // namespace
} // namespace veldrane
