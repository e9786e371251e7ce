/*
 * Checks the progression pages from a single node up to the finished page. The first tests cover
 * the state of a node's view model and the page that caches such models, passes updates on to
 * callbacks and cancels its tasks. The next ones turn page data into topics, dots and links, keyed
 * by position and optionally turned on their side. The last ones run a loader that boxes the nodes
 * by a template and derives the camera and scroll ranges, from a static page or from a map file.
 * Most expected numbers follow from the margins that the loader adds around the boxes.
 */
#include "ProgressionFixture.h"
#include "framework/core/tasks/TaskScheduler.h"
#include "framework/data/StaticData.h"
#include "framework/engine/ZRGraphics.h"
#include "game/progression/model/NodeProgressionContentLoader.h"
#include "platform/device/Device.h"

namespace veldrane {
namespace {

using progression_test::SamplePage;

TEST(NodeViewModel, IsLockedOnlyWhenDisabledAndMaxedOnlyWhenBothLevelsAreSet) {
    struct Case {
        std::optional<NodeState> state;
        std::optional<int> level;
        std::optional<int> max;
        bool locked;
        bool maxed;
    };
    // The first row matters because two empty optionals compare equal in C++: a plain comparison
    // of level and max would call a node without levels maxed.
    const Case cases[] = {
        {std::nullopt, {}, {}, false, false},
        {NodeState::MAX, 5, 5, false, true},
        {NodeState::ENABLED, 2, 5, false, false},
        {NodeState::DISABLED, 0, 5, true, false},
        {NodeState::ENABLED, 0, std::nullopt, false, false},
    };
    for (const Case& test : cases) {
        NodeViewModel model("skill");
        model.node_state = test.state;
        model.level = test.level;
        model.max = test.max;
        EXPECT_EQ(model.isLocked(), test.locked);
        EXPECT_EQ(model.isMaxed(), test.maxed);
    }
}

TEST(NodePageViewModel, CachesViewModelsAndHoldsEachCallbackOnce) {
    TestClient client;
    const auto page = make<SamplePage>();
    // An empty uid gives no view model.
    EXPECT_FALSE(page->getNodeViewModel(""));
    const Ref<NodeViewModel> first = page->getNodeViewModel("a");
    EXPECT_EQ(page->getNodeViewModel("a"), first);
    EXPECT_EQ(page->builds, 1);
    // The second argument forces a new build, which also replaces the cached entry. A reference
    // taken earlier keeps pointing to the old model.
    const Ref<NodeViewModel> rebuilt = page->getNodeViewModel("a", true);
    EXPECT_NE(rebuilt, first);
    EXPECT_EQ(page->node_view_models.at("a"), rebuilt);

    int calls = 0;
    // The callback is kept in a variable because registering it twice and unregistering it both
    // depend on passing the same one.
    const NodeUpdateCallback callback = makeNodeUpdateCallback([&](const Ref<NodeViewModel>&) { ++calls; });
    page->registerViewModelUpdate("a", callback);
    page->registerViewModelUpdate("a", callback);
    // Unregistering for a node that has no callbacks has to be harmless.
    page->unregisterViewModelUpdate("never", callback);
    // change refreshes the cached model as well as calling the callbacks, so the plain lookup
    // below already sees level 2.
    page->change("a", [](SamplePage::Node& node) { node.level = 2; });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(page->getNodeViewModel("a")->level, 2);
    page->unregisterViewModelUpdate("a", callback);
    page->change("a", [](SamplePage::Node& node) { node.level = 3; });
    EXPECT_EQ(calls, 1);
}

TEST(NodePageViewModel, CountsOnlyBuiltNodesAsHiddenAndCancelsItsWorkAtTheCleanup) {
    TestClient client;
    const auto page = make<SamplePage>();
    page->nodes["hidden_built"].group = GroupState::HIDDEN;
    page->nodes["hidden_unbuilt"].group = GroupState::HIDDEN;
    // Looking a node up builds its view model. "hidden_unbuilt" is never looked up, so it is left
    // out although its group is hidden too.
    page->getNodeViewModel("hidden_built");
    page->getNodeViewModel("shown");
    EXPECT_EQ(page->getHiddenUids(), std::vector<std::string>{"hidden_built"});

    bool ran = false;
    // The spawned task doesn't run before the scheduler's next turn, so the cleanup can still
    // cancel it before it sets ran.
    page->async_tasks["fetch"] = {.job = TaskScheduler::GetInstance().spawn([&] { ran = true; })};
    // A finished entry without a job: the cleanup has to cope with a null task.
    page->async_tasks["finished"] = {.done = true};
    // Holds the task beyond the cleanup, which empties async_tasks, so that its status can still
    // be read.
    const Ref<Task> job = page->async_tasks["fetch"].job;
    page->cleanup();
    client.frames(2);
    EXPECT_FALSE(ran);
    EXPECT_EQ(job->status(), TaskStatus::Canceled);
    EXPECT_TRUE(page->closed);
    EXPECT_TRUE(page->node_view_models.empty());
    EXPECT_TRUE(page->async_tasks.empty());
    // A page that was cleaned up can be started again, which clears the closed flag.
    page->start();
    EXPECT_FALSE(page->closed);
}

Value point(double x, double y) {
    return Value::list({x, y, 0});
}

TEST(NodeProgressionPage, KeysNodesRowByRowAndTurnsAPageOnItsSide) {
    TestClient client;
    // The entries are out of order on purpose of the check: the result is sorted by position, not
    // by the grid names. "top" and "twin" share one centre.
    const Value nodes{{"1,3", Value{{"uid", "right"}, {"world_center_data", point(10, -200)}}},
                      {"1,1", Value{{"uid", "left"}, {"world_center_data", point(-10, -200)}}},
                      {"0,3", Value{{"uid", "top"}, {"world_center_data", point(0, -100)}}},
                      {"9,9", Value{{"uid", "twin"}, {"world_center_data", point(0, -100)}}}};
    const Value links{
        {"1,3;0,3",
         Value{{"from_data", point(0, 0)}, {"to_data", point(0, -100)}, {"dependencies", Value{{"top", 0}}}}}};
    const NodePageLayout layout = NodeProgressionPage::GetPageData(nodes, {}, links);
    std::vector<std::pair<std::int64_t, std::string>> order;
    for (const auto& [key, topic] : layout.node_topics)
        order.emplace_back(key, topic.uid);
    // A key is -y * 8192 + x, so (-10, -200) gives 200 * 8192 - 10. Rows run from top to bottom
    // and nodes from left to right within a row. "top" and "twin" both get 100 * 8192, and only
    // "twin" remains.
    EXPECT_EQ(order, (std::vector<std::pair<std::int64_t, std::string>>{
                         {100 * 8192, "twin"}, {200 * 8192 - 10, "left"}, {200 * 8192 + 10, "right"}}));
    ASSERT_EQ(layout.node_links.size(), 1u);
    // The centre of a link is the midpoint of its ends: (0, 0) and (0, -100) give (0, -50).
    EXPECT_EQ(layout.node_links[0].world_center, Vector3f(0, -50, 0));
    EXPECT_EQ(layout.node_links[0].dependencies, (NodeDependencies{{"top", 0}}));

    // Turning maps (x, y) to (-y, -x): (10, -200) becomes (200, -10), and a page that ran
    // downwards now runs to the right.
    const NodePageLayout turned = NodeProgressionPage::GetPageData(nodes, {}, links, true);
    // Looked up by uid, since the position keys are not what this part checks.
    std::map<std::string, Vector3f> placed;
    for (const auto& [key, topic] : turned.node_topics)
        placed[topic.uid] = *topic.world_center;
    EXPECT_EQ(placed.at("twin"), Vector3f(100, 0, 0));
    EXPECT_EQ(placed.at("right"), Vector3f(200, -10, 0));
    EXPECT_EQ(turned.node_links[0].to, Vector3f(100, 0, 0));
    EXPECT_EQ(turned.node_links[0].world_center, Vector3f(50, 0, 0));

    // Null data for nodes, dots and links gives an empty layout and no failure.
    const NodePageLayout empty = NodeProgressionPage::GetPageData({}, {}, {});
    EXPECT_TRUE(empty.node_topics.empty() && empty.node_dots.empty() && empty.node_links.empty());
    // The key of a row beyond 2^18 wraps within 32 bits.
    EXPECT_EQ(NodeProgressionPage::NodeKey({0, -262144, 0}), std::int64_t(std::int32_t(0x80000000u)));
}

TEST(NodeProgressionPage, KeepsTheDotsAndLinksOfAPageWhereTheFirstConversionPutThem) {
    TestClient client;
    StaticData::Subclass("SamplePageDefinition");
    defineSheet("SamplePageDefinition", R"([{"id": 1, "uid": "page",
        "nodes": {"1,3": {"uid": "a", "world_center_data": [10, -200, 0]}},
        "passthrough_nodes": {"2,3": {"world_center_data": [0, -300, 0]}},
        "links": {"2,3;1,3": {"from_data": [0, 0, 0], "to_data": [0, -100, 0]}}}])");
    const StaticData& page = *StaticData::FetchByUID("page");
    // This upright call has to come first, because it fixes where the dots and links stay. The
    // turned layout after it moves only the topics: the dot remains at (0, -300) instead of going
    // to (300, 0), while the topic goes to (200, -10).
    NodeProgressionPage::GetLayout(page);
    const NodePageLayout turned = NodeProgressionPage::GetLayout(page, true);
    EXPECT_EQ(turned.node_dots.at(0).world_center, Vector3f(0, -300, 0));
    EXPECT_EQ(turned.node_links.at(0).to, Vector3f(0, -100, 0));
    EXPECT_EQ(turned.node_topics.begin()->second.world_center, Vector3f(200, -10, 0));
}

class SamplePageDefinition final : public StaticRecord<SamplePageDefinition, NodePageRecord> {};

// The smallest loader that can run: it names a box template and looks pages up in the sample
// sheet. An unknown uid is what sends load to the map file.
class SampleLoader final : public NodeProgressionContentLoader {
public:
    SampleLoader() { filename = "SampleTree"; }

    std::string _getCompositeReference() const override { return "research_topic_template.xml"; }
    const NodePageRecord* _getNodeProgressionPage(std::string_view uid) const override {
        return SamplePageDefinition::GetByUID(uid);
    }
};

class ContentLoaderTest : public testing::Test {
protected:
    ContentLoaderTest() {
        // Nodes need a static record with their uid to be kept, so these three are defined before
        // a page is loaded.
        progression_test::defineSampleSkills({"a", "b", "c"});
        SamplePageDefinition::Subclass("SamplePageDefinition");
    }

    // Redefines the sheet on each call, so one test can load several different pages under the
    // same uid. The default offset of 100 is part of the vertical ranges checked below.
    NodePageContents loadPage(const std::string& nodes, const Vector3f& offset = {0, 100, 0}) {
        defineSheet("SamplePageDefinition", R"([{"id": 1, "uid": "page", "nodes": )" + nodes + "}]");
        return loader->load("", "page", offset, {});
    }

    TestClient client{{.game = true}};
    Ref<SampleLoader> loader = make<SampleLoader>();
};

TEST_F(ContentLoaderTest, BoxesANodeByTheTemplateAndWidensAndFramesThePage) {
    // "nobody" has no static record and is dropped, so it neither appears as a topic nor stretches
    // the page downwards.
    const NodePageContents contents = loadPage(
        R"({"1,3": {"uid": "a", "world_center_data": [0, 0, 0]}, "2,3": {"uid": "nobody", "world_center_data": [0, -500, 0]}})");
    ASSERT_EQ(contents.node_topics.size(), 1u);
    const NodeTopic& topic = contents.node_topics.begin()->second;
    // The template's box is 80 wide and 100 high, so a node at the origin reaches 40 to each side
    // and 50 up and down. The boxed topic keeps its edges and no longer has a centre.
    EXPECT_EQ(topic.world_top, Vector3f(0, 50, 0));
    EXPECT_EQ(topic.world_bottom, Vector3f(0, -50, 0));
    EXPECT_EQ(topic.world_left, Vector3f(-40, 0, 0));
    EXPECT_EQ(topic.world_right, Vector3f(40, 0, 0));
    EXPECT_FALSE(topic.world_center);
    EXPECT_EQ(topic.id, StaticData::FetchByUID("a")->id());
    ASSERT_TRUE(contents.tip);
    // The tip sits 35 above the highest box: 50 + 35 = 85.
    EXPECT_EQ(contents.tip->world_top, Vector3f(0, 85, 0));
    // A box of 80 is narrower than the minimum width of 319.5, so the minimum applies, with a
    // margin of 10 at each side.
    EXPECT_DOUBLE_EQ(contents.camera_info.ortho_w, 319.5 + 20);

    // A tablet takes 20 units at each side; top and bottom stay.
    platform::Device::GetInstance().description().layout = platform::DeviceLayout::Tablet;
    const NodePageContents tablet = loader->load("", "page", {0, 100, 0}, {});
    EXPECT_DOUBLE_EQ(tablet.camera_info.ortho_w, 319.5 + 40);
    EXPECT_DOUBLE_EQ(tablet.camera_info.ortho_h, contents.camera_info.ortho_h);
}

TEST_F(ContentLoaderTest, FollowsTheWorkedExampleWithAndWithoutTheOffset) {
    // Boxes from x -100 to 100 and y 0 to 500.
    const NodePageContents contents = loadPage(
        R"({"1,3": {"uid": "a", "world_center_data": [-60, 450, 0]}, "2,3": {"uid": "b", "world_center_data": [60, 50, 0]}})");
    const NodeCameraInfo& camera = contents.camera_info;
    // Half of 319.5 plus the margin of 10 is 169.75. The bottom is 0 - 125 - 100, the last part
    // being the offset.
    EXPECT_EQ(camera.left_bottom, Vector3f(-169.75, -225, 0));
    // The offset is added at the top as well: 500 + 85 + 100 = 685, which makes the height 685 +
    // 225 = 910.
    EXPECT_EQ(camera.top_right, Vector3f(169.75, 685, 0));
    EXPECT_DOUBLE_EQ(camera.ortho_w, 339.5);
    EXPECT_DOUBLE_EQ(camera.ortho_h, 910);
    const SizeF window = ZRGraphics::getWindowSize();
    // ortho_h spans the whole page, while cam_height is the part that the window shows at this
    // width, following the window's proportions.
    EXPECT_DOUBLE_EQ(camera.cam_height, 339.5 / window.w * window.h);
    EXPECT_EQ(contents.dimensions.world_top_left, Vector3f(-169.75, 685, 0));
    EXPECT_EQ(contents.dimensions.world_bottom_right, Vector3f(169.75, -225, 0));
    EXPECT_DOUBLE_EQ(contents.scroller_info.scroll_bottom, -225);
    EXPECT_DOUBLE_EQ(contents.scroller_info_without_offset.scroll_bottom, -125);
    // Leaving the offset out removes 100 at both ends: 910 - 200 = 710. The width is not affected.
    EXPECT_DOUBLE_EQ(contents.scroller_info_without_offset.scroll_height, 710);
    EXPECT_DOUBLE_EQ(contents.scroller_info_without_offset.scroll_width, 339.5);
}

TEST_F(ContentLoaderTest, WidensAnOffCentrePageOnTheLeftOnlyAndShowsAnEmptyOne) {
    // The boxes reach from x 200 to 600. The minimum width lies around x 0, so the left edge is
    // drawn out to -159.75, while the right edge at 600 is already beyond 159.75 and only gets its
    // margin.
    const NodePageContents offCentre = loadPage(
        R"({"1,1": {"uid": "a", "world_center_data": [240, 0, 0]}, "1,5": {"uid": "b", "world_center_data": [560, 0, 0]}})");
    EXPECT_DOUBLE_EQ(offCentre.camera_info.left_bottom.x, -159.75 - 10);
    EXPECT_DOUBLE_EQ(offCentre.camera_info.top_right.x, 600 + 10);

    const NodePageContents empty = loadPage("{}");
    EXPECT_TRUE(empty.node_topics.empty());
    // Without nodes the page is measured from 0: the tip sits at 0 + 35 and the width is the
    // minimum plus margins.
    EXPECT_EQ(empty.tip->world_top, Vector3f(0, 35, 0));
    EXPECT_DOUBLE_EQ(empty.camera_info.ortho_w, 339.5);
}

TEST_F(ContentLoaderTest, ReadsAMapFileWhenThePageHasNoStaticLayout) {
    client.writeContent("sample_tree_map.xml", R"(<map extents="-100 -400 100 100">
  <object name="first" position="0 0"><property name="uid" value="a"/></object>
  <object name="plain" position="0 -100"/>
  <object name="second" position="0 -300"><property name="uid" value="b"/></object>
  <path name="b"><node name="dot" position="0 -60"/><node name="bend" position="0 -150"/><node name="dot" position="0 -240"/></path>
  <path name="c"><node name="dot" position="50 -60"/></path>
  <path name=""><node name="dot" position="0 0"/><node position="0 -10"/></path>
</map>)");
    const NodePageContents contents = loader->load("sample_tree_map.xml", "no_such_page", {0, 100, 0}, {});
    // "plain" has no uid and makes no topic. Topics from a map file are numbered 0, 1 in the order
    // of the objects, unlike the position keys of a static page.
    ASSERT_EQ(contents.node_topics.size(), 2u);
    EXPECT_EQ(contents.node_topics.at(0).uid, "a");
    EXPECT_EQ(contents.node_topics.at(1).world_top, Vector3f(0, -250, 0));
    // Only path "b" contributes: its two nodes named "dot" become dots, while "bend" just shapes
    // the line. Its three nodes make two links, and the path's name becomes the uid they depend
    // on.
    ASSERT_EQ(contents.node_dots.size(), 2u);
    EXPECT_EQ(contents.node_dots[1].world_center, Vector3f(0, -240, 0));
    ASSERT_EQ(contents.node_links.size(), 2u);
    EXPECT_EQ(contents.node_links[0].dependencies, (NodeDependencies{{"b", 0}}));
    // The bottom is taken from the map's extents, -400, and not from the lowest box, which ends at
    // -350.
    EXPECT_DOUBLE_EQ(contents.camera_info.left_bottom.y, -400 - 125 - 100);
    loader->unload();
    // A second unload with nothing left to release has to be harmless.
    loader->unload();
}

} // namespace
} // namespace veldrane
