/*
 * Tests the parts that show one node, from a single progress bar up to a page of sixty nodes
 * sharing pooled composites. The smaller tests build a part by hand, change its view model and ask
 * it to update or format itself, with no page around it. The group test adds the notifications
 * that carry a model change to a label on the next frame. The pooled test runs a whole page and
 * checks that composites are lent to nodes near the camera and taken back when it moves away.
 */
#include "SamplePages.h"
#include "framework/engine/ZRGraphics.h"
#include "framework/render/documents/ReplayableSceneRenderable.h"
#include "framework/render/sprites/NodeRenderables.h"
#include "framework/scene/SceneManager.h"
#include "game/progression/nodepage/NodeProgressBar.h"
#include "platform/input/Input.h"
#include "platform/scenegraph/camera/Camera.h"
#include "support/Screen.h"

#include <fmt/core.h>

namespace veldrane {
namespace {

using progression_test::SampleNodePage;
using progression_test::SamplePage;

// The bar is described by its top and left points, here giving a centre at x 0 and a left edge at
// x -50, so it is 100 wide.
TEST(NodeProgressBar, FillsFromTheLeftEdgeAndShowsItsTextRightOfCentre) {
    TestClient client;
    const auto bar = make<NodeProgressBar>(NodeProgressBarProps{.world_top = {0, 3, 0}, .world_left = {-50, 0, 0}});
    // The fill is hidden until the first update. After that it is visible even at zero progress,
    // with a width of 0.
    EXPECT_FALSE(bar->fill->isVisible());
    EXPECT_TRUE(bar->background->isVisible() && bar->frame->isVisible());
    EXPECT_DOUBLE_EQ(bar->text->world_center.x, 35);
    // The fill grows from a fixed left edge, so its centre has to move with its width: centre =
    // -50 + width / 2. At 0.5 the width is 50 and the centre -25, which covers x -50 to 0.
    for (const auto& [progress, width, centre] : {std::tuple{0.0, 0.0, -50.0}, {0.5, 50.0, -25.0}, {1.0, 100.0, 0.0}}) {
        bar->progress = progress;
        bar->update();
        EXPECT_TRUE(bar->fill->isVisible());
        EXPECT_DOUBLE_EQ(bar->fill->spriteProps().dimensions->w, width);
        EXPECT_DOUBLE_EQ(bar->fill->spriteProps().world_center->x, centre);
    }
    EXPECT_EQ(bar->text->text, "");
}

// Holds one composite under a real renderer, with a view model that the test edits directly. Edits
// reach the sprites only through draw.
class NodeTopicCompositeTest : public testing::Test {
protected:
    NodeTopicCompositeTest() {
        renderer->initialize();
        // The properties are set before the load below. The top gives the centre's x, 100, and the
        // left point its y, 0, so the node is centred at (100, 0) and 40 wide on either side.
        composite->reset(std::make_shared<NodeTopicProps>(
            NodeTopicProps{.world_top = {100, 50, 0}, .world_left = {60, 0, 0}, .view_model = model}));
        model->level = 3;
        model->max = 5;
        model->node_state = NodeState::ENABLED;
        renderer->load(root, composite);
    }

    // Passes the model on first and then updates, since the update is what turns model values into
    // textures, tints and visibility.
    void draw() {
        composite->updateViewModel(model);
        composite->update();
    }

    TestClient client;
    // Must stay above the renderer, which is constructed from it: members are initialised in the
    // order they are declared.
    Ref<BasicRenderable> root = make<BasicRenderableProxy>();
    Ref<Renderer> renderer = make<Renderer>(root);
    Ref<NodeTopicComposite> composite = make<NodeTopicComposite>();
    Ref<NodeViewModel> model = make<NodeViewModel>("skill");
};

TEST_F(NodeTopicCompositeTest, ShowsTheLevelTheFrameAndTheLockByTheNodeState) {
    draw();
    EXPECT_EQ(composite->grouping->world_center, Vector3f(100, 0, 0));
    EXPECT_EQ(composite->progress_bar->progress_text, "3/5");
    // Level 3 of 5 gives 3 / 5 = 0.6, the same pair that the text shows.
    EXPECT_DOUBLE_EQ(composite->progress_bar->progress, 0.6);
    EXPECT_EQ(composite->progress_bar->fill->spriteProps().tint, NodeTopicCompositeVariant::progress_tint);
    EXPECT_FALSE(composite->cover_display->isVisible() || composite->lock_display->isVisible());

    model->level = 5;
    // Both the level and the state are set by hand, because the view model here is plain data and
    // does not derive one from the other.
    model->node_state = NodeState::MAX;
    draw();
    EXPECT_EQ(composite->frame_display->spriteProps().texture, "frame_max.png");
    EXPECT_EQ(composite->progress_bar->fill->spriteProps().tint, NodeTopicCompositeVariant::progress_max_tint);

    model->node_state = NodeState::DISABLED;
    // A frame image named by the model is shown as the frame, while the disabled state brings the
    // cover and the lock.
    model->frame_image = "frame_ability.png";
    draw();
    EXPECT_EQ(composite->frame_display->spriteProps().texture, "frame_ability.png");
    EXPECT_TRUE(composite->cover_display->isVisible() && composite->lock_display->isVisible());

    model->feature_state = FeatureState::LOCKED;
    model->requires_text = "Needs a keep";
    // A maximum of 0 would make the progress 5 / 0. The expected result is 0, so the fill never
    // gets an infinite width.
    model->max = 0;
    draw();
    EXPECT_TRUE(composite->requirement_text->visible);
    EXPECT_EQ(composite->requirement_text->text, "Needs a keep");
    EXPECT_DOUBLE_EQ(composite->progress_bar->progress, 0);
    // The requirement text is still set in the model, so it is the feature state that hides it.
    model->feature_state = FeatureState::UNLOCKED;
    draw();
    EXPECT_FALSE(composite->requirement_text->visible);
}

// Formats the label's own template in an open document. Parts are shown and hidden through the
// "hide" class, so the checks read that class.
TEST(AnchoredNodeTopic, ShowsTheLockChainAndTheMasteredFrameEffect) {
    TestClient client;
    Screen screen(client);
    const auto topic = make<AnchoredNodeTopic>(AnchoredProps{});
    const Ref<UIDocument> document = screen.openMarkup(topic->getTemplate().str());
    rml::Element& root = *document;
    const auto hidden = [&](std::string_view id) { return screen.hasClass(id, "hide"); };

    // No view model has been given yet, and formatting must still work and leave the lock chain
    // hidden.
    topic->formatTemplate(root);
    EXPECT_TRUE(hidden("research_topic_lock_chain"));
    const Ref<NodeViewModel> model = make<NodeViewModel>("skill");
    model->feature_state = FeatureState::LOCKED;
    model->next_level = 1;
    // Given once. The label keeps the reference, so later edits to the model need just another
    // formatTemplate.
    topic->updateViewModel(model);
    topic->formatTemplate(root);
    EXPECT_FALSE(hidden("research_topic_lock_chain"));
    EXPECT_TRUE(hidden("block_icon"));
    // The required level is left out when the next level is 1, and shown as a number when it is 3,
    // as checked further down.
    EXPECT_TRUE(hidden("level_req_text"));
    EXPECT_TRUE(hidden("frame_effect"));

    model->next_level = 3;
    model->node_state = NodeState::MAX;
    topic->formatTemplate(root);
    EXPECT_FALSE(hidden("level_req_text"));
    EXPECT_EQ(screen.text("level_req_text"), "3");
    EXPECT_FALSE(hidden("frame_effect"));

    model->feature_state = FeatureState::UNLOCKED;
    topic->formatTemplate(root);
    EXPECT_TRUE(hidden("research_topic_lock_chain"));
    EXPECT_TRUE(hidden("block_icon"));
}

// A change notice must not rebuild the label on the spot: the group waits for the next frame. Once
// the model has been cleaned up, the group must not listen to it again.
TEST(NodeGroup, RefreshesItsTopicOutsideTheNoticeAndNotOnceThePageHasClosed) {
    TestClient client;
    const auto model = make<SamplePage>();
    const auto label = make<AnchoredNodeTopic>(AnchoredProps{}, "a", model);
    const auto group = make<NodeGroup>(NodeGroupProps{.uid = "a", .view_model_facade = model, .topic = label});
    // There is no page to drive the group, so the two events that make it ready and start it
    // listening are triggered by hand.
    for (const auto event : {BasicRenderable::EVENT::INITIALIZE, BasicRenderable::EVENT::LOAD})
        group->trigger(event);
    model->change("a", [](SamplePage::Node& node) { node.level = 2; });
    model->change("a", [](SamplePage::Node& node) { node.level = 4; });
    // Two changes have been announced and the label is still untouched. After one frame it holds
    // the later value, 4, and not 2.
    EXPECT_FALSE(label->view_model);
    client.frame();
    ASSERT_TRUE(label->view_model);
    EXPECT_EQ(label->view_model->level, 4);

    model->cleanup();
    // Registers a bare callback after the cleanup, so that the change below still has a listener
    // besides the group.
    model->registerViewModelUpdate("a", makeNodeUpdateCallback([](const Ref<NodeViewModel>&) {}));
    label->view_model.reset();
    // Offering the closed model again must not bring the subscription back. The label was emptied
    // first, so any refresh would show.
    group->updateViewModelFacade(model);
    model->change("a", [](SamplePage::Node& node) { node.level = 5; });
    client.frame();
    EXPECT_FALSE(label->view_model);
}

// Builds a page far taller than the screen, so that most of its nodes are out of view at any time.
class PooledPageTest : public testing::Test {
protected:
    PooledPageTest() {
        std::vector<std::string> uids;
        std::string nodes;
        for (int i = 0; i < 60; ++i) {
            uids.push_back("skill_" + std::to_string(i));
            // Three nodes to a row, at x -100, 0 and 100, with rows 140 apart. For i = 57 the row
            // is 19 and the column 0, so "skill_57" lies at (-100, -2720) with level 57 % 5 = 2.
            const int row = i / 3;
            const int column = i % 3;
            nodes += (i ? "," : "") + fmt::format(R"("{},{}": {{"uid": "{}", "world_center_data": [{}, {}, 0]}})", row,
                                                  column, uids.back(), (column - 1) * 100, -140 * row - 60);
            model->nodes[uids.back()] = {.level = i % 5};
        }
        progression_test::defineSampleSkills(uids);
        progression_test::SamplePageRecord::Subclass("SampleNodePage");
        defineSheet("SampleNodePage", R"([{"id": 1, "uid": "pooled", "nodes": {)" + nodes + "}}]");
        SceneManager::GetInstance().initializeManagedScenes();
        SceneManager::GetInstance().setActiveScene(make<SceneBase>("Home"));
    }

    // Counts the nodes that hold a composite now. The cast fits only a page opened with pooled
    // set, where the topics are of the pooled kind.
    int lent() const {
        int count = 0;
        for (const auto& [uid, group] : page->node_groups)
            count += bool(group->topic().as<PooledNodeTopicComposite>()->getInstance());
        return count;
    }

    TestClient client{{.game = true}};
    Ref<SamplePage> model = make<SamplePage>();
    Ref<SampleNodePage> page;
};

TEST_F(PooledPageTest, OnlyNodesInViewHoldCompositesAndTheyFollowTheCamera) {
    page = SampleNodePage::GetInstance(model);
    // Must be set before open, because the page chooses between labels and pooled sprites while it
    // builds its groups.
    page->pooled = true;
    page->open("pooled");
    ASSERT_TRUE(client.advanceUntil([&] { return page->getState() == NodeProgressionSceneController::STATE::OPENED; }));
    client.frames(40);
    ASSERT_EQ(page->node_groups.size(), 60u);
    const int inView = lent();
    EXPECT_GT(inView, 0);
    // Fewer than half of the sixty nodes may hold a composite; the exact number depends on the
    // view.
    EXPECT_LT(inView, 30);
    const auto first = page->node_groups.at("skill_0")->topic().as<PooledNodeTopicComposite>();
    ASSERT_TRUE(first->getInstance());
    EXPECT_EQ(first->getInstance()->name_text->text, "skill_0_name");

    // A press on the frame of a lent composite reaches the tree's handler for that node.
    const scenegraph::Camera& camera = *page->replayable_scene->getScene()->getCamera();
    // The centre of "skill_0": column 0 gives x (0 - 1) * 100 = -100 and row 0 gives y -60. The
    // camera's window position is then converted to device units for the tap.
    const PointF centre = camera.worldToScreen(Vector3f(-100, -60, 0));
    input::Input::GetInstance().tap(ZRGraphics::windowToDevice(centre));
    client.frame();
    EXPECT_EQ(page->pressed, std::vector<std::string>{"skill_0"});

    page->scrollToElement("skill_57");
    // Waits until the first node has given its composite back, which shows that borrowing follows
    // the camera and that nodes do not keep what they once had.
    EXPECT_TRUE(client.advanceUntil([&] { return !first->getInstance(); }, 5));
    const auto last = page->node_groups.at("skill_57")->topic().as<PooledNodeTopicComposite>();
    ASSERT_TRUE(last->getInstance());
    EXPECT_EQ(last->getInstance()->name_text->text, "skill_57_name");
    // Level 57 % 5 = 2 with the default maximum of 5. A composite still showing its previous node
    // would fail here.
    EXPECT_EQ(last->getInstance()->progress_bar->progress_text, "2/5");
    EXPECT_LT(lent(), 30);
}

} // namespace
} // namespace veldrane
