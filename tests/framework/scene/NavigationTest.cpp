#include "SceneTestFixture.h"
#include "framework/core/hooks/DiagnosticsHooks.h"
#include "framework/core/hooks/TutorialHooks.h"
#include "framework/scene/HudHooks.h"
#include "framework/scene/Register.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/scene/navigation/NavStackSceneVariant.h"
#include "framework/scene/navigation/UINavScene.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/widgets/Popup.h"
#include "support/Screen.h"

namespace veldrane {
namespace {

struct BottomBar final : HudHooks {
    bool isBottomBarVisible() const override { return visible; }
    double getBottomBarHeight() const override { return 52; }
    void enableSolidBg(bool on) override { solid = on; }
    void selectTabByName(std::string_view name) override { tab = name; }

    bool visible = true;
    bool solid = false;
    std::string tab;
};

/// Keeps count of a scene's pages as the memory record does, which starts afresh with each scene that takes the screen.
struct PageRecord final : DiagnosticsHooks {
    void trackScene(std::string_view name) override {
        // The comma keeps both assignments under the condition: the depth goes back to 0 only when
        // the name differs from the last one. Going to another scene and back therefore loses the
        // count even though the name returns.
        if (scene != name)
            scene = name, depth = 0;
    }
    // A page counts in the record of the scene on screen only.
    void trackDocumentPush(std::string_view name, std::string_view /*document*/) override {
        name == scene ? ++depth : ++unmatched;
    }
    // A pop at depth 0 counts as unmatched too, so the depth cannot go negative and hide a page
    // that was reported closed twice.
    void trackDocumentPop(std::string_view name) override { name == scene&& depth > 0 ? --depth : ++unmatched; }

    std::string scene;
    int depth = 0;
    int unmatched = 0;
};

class NavigationTest : public SceneTestFixture {
protected:
    using SetUpPage = std::function<void(DocumentController&)>;

    // The members below are initialised before this body runs, so the bottom bar's hooks are
    // already installed when the first scene is shown.
    NavigationTest() {
        Scenes::Register();
        manager().initializeManagedScenes();
        addScene("City");
        SceneManager::SetDefaultSceneName("City");
        SceneManager::ShowDefaultScene();
        for (const char* name : {"a", "b", "c"})
            definePage(name);
    }

    /// The page "name.rml", titled "Page name", which journals its showing and hiding.
    void definePage(const std::string& name, SetUpPage setUp = {}) {
        client.writeContent(name + ".rml", "<rml><body style='width: 100%'><div id='content'/></body></rml>");
        // Name and setup are captured by copy because the callback outlives this call and runs
        // when the page is loaded.
        Documents::Register(name, [=, this](DocumentController& page) {
            page.publish("getTopTitle", [=] { return "Page " + name; });
            // The id is appended to the name, so a push with id 7 journals "show a7" and one
            // without parameters "show a".
            page.publish("onShow",
                         [=, this](Value params) { journal.push_back("show " + name + params["id"].text()); });
            page.publish("onHide", [=, this] { journal.push_back("hide " + name); });
            if (setUp)
                setUp(page);
        });
    }

    static Ref<UINavScene> nav() { return UINavScene::GetInstance(); }

    // Clears the journal after the last push, so that a test sees just what its own steps add.
    void push(std::initializer_list<std::string> names) {
        for (const std::string& name : names)
            nav()->pushDocument(name + ".rml");
        journal.clear();
    }

    static Lines shownPages() {
        Lines names;
        for (const Ref<UIDocument>& document : nav()->getDocuments()) {
            // The navigation bar is itself one of the scene's documents and has to be left out.
            if (document->IsShown() && document != nav()->getNavBar())
                names.push_back(document->GetSourceURL());
        }
        return names;
    }

    void journalStack() {
        for (const std::string_view name :
             {UINavScene::kSceneDidPushDocument, UINavScene::kSceneDidPopDocument, UINavScene::kSceneDidPopToDocument})
            journalNotification(name, "title");
        // This notification carries the page under "name", where the three above use "title"; it
        // appears in the journal as "doc.pop".
        journalNotification(UINavScene::kDocumentUnloaded, "name");
    }

    BottomBar& hud = Runtime::install<HudHooks, BottomBar>();
    Screen screen{client};
};

TEST_F(NavigationTest, TheBackButtonLeadsThroughThePagesToTheSceneBefore) {
    journalStack();
    nav()->pushDocument("a.rml", {{"id", 7}});
    EXPECT_EQ(screen.text("top_title"), "Page a");
    nav()->pushDocument("b.rml");
    EXPECT_EQ(screen.text("top_title"), "Page b");
    EXPECT_EQ(shownPages(), Lines{"b.rml"});
    EXPECT_TRUE(hud.solid);
    // The old page is hidden before the new one shows, and the push is announced last, once the
    // new page is up.
    EXPECT_EQ(takeJournal(),
              (Lines{"show a7", "navscene_did_push_doc a.rml", "hide a", "show b", "navscene_did_push_doc b.rml"}));

    screen.tap("nav_back_btn");
    EXPECT_EQ(screen.text("top_title"), "Page a");
    EXPECT_EQ(shownPages(), Lines{"a.rml"});
    EXPECT_EQ(takeJournal(), (Lines{"hide b", "navscene_did_pop_doc b.rml", "doc.pop b.rml", "show a",
                                    "navscene_did_pop_to_doc a.rml"}));

    screen.tap("nav_back_btn");
    EXPECT_EQ(activeName(), "City");
    EXPECT_FALSE(nav()->last_scene);
    EXPECT_FALSE(hud.solid);
    EXPECT_EQ(hud.tab, "NONE");
    // With no page left to close the call returns true; while pages are open it returns false, as
    // a later test checks.
    EXPECT_TRUE(nav()->onBackPressed());
}

TEST_F(NavigationTest, APageThatClosesItselfLeavesTheStackAsIfPopped) {
    push({"a", "b"});
    journalStack();
    nav()->topDocument()->Close();
    client.frame();
    EXPECT_EQ(shownPages(), Lines{"a.rml"});
    EXPECT_EQ(screen.text("top_title"), "Page a");
    // Here the document is unloaded before the stack announces the pop, the reverse of the back
    // button's order, and the page gets no onHide.
    EXPECT_EQ(takeJournal(),
              (Lines{"doc.pop b.rml", "navscene_did_pop_doc b.rml", "show a", "navscene_did_pop_to_doc a.rml"}));

    nav()->topDocument()->Close();
    client.frame();
    EXPECT_EQ(nav()->getStackSize(), 0);
    EXPECT_EQ(activeName(), "City");
    EXPECT_FALSE(hud.solid);
}

TEST_F(NavigationTest, APageBelowTheTopThatClosesItselfLeavesItsNeighboursAloneAndBackSkipsIt) {
    push({"a", "b", "c"});
    journalStack();
    nav()->getDocumentInStack("b.rml")->Close();
    client.frame();
    EXPECT_EQ(nav()->getStackSize(), 2);
    EXPECT_EQ(shownPages(), Lines{"c.rml"});
    // The top page stays as it was, so nothing is hidden or shown and there is no "pop to"
    // notification.
    EXPECT_EQ(takeJournal(), (Lines{"doc.pop b.rml", "navscene_did_pop_doc b.rml"}));

    screen.tap("nav_back_btn");
    EXPECT_EQ(shownPages(), Lines{"a.rml"});
    EXPECT_EQ(screen.text("top_title"), "Page a");
    EXPECT_EQ(takeJournal(), (Lines{"hide c", "navscene_did_pop_doc c.rml", "doc.pop c.rml", "show a",
                                    "navscene_did_pop_to_doc a.rml"}));
}

TEST_F(NavigationTest, BackInTheFrameWhereTheTopClosedItselfTakesThatPageAloneAway) {
    push({"a", "b", "c"});
    nav()->topDocument()->Close();
    // The closed page and the press must not count as two pops: three pages become two, not one.
    EXPECT_FALSE(nav()->onBackPressed());
    client.frame();
    EXPECT_EQ(nav()->getStackSize(), 2);
    EXPECT_EQ(shownPages(), Lines{"b.rml"});
    EXPECT_EQ(screen.text("top_title"), "Page b");
}

TEST_F(NavigationTest, PagesLeftOpenUnderAnotherSceneCloseOutsideTheNewRecord) {
    const PageRecord& record = Runtime::install<DiagnosticsHooks, PageRecord>();
    push({"a", "b"});
    manager().setActiveScene("City");
    // A push made from another scene starts a new stack, so "a" and "b" are closed first. Their
    // pushes belonged to a record that has since been reset, and reporting their pops would raise
    // the unmatched count.
    nav()->pushDocument("c.rml");
    EXPECT_EQ(shownPages(), Lines{"c.rml"});
    EXPECT_EQ(nav()->getStackSize(), 1);
    EXPECT_EQ(record.unmatched, 0);
    EXPECT_EQ(record.depth, 1);

    screen.tap("nav_back_btn");
    EXPECT_EQ(activeName(), "City");
    EXPECT_EQ(record.unmatched, 0);
}

TEST_F(NavigationTest, PagesStillOpenWhenAnotherSceneLeavesTheScreenAgainCloseOutsideTheNewRecord) {
    const PageRecord& record = Runtime::install<DiagnosticsHooks, PageRecord>();
    push({"a", "b"});
    // A scene of its own, such as a skill tree, comes and goes over the pages, which stay.
    manager().setActiveScene("City");
    manager().setActiveScene(nav()->getName());
    EXPECT_EQ(nav()->getStackSize(), 2);
    nav()->pushDocument("c.rml");
    // Only "c" was pushed under the present record, so its pop takes the depth from 1 to 0. The
    // pops of "b" and "a" must go unreported, or they would arrive at depth 0 and count as
    // unmatched.
    for (int page = 0; page < 3; ++page)
        nav()->popDocument();
    EXPECT_EQ(record.unmatched, 0);
    EXPECT_EQ(record.depth, 0);
}

/// Another scene, such as the alliance's research tree or the map, takes the screen over the pages; a tab of the bottom
/// bar or a teleport then closes them from there, before the pages' own scene comes back.
TEST_F(NavigationTest, PagesClosedWhileAnotherSceneShowsCloseOutsideItsRecord) {
    const PageRecord& record = Runtime::install<DiagnosticsHooks, PageRecord>();
    push({"a", "b"});
    manager().setActiveScene("City");
    nav()->closeAllDocuments();
    EXPECT_EQ(record.unmatched, 0);

    push({"a", "b"});
    manager().setActiveScene("City");
    // The two waiting pages are replaced by one root page while "City" is still on screen; the
    // depth of 1 below is that new page alone.
    nav()->pushRootDocument("c.rml");
    EXPECT_EQ(shownPages(), Lines{"c.rml"});
    EXPECT_EQ(record.unmatched, 0);
    EXPECT_EQ(record.depth, 1);
    nav()->popDocument();
    EXPECT_EQ(activeName(), "City");
    EXPECT_EQ(record.unmatched, 0);
    EXPECT_EQ(record.depth, 0);
}

TEST_F(NavigationTest, PagesAreFittedBetweenTheBars) {
    const Ref<UIDocument> page = nav()->pushDocument("a.rml");
    EXPECT_EQ(page->GetAbsoluteTop(), 44);
    // The page fills what the bars leave: 44 for the navigation bar at the top and 52 for the
    // bottom bar, so 472 of 568.
    EXPECT_EQ(page->GetOffsetHeight(), 568 - 44 - 52);

    hud.visible = false;
    nav()->updateDocumentDimension(page, 1.02);
    // With the bottom bar hidden its 52 are not taken off, and the factor scales the rest: (568 -
    // 44) * 1.02 = 534.48.
    EXPECT_EQ(page->GetProperty("height"), "534.48pt");

    // A layout is looked up by the page's URL. The bar moves down by 10, so the page starts at 10
    // + 44 = 54, and both bottom heights are taken off: 568 - 54 - 20 - 30 = 464.
    NavStackSceneVariant::GetInstance().layouts["a.rml"] = {
        .nav_bar_top_offset = 10, .contextual_bottom_height = 20, .bottom_height = 30};
    nav()->updateNavScene(page);
    EXPECT_EQ(nav()->getNavBar()->GetAbsoluteTop(), 10);
    EXPECT_EQ(page->GetAbsoluteTop(), 54);
    EXPECT_EQ(page->GetOffsetHeight(), 464);
}

TEST_F(NavigationTest, APageDescribesTheBarForAsLongAsItIsOnTop) {
    definePage("rich", [](DocumentController& page) {
        page.publish("getTopRightRML", [] { return markup("<val>Next</val>"); });
        page.publish("getTopInfoText", [] { return "About this page"; });
        page.publish("getTabName", [] { return "items"; });
    });
    definePage("bare", [](DocumentController& page) {
        // The override leaves the right side empty even though the page also publishes markup for
        // it.
        page.publish("overrideTopRightRML", [] { return true; });
        page.publish("getTopRightRML", [] { return markup("<val>Unused</val>"); });
        page.publish("getTopVisible", [] { return false; });
    });

    push({"rich"});
    EXPECT_EQ(screen.text("top_right"), "Next");
    EXPECT_EQ(hud.tab, "items");
    screen.tap("top_info_btn");
    EXPECT_TRUE(screen.isVisible("top_info_text"));
    EXPECT_EQ(screen.text("top_info_text"), "About this page");

    push({"bare"});
    EXPECT_EQ(screen.text("top_right"), "");
    EXPECT_FALSE(screen.isVisible("nav_back_btn"));
    EXPECT_FALSE(screen.isVisible("top_info_text"));
    // A page that hides the bar gets its room as well, so it starts at 0 instead of 44. The info
    // text opened over the page before has gone with the bar.
    EXPECT_EQ(nav()->topDocument()->GetAbsoluteTop(), 0);
}

TEST_F(NavigationTest, PopsDownToANamedPageOrTheRoot) {
    journalStack();
    push({"a", "b", "a", "c"});
    // With "a" in the stack twice, the lookup by URL finds the lower one, while the element search
    // starts from the top.
    EXPECT_EQ(nav()->getDocumentInStack("a.rml"), nav()->bottomDocument());
    EXPECT_EQ(nav()->findElementInStack({"content"})->document, nav()->topDocument());

    // "c" is already on top, so this changes nothing and leaves no trace in the journal.
    nav()->popToDocument("c.rml");
    nav()->popToDocument("a.rml");
    // The pop stops at the nearest "a" under the top, not at the root, leaving "a", "b", "a".
    EXPECT_EQ(nav()->getStackSize(), 3);
    EXPECT_EQ(takeJournal(), (Lines{"doc.pop c.rml", "show a", "navscene_did_pop_to_doc a.rml"}));

    nav()->popToRootDocument();
    EXPECT_EQ(takeJournal(), (Lines{"doc.pop a.rml", "doc.pop b.rml", "show a"}));

    push({"b", "c"});
    // Takes the named page away too, so "c" and "b" go and "a" shows. A name that is not in the
    // stack, as below, empties it and leaves the scene.
    nav()->popPastDocument("b.rml");
    EXPECT_EQ(shownPages(), Lines{"a.rml"});
    nav()->popPastDocument("missing.rml");
    EXPECT_EQ(activeName(), "City");
}

TEST_F(NavigationTest, APopupThatOpenedOverACoveredPageStaysInFrontWhenThePageShowsAgain) {
    client.writeContent("news.rml",
                        "<rml><body style='width: 100%; height: 100%'><div id='news_ok'>OK</div></body></rml>");
    push({"a", "b"});
    ASSERT_TRUE(Popup::LoadModal("news.rml"));
    pushDocument("c.rml");
    EXPECT_TRUE(screen.isUncovered("news_ok"));

    // Showing "b" again must not raise it over the popup, which opened while "b" was on top and
    // covers the whole screen.
    nav()->popDocument();
    EXPECT_EQ(nav()->topDocument()->GetSourceURL(), "b.rml");
    EXPECT_TRUE(screen.isUncovered("news_ok"));
    nav()->popToRootDocument();
    EXPECT_TRUE(screen.isUncovered("news_ok"));
}

TEST_F(NavigationTest, ASavedStackReplaysWithItsParametersAndItsWayBack) {
    manager().setActiveScene(addScene("Field"));
    Value params = {{"id", 1}};
    nav()->pushDocument("a.rml", params);
    // Changing the value after the push must not reach the page already stacked: the replay below
    // still shows "a" with id 1 and "b" with id 2.
    params.set("id", 2);
    nav()->pushDocument("b.rml", params);
    const NavStackState saved = nav()->getNavStackState();

    // Closing towards a named scene overrides the way back for this once, while last_scene keeps
    // "Field".
    nav()->closeNavScene("City");
    EXPECT_EQ(activeName(), "City");
    EXPECT_EQ(nav()->last_scene, "Field");
    EXPECT_FALSE(nav()->replayNavStackState({}));

    journal.clear();
    EXPECT_TRUE(nav()->replayNavStackState(saved));
    EXPECT_EQ(journal, (Lines{"show a1", "hide a", "show b2"}));
    nav()->closeAllDocuments();
    client.frame();
    // The replay began in "City", yet closing the pages leads to "Field", because the saved state
    // holds its own scene to return to.
    EXPECT_EQ(activeName(), "Field");
}

TEST_F(NavigationTest, PagesWaitForAReturnButNotForAFreshPush) {
    push({"a", "b", "c"});
    manager().setActiveScene("City");
    nav()->popDocument();
    // The pop takes "c" away at once, but "b" is not shown while another scene has the screen; it
    // appears when the navigation scene returns.
    EXPECT_EQ(shownPages(), Lines{});
    manager().setActiveScene("UINav");
    EXPECT_EQ(shownPages(), Lines{"b.rml"});

    manager().setActiveScene("City");
    push({"c"});
    EXPECT_EQ(nav()->getStackSize(), 1);
}

TEST_F(NavigationTest, AFailedPushShowsThePageBeforeAgain) {
    push({"a"});
    journalDiagnostics();
    client.allowLog("missing.rml");
    EXPECT_FALSE(nav()->pushDocument("missing.rml"));
    EXPECT_EQ(shownPages(), Lines{"a.rml"});
    // The page before is hidden ahead of the load, so a failed load has to show it again.
    EXPECT_EQ(journal, (Lines{"open missing.rml", "hide a", "close in UINav", "show a"}));

    nav()->popDocument();
    EXPECT_FALSE(nav()->pushDocument("missing.rml"));
    client.frame();
    // With no page underneath, a failed push must not leave the empty navigation scene on screen.
    EXPECT_EQ(activeName(), "City");
}

TEST_F(NavigationTest, APageMayPushOrPopWhileItIsBeingPushed) {
    definePage("forwards",
               [](DocumentController& page) { page.publish("onShow", [] { nav()->pushDocument("b.rml"); }); });
    definePage("leaves", [](DocumentController& page) { page.publish("onShow", [] { nav()->popDocument(); }); });
    // This push runs during the loading of "eager", before that page is on the stack, so "c" lands
    // beneath it and "eager" ends up on top.
    definePage("eager", [](DocumentController&) { nav()->pushDocument("c.rml"); });

    push({"forwards"});
    EXPECT_EQ(shownPages(), Lines{"b.rml"});
    EXPECT_EQ(screen.text("top_title"), "Page b");

    push({"leaves"});
    // "leaves" pops itself from its own onShow, so "b" from the step before is on top again and
    // the bar must carry its title.
    EXPECT_EQ(shownPages(), Lines{"b.rml"});
    EXPECT_EQ(screen.text("top_title"), "Page b");

    push({"eager"});
    EXPECT_EQ(shownPages(), Lines{"eager.rml"});
}

TEST_F(NavigationTest, APageOpenedByTheSceneReturnedToCanStillGoBack) {
    push({"a"});
    Connection once;
    once = manager().addBeginSceneCallback([&](const std::string&) {
        // Disconnects before pushing, since the final return to "City" would otherwise call this
        // again and push another page.
        once.disconnect();
        nav()->pushDocument("b.rml");
    });
    nav()->popDocument();
    EXPECT_EQ(shownPages(), Lines{"b.rml"});
    nav()->popDocument();
    EXPECT_EQ(activeName(), "City");
}

TEST_F(NavigationTest, TellsATutorialThatWatchesAPageOrTheSceneSwitch) {
    struct Tutorial final : TutorialHooks {
        bool isActive() const override { return true; }
        std::string watchedElementId() const override { return "nav_scene"; }
        std::string watchedDocumentUrl() const override { return "a.rml"; }
        void clearWatcherData() override { calls.push_back("clear"); }
        void unlockAndAdvanceSlice() override { calls.push_back("advance"); }
        Lines calls;
    };
    const Tutorial& tutorial = Runtime::install<TutorialHooks, Tutorial>();
    push({"a", "b"});
    nav()->popDocument();
    // Popping "b" only uncovers the watched page. The tutorial moves on when "a" itself is popped
    // and the scene switches, first clearing its watcher and then advancing.
    EXPECT_EQ(tutorial.calls, Lines{});
    nav()->popDocument();
    EXPECT_EQ(tutorial.calls, (Lines{"clear", "advance"}));
}

TEST_F(NavigationTest, AThousandRoundsLeaveNothingBehind) {
    struct Visit final : SceneBase, CloseOnExitScene {
        using SceneBase::SceneBase;
    };
    const auto round = [&] {
        manager().setActiveScene(addScene<Visit>("Visit"));
        push({"a"});
        nav()->popDocument();
        manager().setActiveScene("City", true);
        client.frame();
    };
    // The first round runs before counting, so objects made once and kept do not look like leaks.
    // After that, a single object left behind per round would show as 1000.
    round();
    const std::size_t live = Object::LiveCount();
    for (int count = 0; count < 1000; ++count)
        round();
    EXPECT_EQ(Object::LiveCount(), live);
}

} // namespace
} // namespace veldrane
