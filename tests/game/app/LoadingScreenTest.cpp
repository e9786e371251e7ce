/*
 * Drives the keyed loading screens through opening, intro, time limits, preloads and closing, then
 * the general loading screen and the keys of the loading spinners. Callbacks made by note append
 * their text to the shared calls list, so the order of events can be read from it. The tests move
 * the client on by frames or by seconds between assertions, which separates what happens inside a
 * call from what waits for a later frame.
 */
#include "game/app/loading/LoadingScreen.h"

#include "../../framework/ui/widgets/WidgetFixture.h"
#include "base/Errors.h"
#include "framework/render/RenderHooks.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/views/ViewModel.h"
#include "framework/ui/widgets/LoadingSpinnerManager.h"
#include "framework/ui/widgets/Popup.h"
#include "game/app/loading/LoadingScreenManager.h"
#include "platform/rml/Context.h"

#include <gmock/gmock.h>

namespace veldrane {
namespace {

using testing::ElementsAre;

constexpr const char* kPrefab = "vfx_mesh_building_upgrade_hammer.qdpf";

class LoadingScreenTest : public WidgetFixture {
protected:
    LoadingScreenTest() {
        const auto city = make<SceneBase>("City");
        SceneManager::GetInstance().addScene(city);
        SceneManager::GetInstance().setActiveScene(city);
    }

    // With this prefab there is no animation to sit through: a screen reports its load and its
    // intro within two frames. Tests that need a real intro use the CITY_TO_WORLD configuration
    // instead.
    static LoadingScreenConfig config(std::string key, std::optional<double> minTime = {},
                                      std::optional<double> maxTime = {}) {
        return {.key = std::move(key), .prefab = "missing.qdpf", .min_time = minTime, .max_time = maxTime};
    }

    LoadingScreen::Callbacks callbacks(const std::string& name) {
        return {.onLoadCallback = note(name + " loaded"),
                .onIntroCompleteCallback = note(name + " intro"),
                .onCloseCompleteCallback = note(name + " closed")};
    }
};

TEST_F(LoadingScreenTest, TheConfigurationsAreInstalledOnce) {
    // The name in the table and the key of the screen are different things: CITY_TO_WORLD finds
    // the configuration, while its key is "city_to_world".
    EXPECT_EQ(LoadingScreen::GetConfig("CITY_TO_WORLD").key, "city_to_world");
    EXPECT_THROW(LoadingScreen::GetConfig("NOWHERE"), ScriptError);
    // This table would be accepted on a fresh client, having one configuration and a default view,
    // so the throw comes from the table that is already installed.
    EXPECT_THROW(LoadingScreen::SetConfig({.CONFIGS = {{"A", config("a")}}, .DEFAULT_VIEW = "x"}), ScriptError);
}

// Runs without the fixture so that no table is installed yet. The two refused calls must leave
// nothing behind, or the third, which is complete, would throw as a second installation.
TEST(LoadingScreenSetup, AnEmptyTableOrNoDefaultViewIsRefused) {
    TestClient client;
    EXPECT_THROW(LoadingScreen::SetConfig({.DEFAULT_VIEW = "x"}), ScriptError);
    EXPECT_THROW(LoadingScreen::SetConfig({.CONFIGS = {{"A", {.key = "a"}}}}), ScriptError);
    LoadingScreen::SetConfig({.CONFIGS = {{"A", {.key = "a"}}}, .DEFAULT_VIEW = "x"});
    EXPECT_EQ(LoadingScreen::DefaultView(), "x");
}

TEST_F(LoadingScreenTest, AScreenOpensOnceAndClosesAfterItsMinimumTime) {
    const Ref<LoadingScreen> first = LoadingScreen::LoadWithConfig(config("a", 2), callbacks("first"));
    // A key that is already open gives back the same screen. The new callbacks are dropped, so
    // "second" never shows up in calls, and the first screen's minimum of 2 seconds stays in
    // force.
    EXPECT_EQ(LoadingScreen::LoadWithConfig(config("a"), callbacks("second")), first);
    EXPECT_TRUE(LoadingScreen::IsShowing());
    EXPECT_TRUE(screen.isOpen("v_loading_screen"));
    client.frames(2);
    EXPECT_THAT(calls, ElementsAre("first loaded", "first intro"));

    client.advance(0.5);
    // The screen stops counting as showing at once, yet its popup and the callback wait for the
    // minimum time. 0.5 + 1.4 = 1.9 seconds is still short of 2, so calls keeps its two entries;
    // another 0.2 passes the limit.
    LoadingScreen::Close("a", note("closing"));
    EXPECT_FALSE(LoadingScreen::IsShowing());
    client.advance(1.4);
    EXPECT_EQ(calls.size(), 2u);
    client.advance(0.2);
    client.frames(2);
    EXPECT_THAT(calls, ElementsAre("first loaded", "first intro", "closing", "first closed"));
    EXPECT_FALSE(screen.isOpen("v_loading_screen"));

    calls.clear();
    // With no screen under the key the callback runs inside the call, so a caller that waits for
    // it is not left hanging.
    LoadingScreen::Close("a", note("nothing open"));
    EXPECT_THAT(calls, ElementsAre("nothing open"));
}

TEST_F(LoadingScreenTest, TheMaximumTimeClosesOnlyItsOwnScreen) {
    LoadingScreen::LoadWithConfig(config("a", {}, 3));
    client.advance(4);
    EXPECT_FALSE(LoadingScreen::IsShowing());

    // The first screen's limit would fall at 3 seconds, but it is closed at 1 and another opens
    // under the same key. By 1 + 2.5 = 3.5 seconds that moment has passed, and the newer screen,
    // which has no maximum, must still be up. A limit tied to the key and not to the screen would
    // close it.
    LoadingScreen::LoadWithConfig(config("a", {}, 3));
    client.advance(1);
    LoadingScreen::Close("a");
    const Ref<LoadingScreen> later = LoadingScreen::LoadWithConfig(config("a"));
    client.advance(2.5);
    EXPECT_TRUE(LoadingScreen::IsShowing());
    EXPECT_TRUE(later->getPopup()->hasImpl());
}

TEST_F(LoadingScreenTest, TheViewPlaysTheIntroLoopsAndEndsWithItsAnimation) {
    const LoadingScreenConfig& cityToWorld = LoadingScreen::GetConfig("CITY_TO_WORLD");
    LoadingScreen::LoadWithConfig(cityToWorld, callbacks("world"));
    ASSERT_TRUE(client.advanceUntil([&] { return !calls.empty(); }, 2));
    EXPECT_THAT(calls, ElementsAre("world loaded"));
    // The intro of the sample prefab lasts 0.4 seconds.
    client.advance(0.2);
    EXPECT_EQ(calls.size(), 1u);
    // Halfway through the intro nothing new was reported, so the second callback marks the end of
    // the animation and not its start.
    ASSERT_TRUE(client.advanceUntil([&] { return calls.size() == 2; }, 2));
    EXPECT_EQ(calls[1], "world intro");

    client.advance(1);
    // The caller's callback runs inside the close, while the popup stays for its closing
    // animation. Two frames later it is still open; "world closed" comes when the animation is
    // over and the document is gone. Work that needs the screen out of the way belongs in the
    // second callback.
    LoadingScreen::CloseConfig(cityToWorld, note("closing"));
    EXPECT_THAT(calls, ElementsAre("world loaded", "world intro", "closing"));
    client.frames(2);
    EXPECT_TRUE(screen.isOpen("v_loading_screen"));
    ASSERT_TRUE(client.advanceUntil([&] { return calls.size() == 4; }, 2));
    EXPECT_EQ(calls[3], "world closed");
    EXPECT_FALSE(screen.isOpen("v_loading_screen"));
}

TEST_F(LoadingScreenTest, PreloadsHoldTheCloseUnlessCancelled) {
    // These names gather in a shared list that the next screen to open takes whole: "a" gets both,
    // and "b", opened straight after, gets none. One of them has nothing to load, and the close
    // still comes in the end, so a failed load must not hold it forever.
    LoadingScreen::AddPreloadPrefab(kPrefab);
    LoadingScreen::AddPreloadPrefab("not_in_content.qdpf");
    const Ref<LoadingScreen> held = LoadingScreen::LoadWithConfig(config("a"));
    EXPECT_TRUE(held->isPreloading());
    const Ref<LoadingScreen> bare = LoadingScreen::LoadWithConfig(config("b"));
    EXPECT_FALSE(bare->isPreloading());

    client.frame();
    // One frame is not enough for the preloads, so the callback is held back until they are done.
    LoadingScreen::Close("a", note("waited"));
    EXPECT_THAT(calls, testing::IsEmpty());
    ASSERT_TRUE(client.advanceUntil([&] { return !calls.empty(); }));

    // Every load has been asked for by the time of the close, and the close still does not wait for them.
    LoadingScreen::LoadWithConfig(config("a"));
    // Preloads can also join a screen that is already open, found by its key.
    LoadingScreen::PreloadPrefabsOnConfig("a", {kPrefab});
    client.frame();
    // The last argument gives up the wait, so the callback comes within this call.
    LoadingScreen::Close("a", note("cancelled"), true);
    EXPECT_THAT(calls, ElementsAre("waited", "cancelled"));
}

TEST_F(LoadingScreenTest, CloseAllStartsWithThoseNamedAndCallsBackOnce) {
    LoadingScreen::CloseAllConfigs(note("none open"));
    EXPECT_THAT(calls, ElementsAre("none open"));
    calls.clear();
    // Only the final callback is set here, so calls can hold nothing but the three "closed"
    // entries and what CloseAllConfigs itself adds.
    for (const char* key : {"a", "b", "c"})
        LoadingScreen::LoadWithConfig(config(key), {.onCloseCompleteCallback = note(std::string(key) + " closed")});
    // The shared callback runs once for all three screens and ahead of their own: 1 + 3 = 4
    // entries, with "first" at the front. The order among the three is left unchecked.
    LoadingScreen::CloseAllConfigs(note("first"), {"c"});
    EXPECT_FALSE(LoadingScreen::IsShowing());
    client.frames(3);
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0], "first");
    EXPECT_EQ(std::ranges::count(calls, "first"), 1);
}

TEST_F(LoadingScreenTest, ARefusedPopupLeavesAScreenThatOnlyCallsBack) {
    // With popups disabled the screen has no view, yet it still counts as showing, both for
    // LoadingScreen and for the render hooks.
    Popup::SetAllPopupsDisabled(true);
    // The maximum of 1 second is below the minimum of 5, and the maximum wins: one frame and 1.1
    // seconds later the screen has ended and its last callback has come.
    LoadingScreen::LoadWithConfig(config("a", 5, 1), callbacks("timed"));
    EXPECT_TRUE(LoadingScreen::IsShowing());
    EXPECT_TRUE(LoadingScreenHooks::GetInstance().isShowing());
    EXPECT_THAT(calls, testing::IsEmpty());
    // No view reports the intro, so its opener hears of it all the same, and of the close.
    client.frame();
    EXPECT_THAT(calls, ElementsAre("timed loaded", "timed intro"));
    client.advance(1.1);
    EXPECT_FALSE(LoadingScreen::IsShowing());
    EXPECT_THAT(calls, ElementsAre("timed loaded", "timed intro", "timed closed"));

    calls.clear();
    LoadingScreen::LoadWithConfig(config("b"), callbacks("closed by hand"));
    client.frame();
    // There is no view to animate away, so both callbacks run inside the call, the caller's before
    // the screen's own.
    LoadingScreen::Close("b", note("closing"));
    EXPECT_THAT(calls,
                ElementsAre("closed by hand loaded", "closed by hand intro", "closing", "closed by hand closed"));
}

TEST_F(LoadingScreenTest, AScreenWhosePopupWasClosedElsewhereStillEnds) {
    LoadingScreen::LoadWithConfig(config("a"), callbacks("a"));
    client.frames(2);
    // Closing the popup from outside does not end the screen: "a closed" is noted after "closing",
    // so it waits for the screen's own Close. That call then finds no popup to wait for and
    // finishes at once.
    Popup::CloseAll();
    client.frame();
    LoadingScreen::Close("a", note("closing"));
    EXPECT_THAT(calls, ElementsAre("a loaded", "a intro", "closing", "a closed"));
}

class GeneralLoadingScreenTest : public LoadingScreenTest {
protected:
    // Both notifications are noted under their own names in calls, so posts can be counted apart
    // from what the document shows.
    GeneralLoadingScreenTest() {
        for (const std::string_view name : {LoadingScreenManager::ON_SHOW_NOTIF, LoadingScreenManager::ON_HIDE_NOTIF})
            _observers += ZRNotificationCenter::GetInstance().addObserver(name, note(std::string(name)));
    }

    // The document does not have to exist before the first show, and a loaded one may be hidden;
    // either case counts as not shown.
    static bool shown() {
        const Ref<rml::Document> document = LoadingScreenManager::GetDoc();
        return document && document->IsShown();
    }

    Connections _observers;
};

TEST_F(GeneralLoadingScreenTest, APersistedScreenNeedsAForcedHide) {
    // A hide with nothing loaded neither creates the document nor posts. Of the four hides in this
    // test just one posts: this one, the plain hide of the persisted screen and the repeated
    // forced hide stay silent.
    LoadingScreenManager::HideLoadingScreen();
    EXPECT_FALSE(LoadingScreenManager::IsLoaded());
    LoadingScreenManager::ShowLoadingScreen({.key = "loading_wait", .persist = true});
    EXPECT_TRUE(shown());
    EXPECT_EQ(screen.text("message"), "loading_wait");
    LoadingScreenManager::HideLoadingScreen();
    EXPECT_TRUE(shown());
    LoadingScreenManager::HideLoadingScreen(true);
    EXPECT_FALSE(shown());
    LoadingScreenManager::HideLoadingScreen(true);
    EXPECT_THAT(calls, ElementsAre("onShowLoadingScreen", "onHideLoadingScreen"));
}

TEST_F(GeneralLoadingScreenTest, HeldContentsAndForcedLoadingStay) {
    LoadingScreenManager::ShowLoadingScreen({.key = "first", .use_in_progress = true});
    // The first show holds its contents, so this one leaves the text alone, but it still posts its
    // notification.
    LoadingScreenManager::ShowLoadingScreen({.key = "second"});
    EXPECT_EQ(screen.text("message"), "first");
    LoadingScreenManager::SetForcedLoading(true);
    // Forced loading keeps the document up, yet this hide does post, unlike a hide that a
    // persisted screen ignores. That is why calls ends with two hide entries.
    LoadingScreenManager::HideLoadingScreen();
    EXPECT_TRUE(shown());
    EXPECT_EQ(screen.text("message"), "first");
    LoadingScreenManager::SetForcedLoading(false);
    LoadingScreenManager::HideLoadingScreen();
    EXPECT_FALSE(shown());
    EXPECT_THAT(
        calls, ElementsAre("onShowLoadingScreen", "onShowLoadingScreen", "onHideLoadingScreen", "onHideLoadingScreen"));
    // The real hide also ended the hold on the contents, so a new key sets the text again.
    LoadingScreenManager::ShowLoadingScreen({.key = "third"});
    EXPECT_EQ(screen.text("message"), "third");
}

TEST_F(GeneralLoadingScreenTest, ASpinnerKeyIsFreedWhenItsDocumentUnloads) {
    writePage("page.rml", {}, "<div id='holder'/><div id='other'/>");
    const auto spinnerCount = [](const Ref<rml::Document>& page) {
        return page->GetElementsByClassName("rotating_spinner").size();
    };
    Ref<rml::Document> page = Popup::LoadModal("page.rml");
    LoadingSpinnerManager::showSpinnerOn(page->GetElementById("holder"), "place");
    // A key stands for one spinner at a time, whichever element it is asked for, so the page holds
    // one and not two.
    LoadingSpinnerManager::showSpinnerOn(page->GetElementById("other"), "place");
    EXPECT_EQ(spinnerCount(page), 1u);
    Popup::CloseAll();
    client.frame();

    page = Popup::LoadModal("page.rml");
    // If the unloaded page still held "place", this call would be turned away and the count would
    // be 0.
    LoadingSpinnerManager::showSpinnerOn(page->GetElementById("holder"), "place");
    EXPECT_EQ(spinnerCount(page), 1u);
    // Removing the spinner frees the key at once, so that another element of the same page can
    // take it.
    LoadingSpinnerManager::removeSpinnerOn(page->GetElementById("holder"), "place");
    LoadingSpinnerManager::showSpinnerOn(page->GetElementById("other"), "place");
    EXPECT_EQ(page->GetElementById("other")->IsClassSet("rotating_spinner"), true);
}

} // namespace
} // namespace veldrane
