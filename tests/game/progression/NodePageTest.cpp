/*
 * Runs a sample node page against a test client and checks its life from opening to closing. A
 * shared fixture defines the skills, the layout sheet, a "Home" scene and a table-backed view
 * model, and the tests then open the page, step frames and read back its state, scene, labels and
 * camera. Opening is staged, so most checks need frames to pass first, while view model changes
 * show at once. Tests change the model's tables before opening to shape the page, or through its
 * change call afterwards so that listeners hear of it.
 */
#include "SamplePages.h"
#include "framework/render/camera/SceneOcclusionUtils.h"
#include "framework/render/documents/MixedRenderer.h"
#include "framework/render/documents/ReplayableSceneRenderable.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/documents/Documents.h"
#include "game/progression/nodepage/NodeAddon.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/device/Device.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Window.h"
#include "platform/scenegraph/camera/Camera.h"
#include "support/Pixels.h"
#include "support/Screen.h"

namespace veldrane {
namespace {

using progression_test::SampleNodePage;
using progression_test::SamplePage;
using STATE = NodeProgressionSceneController::STATE;

class NodePageTest : public testing::Test {
protected:
    // The members below are built before this body runs, so the client already exists when the
    // sheets and scenes are set up. The skills come before the layout because the layout names
    // them by uid.
    NodePageTest() {
        progression_test::defineSampleSkills({"a", "b", "c", "d"});
        progression_test::SamplePageRecord::Subclass("SampleNodePage");
        // World y falls going down the page, from "a" at -100 to "d" at -800. The passthrough node
        // and the link carry dependencies in place of a uid, so they become dots and lines and not
        // labels. The second page exists so that a test can ask for a different uid while the
        // first is opening.
        defineSheet("SampleNodePage", R"([{"id": 1, "uid": "page_one",
            "nodes": {"1,3": {"uid": "a", "world_center_data": [0, -100, 0]},
                      "3,3": {"uid": "b", "world_center_data": [0, -300, 0]},
                      "5,1": {"uid": "c", "world_center_data": [-100, -500, 0]},
                      "5,5": {"uid": "d", "world_center_data": [100, -800, 0]}},
            "passthrough_nodes": {"2,3": {"world_center_data": [0, -200, 0], "dependencies": {"a": 0}}},
            "links": {"3,3;1,3": {"from_data": [0, -150, 0], "to_data": [0, -250, 0], "dependencies": {"b": 2}}}},
            {"id": 2, "uid": "page_two", "nodes": {"1,3": {"uid": "a", "world_center_data": [0, -100, 0]}}}])");
        SceneManager& scenes = SceneManager::GetInstance();
        scenes.initializeManagedScenes();
        // "Home" is the scene that is active before a page opens, and the one a closed page is
        // expected to give way to.
        scenes.addScene(make<SceneBase>("Home"));
        scenes.setActiveScene("Home");
        // Node "a" starts at level 1 and the rest at 0, which is enough for the dot but not for
        // the link.
        model->nodes = {{"a", {.level = 1}}, {"b", {}}, {"c", {}}, {"d", {}}};
        // The link names "b" at level 2, and this entry says what that level asks: "a" at 3 and
        // "c" at 1. The level of "b" itself does not light the link.
        model->requirements[{"b", 2}] = {{"a", 3}, {"c", 1}};
    }

    // The page is returned and the result of open is kept in opened, because tests need both. The
    // optional is empty when open starts no transition, so tests assert it before they look
    // inside.
    Ref<SampleNodePage> openPage(const std::string& uid = "page_one") {
        const Ref<SampleNodePage> page = SampleNodePage::GetInstance(model);
        opened = page->open(uid);
        return page;
    }

    // Declared first, so it is built before the screen that uses it and destroyed after the page
    // model.
    TestClient client{{.game = true}};
    Screen screen{client};
    Ref<SamplePage> model = make<SamplePage>();
    std::optional<FsmState::Transition> opened;
};

TEST_F(NodePageTest, OpensInStagesAndShowsALabelForEachNode) {
    const Ref<SampleNodePage> page = openPage();
    ASSERT_TRUE(opened);
    // Opening finishes over several frames: straight after the call the transition is pending and
    // the page is still in INIT.
    EXPECT_TRUE(opened->isPending());
    EXPECT_EQ(page->getState(), STATE::INIT);
    client.frames(10);
    EXPECT_TRUE(opened->isFulfilled());
    EXPECT_EQ(page->getState(), STATE::OPENED);
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "SampleNodes");
    EXPECT_EQ(NodeProgressionSceneController::Instances().at("SampleNodes"), page);
    // The counter goes up on freeze and down on unfreeze, so zero means that whatever opening
    // froze has been released again.
    EXPECT_EQ(model->frozen, 0);
    EXPECT_TRUE(screen.hasClass("loading_spinner", "hide"));
    EXPECT_EQ(screen.text("bar_title"), "sample_tree_title");
    // One group for each entry under "nodes". The passthrough node and the link add none.
    EXPECT_EQ(page->node_groups.size(), 4u);
    // Tutorial steps find the labels by the node uid.
    ASSERT_TRUE(screen.find("a"));
    screen.tap("a");
    // The tap travels from the label through its group's press callback, which records the uid.
    EXPECT_EQ(page->pressed, std::vector<std::string>{"a"});
    EXPECT_EQ(page->unlockEffects, 1);
    EXPECT_TRUE(page->scope["scrollToElement"_k].isFunction());

    // A guided flow that holds the page scrolls it through the same function, to a node below the screen.
    const float before = screen.find("b")->GetAbsoluteTop();
    Value(Ref<Object>(page))["scope"_k]["scrollToElement"_k]("d");
    client.frames(3);
    ASSERT_TRUE(screen.find("b"));
    // A smaller top means that the label of "b" has moved up, as the view went down from there
    // towards "d", 500 world units lower.
    EXPECT_LT(screen.find("b")->GetAbsoluteTop(), before - 300);

    page->scope["scrollToElement"_k]("b");
    // The scroll area is exactly as wide as the camera's view, which leaves no room to scroll
    // sideways.
    EXPECT_EQ(page->renderer->getScroller()->getGeometry().scroll_width, page->contents->camera_info.ortho_w);
    // No node has this uid. Nothing is expected afterwards; the call just has to return.
    page->scrollToElement("nobody");
}

// Covers the ways open can fail to lead to an open page: a rejected transition, an empty result,
// and a close in the middle of opening.
TEST_F(NodePageTest, RefusesAPageWithoutDataAndClosesWhenOpenedAgainMidway) {
    const Ref<SampleNodePage> page = openPage("no_such_page");
    ASSERT_TRUE(opened);
    // An unknown uid still yields a transition, but one that is already rejected. The page stays
    // in INIT, so the next call can open it with a valid uid.
    EXPECT_TRUE(opened->isRejected());
    EXPECT_EQ(page->getState(), STATE::INIT);

    const auto second = page->open("page_one");
    ASSERT_TRUE(second);
    // A different uid during opening gives an empty result and leaves the first opening running.
    EXPECT_FALSE(page->open("page_two"));
    // The same page again while it opens: the page closes.
    page->open("page_one");
    EXPECT_EQ(page->getState(), STATE::CLOSED);
    // Closing drops the state machine and takes the page out of the instance table, so a later
    // GetInstance has to make a new one.
    EXPECT_FALSE(page->state_machine);
    EXPECT_FALSE(NodeProgressionSceneController::Instances().contains("SampleNodes"));
    client.frames(5);
    // The abandoned transition is neither fulfilled nor rejected after five more frames, so code
    // waiting on it cannot count on hearing that the page closed.
    EXPECT_TRUE(second->isPending());
    // The opening was cut short, yet its freeze has been undone. Without that the player's input
    // model would stay frozen after the page is gone.
    EXPECT_EQ(model->frozen, 0);
    // A closed page object refuses to open again, even with a valid uid.
    EXPECT_FALSE(page->open("page_one"));
    // Reaching the closed handler again, with the state machine already gone, has to be harmless.
    page->_closed();
}

TEST_F(NodePageTest, AStoreOverThePagePausesItAndOpeningItAgainRebuildsIt) {
    const Ref<SampleNodePage> page = openPage();
    client.frames(10);
    // Counts node view models made so far. Comparing against it later tells a rebuild from a mere
    // return to the scene.
    const int builds = model->builds;
    // The store's notice pauses the page; the end of its scene then finds it paused already.
    ZRNotificationCenter::GetInstance().post(NodeProgressionSceneController::kStoreShowNotification);
    SceneManager::GetInstance().setActiveScene("Home");
    EXPECT_EQ(page->getState(), STATE::PAUSED);
    EXPECT_TRUE(page->renderer->isPaused());
    // The log is searched because the state alone cannot show this: it would read PAUSED whether
    // or not a second pause event had been sent.
    EXPECT_FALSE(client.logged("initiate event(ON_PAUSE) current_state(PAUSED)"));
    // The scene comes back under the store without an opening and starts the page view model; when it ends again,
    // the paused page stops it again.
    const int starts = model->starts;
    SceneManager::GetInstance().setActiveScene("SampleNodes");
    EXPECT_EQ(model->starts, starts + 1);
    const int stops = model->stops;
    SceneManager::GetInstance().setActiveScene("Home");
    EXPECT_EQ(model->stops, stops + 1);
    EXPECT_EQ(page->getState(), STATE::PAUSED);

    // While the store covers it, a memory warning would close it; here the player comes back instead.
    const auto back = page->open("page_one");
    ASSERT_TRUE(back);
    // Resuming reaches OPENED within the call, unlike a first opening, which stays in INIT until
    // frames have run.
    EXPECT_EQ(page->getState(), STATE::OPENED);
    client.frames(10);
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "SampleNodes");
    // Four nodes mean at least four new view models. The check is a lower bound because a node may
    // be built more than once.
    EXPECT_GE(model->builds, builds + 4);

    // A memory warning leaves an open page alone. After the next two lines have paused it again,
    // the same warning closes it.
    ZRNotificationCenter::GetInstance().post(platform::notifications::kApplicationMemoryWarning);
    EXPECT_EQ(page->getState(), STATE::OPENED);
    ZRNotificationCenter::GetInstance().post(NodeProgressionSceneController::kStoreShowNotification);
    SceneManager::GetInstance().setActiveScene("Home");
    ZRNotificationCenter::GetInstance().post(platform::notifications::kApplicationMemoryWarning);
    EXPECT_EQ(page->getState(), STATE::CLOSED);
    EXPECT_TRUE(model->closed);
}

TEST_F(NodePageTest, BackPopsAPushedDocumentAndOtherwiseClosesThePage) {
    // The document must have content before it is pushed. An empty body will do, since the test
    // looks at the stack and not at what is drawn.
    client.writeContent("sample_detail.rml", "<rml><body/></rml>");
    const Ref<SampleNodePage> page = openPage();
    client.frames(10);
    // Opening the open page again closes what was pushed on it, and rebuilds nothing.
    const int builds = model->builds;
    page->replayable_scene->pushDocument("sample_detail.rml", {{"title", "Detail"}});
    ASSERT_TRUE(page->open("page_one"));
    EXPECT_FALSE(page->hasDocumentInStack());
    client.frames(5);
    // An equal count shows that reopening took the short way: it cleared the stack and left the
    // nodes as they were.
    EXPECT_EQ(model->builds, builds);

    page->replayable_scene->pushDocument("sample_detail.rml", {{"title", "Detail"}});
    EXPECT_TRUE(page->hasDocumentInStack());
    // The first press has a document to pop and leaves the page open. The second finds the stack
    // empty and closes the page.
    page->onBackPressed();
    EXPECT_FALSE(page->hasDocumentInStack());
    EXPECT_EQ(page->getState(), STATE::OPENED);
    page->onBackPressed();
    EXPECT_EQ(page->getState(), STATE::CLOSED);
    // The state changes at once, but the return to "Home" is checked after two frames.
    client.frames(2);
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "Home");
}

// GetInstance keeps the live page when it accepts the given view model. This one has another id,
// "other_page" against "sample_page", so the old page closes and a new one takes its scene name.
TEST_F(NodePageTest, AnotherPageViewModelClosesTheLivePage) {
    const Ref<SampleNodePage> page = openPage();
    client.frames(10);
    const auto other = make<SamplePage>("other_page");
    const Ref<SampleNodePage> replacement = SampleNodePage::GetInstance(other);
    EXPECT_NE(replacement, page);
    EXPECT_EQ(page->getState(), STATE::CLOSED);
    // The entry belongs to the replacement, so closing the old page has not removed it.
    EXPECT_EQ(NodeProgressionSceneController::Instances().at("SampleNodes"), replacement);
}

TEST_F(NodePageTest, LightsDotsAndLinksByTheLevelsTheyDependOn) {
    const Ref<SampleNodePage> page = openPage();
    client.frames(10);
    // The indexes hold because label nodes go into the anchored table and not into sprite_nodes.
    // Here the list starts with the passthrough dot, followed by the link. With pooled nodes their
    // groups would be in the list as well.
    const auto dot = page->sprite_nodes.at(0).as<NodeAddon>();
    const auto link = page->sprite_nodes.at(1).as<NodeAddon>();
    ASSERT_TRUE(dot && link);
    EXPECT_TRUE(dot->shouldEnable());
    EXPECT_EQ(dot->view->spriteProps().texture, dot->styles.enabled.texture);
    EXPECT_FALSE(link->shouldEnable());
    // This meets one of the two requirements, "a" at 3, while "c" is still at 0, so the link stays
    // dark.
    model->change("a", [](SamplePage::Node& node) { node.level = 3; });
    EXPECT_FALSE(link->shouldEnable());
    model->change("c", [](SamplePage::Node& node) { node.level = 1; });
    // No frame runs between the change and this check, so the addon must follow the model within
    // the notification itself.
    EXPECT_TRUE(link->shouldEnable());
    EXPECT_EQ(link->view->spriteProps().texture, link->styles.enabled.texture);

    // An addon with a view model but no dependencies counts as not enabled, although it has
    // nothing left to wait for.
    const auto empty = make<NodeAddon>(NodeAddonProps{.page_view_model = model});
    EXPECT_FALSE(empty->shouldEnable());
}

// Two nodes are hidden, "b" at y -300 and "d" at y -800. The fog starts at the higher one, moves
// down to the next when that is shown, and goes when none is left.
TEST_F(NodePageTest, TheFogCoversTheHighestHiddenNodeAndLeavesWithTheLast) {
    model->nodes["b"].group = GroupState::HIDDEN;
    model->nodes["d"].group = GroupState::HIDDEN;
    const Ref<SampleNodePage> page = openPage();
    client.frames(12);
    const ScrollGeometry& open = page->occlusion_utils->getOriginalViewArea();
    // Looks for "b" in the first two entries, and the assertion after it stops the test if it is
    // in neither.
    const NodeTopic& b = page->contents->node_topics.begin()->second.uid == "b"
                             ? page->contents->node_topics.begin()->second
                             : std::next(page->contents->node_topics.begin())->second;
    ASSERT_EQ(b.uid, "b");
    // The difference between top and left y is half the node's height, and scrolling ends 1.8 of
    // those halves below the top. With a top at -260 and a left at -300 that is -260 - 40 * 1.8 =
    // -332, a little below the node's centre.
    const double bottom = b.world_top->y - (b.world_top->y - b.world_left->y) * 1.8;
    EXPECT_DOUBLE_EQ(page->renderer->getScroller()->getGeometry().scroll_bottom, bottom);
    EXPECT_TRUE(screen.isVisible("occlusion_fog"));

    model->change("b", [](SamplePage::Node& node) { node.group = GroupState::ENABLED; });
    // With "b" shown, the limit moves to "d". Lower on the page means a smaller y, hence the
    // less-than.
    EXPECT_LT(page->renderer->getScroller()->getGeometry().scroll_bottom, bottom);
    model->change("d", [](SamplePage::Node& node) { node.group = GroupState::ENABLED; });
    // With no hidden node left, the limit is again that of the view area before any fog.
    EXPECT_DOUBLE_EQ(page->renderer->getScroller()->getGeometry().scroll_bottom, open.scroll_bottom);
    EXPECT_FALSE(screen.isVisible("occlusion_fog"));
}

} // namespace
} // namespace veldrane

namespace veldrane {
namespace {

// Checks the drawn pixels and not just the properties, so it also covers the camera and the order
// of drawing.
TEST_F(NodePageTest, DrawsItsLabelsOverLitAndDarkWays) {
    model->nodes["a"].level = 3;
    // Level 1 satisfies the link's need for "c", while the locked feature gives the same node its
    // lock chain. The two states are independent.
    model->nodes["c"] = {.level = 1, .feature = FeatureState::LOCKED};
    model->nodes["d"].group = GroupState::HIDDEN;
    const Ref<SampleNodePage> page = openPage();
    ASSERT_TRUE(client.advanceUntil([&] { return page->getState() == STATE::OPENED; }));
    client.frames(10);
    const gfx::Image image = gfx::Window::GetInstance().capture(1);
    scenegraph::Camera& camera = *page->replayable_scene->getScene()->getCamera();
    const auto pixel = [&](const Vector3f& world) {
        // Screen y and image rows run in opposite directions, so the row is flipped: a screen y of
        // 100 is read from row 468.
        const PointF screen = camera.worldToScreen(world);
        return image.at(static_cast<int>(screen.x), static_cast<int>(568 - screen.y));
    };
    // The dot below "a" is lit; the link up from "b" waits for "a" at 3 and "c" at 1, which both have.
    EXPECT_TRUE(gfx::isNear(pixel({0, -200, 0}), gfx::Rgba(0xf2, 0xb9, 0x40)));
    // The link runs from y -150 to -250 and the dot sits at -200, so -160 samples the line near
    // its upper end.
    EXPECT_TRUE(gfx::isNear(pixel({0, -160, 0}), gfx::Rgba(0xf2, 0xb9, 0x40)));
    const Ref<rml::Element> locked = screen.find("c");
    ASSERT_TRUE(locked);
    EXPECT_FALSE(locked->GetElementById("research_topic_lock_chain")->IsClassSet("hide"));
    // A picture is saved only when the environment variable names a folder, so ordinary runs write
    // none.
    if (const char* folder = std::getenv("VELDRANE_SCREENSHOTS"))
        gfx::Window::GetInstance().saveScreenshot(std::string(folder) + "/node_page.png");
}

} // namespace
} // namespace veldrane

namespace veldrane {
namespace {

TEST_F(NodePageTest, ANotchLowersTheCameraAndATabletShowsLessOfTheFirstHiddenNode) {
    // Set before the page is made and opened, because the layout decides how much of the fogged
    // node may be scrolled into view.
    platform::Device::GetInstance().description().layout = platform::DeviceLayout::Tablet;
    client.writeContent("sample_notched_overlay.rml",
                        "<rml><body><div id='notch_top' style='height: 30pt'/>"
                        "<img id='loading_spinner' class='hide' src='loading_spinner.svg'/></body></rml>");
    model->nodes["b"].group = GroupState::HIDDEN;
    // openPage is not used here because the overlay must be set between getting the page and
    // opening it.
    const Ref<SampleNodePage> page = SampleNodePage::GetInstance(model);
    page->overlay = "sample_notched_overlay.rml";
    page->open("page_one");
    ASSERT_TRUE(client.advanceUntil([&] { return page->getState() == STATE::OPENED; }));
    client.frames(5);
    EXPECT_GT(page->notch_offset_y, 0);
    // World y grows upwards, so adding the offset raises the camera centre and the content appears
    // lower on the screen, clear of the notch. With a content top at 0 and an offset of 30, the
    // centre starts at 30.
    EXPECT_DOUBLE_EQ(page->last_camera_center->y, page->contents->dimensions.world_top_left.y + page->notch_offset_y);
    // The scroll height grows by the same offset, so the room added at the top is not taken from
    // the bottom.
    EXPECT_DOUBLE_EQ(page->occlusion_utils->getOriginalViewArea().scroll_height,
                     page->contents->scroller_info_without_offset.scroll_height + page->notch_offset_y);
    const OcclusionTarget& fogged = *page->last_occluded_target;
    // The tablet factor is 1.5 where the other layout test has 1.8. For a top at -260 and a left
    // at -300 scrolling ends at -320 and not at -332, so less of the node shows.
    EXPECT_DOUBLE_EQ(page->renderer->getScroller()->getGeometry().scroll_bottom,
                     fogged.world_top->y - (fogged.world_top->y - fogged.world_left->y) * 1.5);
}

TEST_F(NodePageTest, TheTopBarNamesThePageOnTopAndComesBackWhenAPageClosesItself) {
    const Ref<SampleNodePage> page = openPage();
    client.frames(10);
    ASSERT_EQ(page->getState(), STATE::OPENED);
    client.writeContent("sample_details.rml", "<rml><body><div id='close_details'>x</div></body></rml>");
    client.writeContent("sample_told.rml", "<rml><body><div id='told_body'>y</div></body></rml>");
    client.writeContent("sample_plain.rml", "<rml><body><div id='plain_body'>z</div></body></rml>");
    // Controllers are registered by document name before the push, so that the documents get their
    // behaviour when they open.
    Documents::Register("sample_details.rml",
                        [](DocumentController& details) { details.closeOnClick("close_details"); });
    // This document offers its title as a published function, while the first one gets its title
    // as a parameter of the push.
    Documents::Register("sample_told.rml",
                        [](DocumentController& told) { told.publish("getTopTitle", [] { return "Told title"; }); });

    const Ref<rml::Document> details = pushDocument("sample_details.rml", {{"title", "Details title"}});
    ASSERT_TRUE(details);
    client.frames(2);
    EXPECT_EQ(screen.text("bar_title"), "Details title");
    // A page that gives no title keeps the one of the page below it.
    ASSERT_TRUE(pushDocument("sample_plain.rml"));
    client.frames(2);
    EXPECT_EQ(screen.text("bar_title"), "Details title");
    popDocument();
    client.frames(2);
    // The page closes itself, not through the stack: the bar names the tree again, and Back has nothing left to pop.
    screen.tap("close_details");
    client.frames(3);
    EXPECT_TRUE(details->IsUnloaded());
    EXPECT_EQ(screen.text("bar_title"), "sample_tree_title");
    // A document that closes itself must also leave the stack, or the next Back would be spent on
    // one that is no longer there.
    EXPECT_TRUE(page->replayable_scene->getDocumentStack().empty());
    screen.shoot("tree_title_after_details");

    // A page pushed without a title parameter is named by its own.
    ASSERT_TRUE(pushDocument("sample_told.rml"));
    client.frames(2);
    EXPECT_EQ(screen.text("bar_title"), "Told title");
    screen.shoot("tree_title_told");
    popDocument();
    client.frames(2);
    EXPECT_EQ(screen.text("bar_title"), "sample_tree_title");
}

} // namespace
} // namespace veldrane
