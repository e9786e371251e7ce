/*
 * Drives a skill tree scene inside a test client and checks what reaches the scene graph: which
 * prefab slots become nodes, which links become edges, which paths light up, and how scrolling,
 * the pointer, taps and the upgrade counter behave. The layout comes from a sheet row and the
 * state of the nodes from a page object, so both must exist before the page is handed to the
 * scene. Most tests do this through show(), then change the page and run more frames, because
 * loads, refreshes and pointers finish in later frames. Positions are a row and a column, both
 * counted from 1.
 */
#include "ProgressionFixture.h"
#include "framework/core/tasks/TaskScheduler.h"
#include "framework/render/prefabs/PrefabScroller.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/views/TabViewModel.h"
#include "framework/ui/views/ViewModel.h"
#include "game/progression/skilltree/SkillTreeScene.h"
#include "game/progression/skilltree/TreeTopBar.h"
#include "platform/app/ServerTime.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Window.h"
#include "platform/input/Input.h"
#include "platform/scenegraph/graph/Node.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "platform/scenegraph/graph/TextNode.h"
#include "platform/scenegraph/prefab/PrefabComponent.h"
#include "support/Pixels.h"
#include "support/Screen.h"

namespace veldrane {
namespace {

using progression_test::SamplePage;

/// A tree over the sample prefab, whose page is a row of the sheet "SampleTreePage".
class SampleTreeScene final : public SkillTreeScene {
public:
    // This name is the key for setActiveScene(), so the fixture and the tests that leave and
    // re-enter the scene must use the same string.
    SampleTreeScene() : SkillTreeScene("SampleTree") {}

    // Both overrides go through sample(), so page_view_model has to be set by the time they are
    // called.
    void _registerPageViewModelCallbacks(const PageUpdateCallback& callback) override {
        sample().pageCallbacks.insert(callback);
    }
    void _unregisterPageViewModelCallbacks(const PageUpdateCallback& callback) override {
        sample().pageCallbacks.erase(callback);
    }
    std::string getBasePrefabName() const override { return std::string(kTreePrefab); }
    // Takes the previous callback off before making a new one, so that drawing the same page again
    // does not leave two refreshes registered. The load is started before the registration, so a
    // page change can reach updateNodes() only when a load is already under way or done.
    void drawNodes() override {
        if (refresh)
            _unregisterPageViewModelCallbacks(refresh);
        refresh = makePageUpdateCallback([this] { updateNodes(); });
        loadTreeFor(StaticData::FetchByUID(pageUid), zoomToLatest);
        _registerPageViewModelCallbacks(refresh);
    }
    // onBackPressed() leads here, and the fixture adds a scene of this name for it.
    std::string getPrevSceneName() const override { return "Home"; }
    // Counts finished loads, which lets a test prove that a refresh or a refused page did not
    // cause another one.
    void onNodesLoaded() override { ++loads; }
    // The base handler runs first and the uid is recorded after it, so the list shows the taps in
    // the order in which they arrived.
    void onNodeTap(const Ref<NodeViewModel>& view_model) override {
        SkillTreeScene::onNodeTap(view_model);
        tapped.push_back(view_model->uid);
    }

    // The cast is unchecked and the pointer is dereferenced at once. It holds while the scene has
    // a page, and because the tests hand it SamplePage objects only.
    SamplePage& sample() const { return static_cast<SamplePage&>(*page_view_model); }

    // Has to equal the uid in the row that show() defines, since drawNodes() looks the row up by
    // it.
    std::string pageUid = "tree_page";
    bool zoomToLatest = false;
    // Kept so that the next drawNodes() can hand the very same callback back for removal.
    PageUpdateCallback refresh;
    int loads = 0;
    std::vector<std::string> tapped;
};

// Sets up two scenes, makes the tree the active one and offers helpers that read single pieces of
// a node's prefab.
class SkillTreeTest : public testing::Test {
protected:
    // The skills and the sheet type are defined before the scene becomes active. The frames at the
    // end give the tree prefab time to arrive, as it is not there at the moment of activation.
    SkillTreeTest() {
        progression_test::defineSampleSkills({"root", "left", "right", "low", "deep"});
        StaticData::Subclass("SampleTreePage");
        SceneManager& scenes = SceneManager::GetInstance();
        scenes.addScene(make<SceneBase>("Home"));
        scenes.addScene(scene);
        scenes.setActiveScene("SampleTree");
        client.frames(3);
    }

    /// Lays the page out and runs the load to its end.
    void show(const std::string& pageJson, std::map<std::string, SamplePage::Node> nodes = {}) {
        // The text is spliced in between the uid and the closing brace, so pageJson must be bare
        // JSON members, without outer braces or a trailing comma.
        defineSheet("SampleTreePage", R"([{"id": 1, "uid": "tree_page", )" + pageJson + "}]");
        // Each call makes a new id, page_1, page_2 and so on, because the scene refuses a page
        // with the id of the one it already shows.
        page = make<SamplePage>("page_" + std::to_string(++pages));
        page->nodes = std::move(nodes);
        ASSERT_TRUE(scene->updatePageViewModel(page));
        client.frames(3);
    }

    // The position must hold a node, since the result of nodeAt() is dereferenced directly. The
    // piece itself may be absent: shows() allows for that, while counter() and textureOf() need it
    // to exist.
    Ref<scenegraph::Node> piece(int row, int column, std::string_view name) const {
        return scene->nodeAt(row, column)->prefabNode->findNamedSubNode(name);
    }
    // An absent piece counts as not shown, so a false result does not tell a hidden piece from one
    // that the prefab lacks.
    bool shows(int row, int column, std::string_view name) const {
        const Ref<scenegraph::Node> found = piece(row, column, name);
        return found && found->isVisible();
    }
    std::string counter(int row, int column) const {
        return piece(row, column, "progression_text").as<scenegraph::TextNode>()->getText();
    }
    std::string textureOf(int row, int column, std::string_view name) const {
        return piece(row, column, name).as<scenegraph::SpriteNode>()->getSprite()->getTextureName();
    }

    // Members are built in the order of declaration, so the client comes first: screen takes it,
    // and the scene is made once it exists. Destruction runs in reverse, and the client goes last.
    TestClient client{{.game = true}};
    Screen screen{client};
    Ref<SampleTreeScene> scene = make<SampleTreeScene>();
    Ref<SamplePage> page;
    int pages = 0;
};

// Two rows share one number, (row - 1) / 2 rounded down, and the even row of the pair gets the
// suffix "_short". Row 3 gives 2 / 2 = 1, row 4 gives 3 / 2 = 1 with "_short", and row 100 gives
// 99 / 2 = 49 with "_short".
TEST(SkillTreeGrid, NamesTheSlotOfEveryGridPosition) {
    using enum SkillTreeScene::NODE_POS;
    const std::pair<std::pair<int, SkillTreeScene::NODE_POS>, std::string> cases[] = {
        {{1, LEFT}, "research_tree_node0_left"},         {{1, CENTER}, "research_tree_node0"},
        {{1, RIGHT}, "research_tree_node0_right"},       {{2, LEFT}, "research_tree_node0_left_short"},
        {{2, CENTER}, "research_tree_node0_short"},      {{3, RIGHT}, "research_tree_node1_right"},
        {{4, RIGHT}, "research_tree_node1_right_short"}, {{100, RIGHT}, "research_tree_node49_right_short"},
    };
    for (const auto& [where, name] : cases)
        EXPECT_EQ(SkillTreeScene::getNodeName(where.first, where.second), name);
    // Rows start at 1, so row 0 has no slot and yields no name.
    EXPECT_FALSE(SkillTreeScene::getNodeName(0));
    EXPECT_EQ(SkillTreeEdge::GetTagFor(1, 3, 3, 3), "1-3-3-3");
    // The end that is left out is written as zeros, so the tag still has four parts.
    EXPECT_EQ(SkillTreeEdge::GetTagFor(2, 5), "2-5-0-0");
}

TEST_F(SkillTreeTest, LaysThePageOntoThePrefabAndHidesTheSlotsItLeavesFree) {
    // "1,3" is listed both as a node and as a connector, "7,2" names a column without a slot, and
    // "x,3" has no row number. These entries test what the loader drops or overrides.
    show(R"("nodes": {"1,3": {"uid": "root"}, "3,1": {"uid": "left"}, "7,2": {"uid": "right"}, "x,3": {"uid": "low"},
                      "12,5": {"uid": "deep"}},
            "passthrough_nodes": {"1,3": {}, "1,1": {}})",
         {{"root", {.level = 1}}, {"left", {.state = NodeState::DISABLED}}});
    EXPECT_EQ(scene->loads, 1);
    // The three are the nodes at 1,3, 3,1 and 12,5. The connector at 1,1 can be reached with
    // nodeAt() but is not counted here.
    EXPECT_EQ(scene->nodes.size(), 3u);
    // Where a position is given as both kinds, the real node wins over the connector.
    EXPECT_FALSE(scene->nodeAt(1, 3)->isConnectorNode());
    EXPECT_TRUE(scene->nodeAt(1, 1)->isConnectorNode());
    EXPECT_EQ(scene->nodeAt(12, 5)->prefabNode->getName(), "research_tree_node5_right_short");
    EXPECT_FALSE(scene->treePrefab->findNamedSubNode("research_tree_node0_right")->isVisible());
    EXPECT_TRUE(scene->treePrefab->findNamedSubNode("research_tree_node0")->isVisible());
    // This is the highest row in use, not the number of rows that hold something: only rows 1, 3
    // and 12 do.
    EXPECT_EQ(scene->numberOfRows, 12);
    // The scroll range grows with the rows, and 12 of them give 0.12. The drag test ends at the
    // same value.
    EXPECT_FLOAT_EQ(scene->scroller->getRange().y, 0.12f);

    // A node that can be progressed, and one that cannot.
    EXPECT_EQ(counter(1, 3), "1/5");
    EXPECT_EQ(textureOf(1, 3, "frame"), "frame.png");
    EXPECT_EQ(textureOf(1, 3, "container_research_counter"), "container_research_counter.png");
    EXPECT_FALSE(shows(1, 3, "lock2_icon_Image1"));
    EXPECT_EQ(textureOf(3, 1, "frame"), "frame_locked.png");
    EXPECT_FALSE(shows(3, 1, "container_research_counter"));
    EXPECT_TRUE(shows(3, 1, "lock2_icon_Image1"));
    // No link reaches this connector, so its corner is drawn in the disabled form.
    EXPECT_TRUE(shows(1, 1, "r_corner_disabled_Image1"));
    EXPECT_FALSE(shows(1, 1, "frame"));

    // A second page on the same scene leaves the centre slot of row 1 free, so a slot that the
    // first page showed has to be hidden again. Level 5 is the top of the "1/5" counter above and
    // selects the "_max" textures.
    show(R"("nodes": {"1,5": {"uid": "root"}}, "passthrough_nodes": {}, "links": {})", {{"root", {.level = 5}}});
    EXPECT_FALSE(scene->treePrefab->findNamedSubNode("research_tree_node0")->isVisible());
    EXPECT_EQ(textureOf(1, 5, "frame"), "frame_max.png");
    EXPECT_EQ(textureOf(1, 5, "container_research_counter"), "container_research_counter_max.png");
    EXPECT_EQ(scene->numberOfRows, 1);
}

// The order of the ends in a link does not matter. "3,3;1,3" becomes 1-3-3-3 because the upper row
// owns the edge, and "1,1;1,3" becomes 1-3-1-1 because within a row the centre owns it. One row
// apart gives BOTTOM_SHORT, two rows apart BOTTOM.
TEST_F(SkillTreeTest, TurnsLinksIntoEdgesOwnedByTheUpperOrCentreNode) {
    show(R"("nodes": {"1,1": {"uid": "left"}, "1,3": {"uid": "root"}, "1,5": {"uid": "right"}, "2,1": {"uid": "low"},
                      "3,3": {"uid": "deep"}},
            "links": {"3,3;1,3": {}, "2,1;1,1": {}, "1,1;1,3": {}, "1,3;1,5": {}, "1,1;1,9": {}, "4,3;1,3": {},
                      "a;b": {}})",
         {{"left", {.state = NodeState::DISABLED}},
          {"root", {.state = NodeState::DISABLED}},
          {"right", {.state = NodeState::DISABLED}},
          {"low", {.state = NodeState::DISABLED}},
          {"deep", {.state = NodeState::DISABLED}}});
    using enum SkillTreeNodeBase::EDGES;
    // Four of the seven links remain. "1,1;1,9" and "4,3;1,3" each name a position without a node,
    // and "a;b" names no positions.
    const std::map<std::string, SkillTreeNodeBase::EDGES> expected = {
        {"1-3-3-3", BOTTOM}, {"1-1-2-1", BOTTOM_SHORT}, {"1-3-1-1", LEFT}, {"1-3-1-5", RIGHT}};
    // Comparing whole maps catches a missing edge, a surplus one and one on the wrong side in a
    // single check.
    std::map<std::string, SkillTreeNodeBase::EDGES> made;
    for (const auto& [tag, edge] : scene->edges)
        made[tag] = edge->edge_enum;
    EXPECT_EQ(made, expected);
    EXPECT_TRUE(shows(1, 3, "vertical"));
    EXPECT_TRUE(shows(1, 3, "horiz_l"));
    EXPECT_TRUE(shows(1, 1, "vertical_short"));
    // All the nodes are locked, so the dark line is shown and its lit counterpart stays hidden.
    EXPECT_FALSE(shows(1, 3, "vertical_on"));
}

// The walk starts at an unlocked node and goes upward until it meets another unlocked one. "deep"
// at 3,3 passes the connector at 2,3 and ends at the root at 1,3, which lights two short edges.
TEST_F(SkillTreeTest, LightsTheWayUpToTheNearestUnlockedNodeThroughConnectors) {
    show(R"("nodes": {"1,3": {"uid": "root"}, "3,1": {"uid": "low"}, "3,3": {"uid": "deep"}},
            "passthrough_nodes": {"1,1": {}, "1,5": {}, "2,3": {}},
            "links": {"1,1;1,3": {}, "1,5;1,3": {}, "3,1;1,1": {}, "2,3;1,3": {}, "3,3;2,3": {}})",
         {{"root", {.level = 1}}, {"low", {.state = NodeState::DISABLED}}, {"deep", {.state = NodeState::DISABLED}}});
    // The root is unlocked, so the edges to the connectors in its own row are lit from the start,
    // although the nodes below are still locked.
    EXPECT_TRUE(shows(1, 3, "horizontal_l_on"));
    EXPECT_TRUE(shows(1, 3, "horizontal_r_on"));
    EXPECT_FALSE(shows(1, 3, "horiz_l"));
    EXPECT_TRUE(shows(1, 1, "r_corner_enabled_Image1"));
    EXPECT_TRUE(shows(1, 5, "r_corner_enabled_Image1"));
    EXPECT_FALSE(shows(1, 1, "vertical_on"));

    // The node below the left connector opens: its way up lights, and the root's other side is left alone.
    page->change("low", [](SamplePage::Node& node) { node.state = NodeState::ENABLED; });
    client.frames(3);
    EXPECT_TRUE(shows(1, 1, "vertical_on"));
    EXPECT_FALSE(shows(1, 1, "vertical"));
    // "deep" is still locked, so the centre path must not light along with the left one.
    EXPECT_FALSE(shows(2, 3, "vertical_short_on"));

    // Through the connector below the root.
    page->change("deep", [](SamplePage::Node& node) { node.state = NodeState::ENABLED; });
    client.frames(3);
    EXPECT_TRUE(shows(2, 3, "vertical_short_on"));
    EXPECT_TRUE(shows(1, 3, "vertical_short_on"));
    EXPECT_TRUE(shows(2, 3, "r_corner_enabled_Image1"));

    // A reset darkens the edges and connectors and also empties the record of walked nodes.
    // Without the second part a later pass would skip those nodes and their paths would stay dark.
    scene->resetAllEdges();
    EXPECT_TRUE(scene->curUnlockedNodes.empty());
    for (const auto& [tag, edge] : scene->edges)
        EXPECT_FALSE(edge->is_highlighted) << tag;
    EXPECT_TRUE(shows(1, 1, "r_corner_disabled_Image1"));
    EXPECT_TRUE(shows(1, 3, "horiz_l"));
}

// "low" at 3,3 has nothing at 2,3, so its walk may look at the root in row 1. "deep" at 5,1 has a
// connector at 4,1 directly above, which stops the walk from reaching 3,1 even though a link joins
// the two.
TEST_F(SkillTreeTest, LooksTwoRowsUpOnlyFromARealNodeWithNothingDirectlyAbove) {
    show(R"("nodes": {"1,3": {"uid": "root"}, "3,3": {"uid": "low"}, "3,1": {"uid": "left"}, "5,1": {"uid": "deep"}},
            "passthrough_nodes": {"4,1": {}},
            "links": {"3,3;1,3": {}, "5,1;3,1": {}})",
         {{"root", {.state = NodeState::DISABLED}}, {"left", {.level = 1}}, {"deep", {.level = 1}}});
    // The parent of "low" is locked when "low" opens; the line stays dark until a reset.
    page->change("low", [](SamplePage::Node& node) { node.level = 1; });
    client.frames(3);
    EXPECT_FALSE(shows(1, 3, "vertical_on"));
    page->change("root", [](SamplePage::Node& node) { node.state = NodeState::ENABLED; });
    client.frames(3);
    // "low" has been walked already, so the pass that the root's change sets off does not start
    // from it again.
    EXPECT_FALSE(shows(1, 3, "vertical_on"));
    scene->resetAllEdges();
    // The change alters nothing and serves only to set off a new pass, since the reset by itself
    // lights no path.
    page->change("root", [](SamplePage::Node&) {});
    client.frames(3);
    EXPECT_TRUE(shows(1, 3, "vertical_on"));
    // The entry right above "deep" has no link to it, so the walk does not look two rows up.
    EXPECT_FALSE(shows(3, 1, "vertical_on"));
}

TEST_F(SkillTreeTest, ARefreshDuringTheLoadWaitsForItAndThenLightsThePaths) {
    // The steps of show() are written out here because show() would run the load to its end, and
    // the change below has to fall in the middle of it.
    defineSheet("SampleTreePage", R"([{"id": 1, "uid": "tree_page",
        "nodes": {"1,3": {"uid": "root"}, "3,3": {"uid": "low"}}, "links": {"3,3;1,3": {}}}])");
    page = make<SamplePage>("page_refresh");
    page->nodes = {{"root", {.level = 1}}, {"low", {.state = NodeState::DISABLED}}};
    scene->updatePageViewModel(page);
    // Guards the premise: with the load already finished, the rest would pass without testing the
    // wait.
    ASSERT_TRUE(scene->isLoading());
    page->change("low", [](SamplePage::Node& node) { node.state = NodeState::ENABLED; });
    client.frames(3);
    // The refresh joined the running load and did not start a second one.
    EXPECT_EQ(scene->loads, 1);
    EXPECT_EQ(scene->nodes.size(), 2u);
    EXPECT_FALSE(scene->nodeAt(3, 3)->isLocked());
    EXPECT_TRUE(shows(1, 3, "vertical_on"));
}

TEST_F(SkillTreeTest, ANodeWhosePassWasCancelledIsWalkedByTheNextOne) {
    show(R"("nodes": {"1,3": {"uid": "root"}, "3,3": {"uid": "low"}}, "links": {"3,3;1,3": {}})",
         {{"root", {.level = 1}}, {"low", {.state = NodeState::DISABLED}}});
    // The state is written directly and the node is updated by hand, so no page callback starts a
    // pass before the one spawned below.
    page->nodes["low"].state = NodeState::ENABLED;
    scene->nodeAt(3, 3)->updateViewModel(page->getNodeViewModel("low", true));
    // A pass whose walk is cancelled while it gives way.
    TaskScheduler& scheduler = TaskScheduler::GetInstance();
    // The order of the two spawns matters: the pass has to begin its walk and give way before the
    // second task cancels it.
    const Ref<Task> pass = scheduler.spawn([this] { scene->processAllEdges(); });
    scheduler.spawn([pass] { pass->cancel(); });
    client.frames(2);
    // A cancelled walk must not record its node as done, or the next pass would skip it.
    EXPECT_FALSE(scene->curUnlockedNodes.contains(scene->nodeAt(3, 3).get()));
    EXPECT_FALSE(shows(1, 3, "vertical_on"));
    page->change("root", [](SamplePage::Node&) {});
    client.frames(3);
    EXPECT_TRUE(shows(1, 3, "vertical_on"));
}

// A node's scroll position is its row divided by the number of rows: 11 / 12 for "deep" and 6 / 12
// = 0.5 for "low". The node in row 12 is there to fix the divisor.
TEST_F(SkillTreeTest, ScrollsToANodeByItsRowAndPointsAtIt) {
    show(
        R"("nodes": {"3,5": {"uid": "root"}, "6,3": {"uid": "low"}, "11,1": {"uid": "deep"}, "12,3": {"uid": "left"}})");
    ASSERT_EQ(scene->numberOfRows, 12);
    const auto handOf = [this](int row, int column) { return piece(row, column, "hand_position")->getChildren(); };

    scene->zoomToUid("deep");
    EXPECT_DOUBLE_EQ(scene->scroller->getScrollPosition(), 11.0 / 12);
    EXPECT_EQ(scene->node_with_pointer, scene->nodeAt(11, 1));

    scene->zoomToUid("low");
    // This scroll takes time, and the pointer moves on only when it has arrived, so it is not yet
    // on the new node.
    EXPECT_NE(scene->node_with_pointer, scene->nodeAt(6, 3));
    client.advance(0.3);
    EXPECT_DOUBLE_EQ(scene->scroller->getScrollPosition(), 0.5);
    EXPECT_EQ(scene->node_with_pointer, scene->nodeAt(6, 3));
    // The hand itself appears some frames after the node has been chosen, so node_with_pointer can
    // be right while the hand is still missing.
    client.frames(3);
    EXPECT_TRUE(handOf(11, 1).empty());
    ASSERT_EQ(handOf(6, 3).size(), 1u);

    // In the first rows nothing scrolls; in the right column the hand points from the left.
    scene->zoomToUid("root");
    client.frames(3);
    // Row 3 would give 3 / 12 = 0.25; the position staying at 0.5 shows that no scroll took place.
    EXPECT_DOUBLE_EQ(scene->scroller->getScrollPosition(), 0.5);
    ASSERT_EQ(handOf(3, 5).size(), 1u);
    // A scale of -1 along x mirrors the hand.
    EXPECT_EQ(handOf(3, 5)[0]->getScale().x, -1);

    // An unknown uid leaves both the pointer and the hand where they were.
    scene->zoomToUid("nobody");
    EXPECT_EQ(scene->node_with_pointer, scene->nodeAt(3, 5));
    EXPECT_EQ(handOf(3, 5).size(), 1u);
}

TEST_F(SkillTreeTest, APointerThatArrivesAfterItWasRemovedIsDropped) {
    show(R"("nodes": {"1,3": {"uid": "root"}})", {{"root", {.level = 1}}});
    const Ref<SkillTreeNodeBase> node = scene->nodeAt(1, 3);
    // The hand arrives in a later frame, so with no frame in between the removal comes first and
    // has to cover a hand that is still on its way.
    node->addPointer();
    node->removePointer();
    client.frames(3);
    EXPECT_TRUE(piece(1, 3, "hand_position")->getChildren().empty());
}

TEST_F(SkillTreeTest, ATreePrefabThatArrivesAfterTheSceneEndedIsDropped) {
    // With no frames between the switches, the prefab requested on entering is still on its way
    // when the scene ends again.
    SceneManager::GetInstance().setActiveScene("Home");
    SceneManager::GetInstance().setActiveScene("SampleTree");
    SceneManager::GetInstance().setActiveScene("Home");
    client.frames(3);
    EXPECT_EQ(scene->terrainLayer->getChildren().size(), 0u);
    SceneManager::GetInstance().setActiveScene("SampleTree");
    client.frames(3);
    // Exactly one child shows that the dropped prefab did not turn up late beside the new one.
    EXPECT_EQ(scene->terrainLayer->getChildren().size(), 1u);
}

TEST_F(SkillTreeTest, TapsReachNodesWithAViewModelAndBackGoesToThePreviousScene) {
    show(R"("nodes": {"1,3": {"uid": "root"}}, "passthrough_nodes": {"1,1": {}})", {{"root", {.level = 1}}});
    const Ref<scenegraph::Node> frame = piece(1, 3, "frame");
    const Vector3f at = frame->getWorldPosition();
    // World positions count y from the bottom and taps count it from the top, hence the
    // subtraction.
    input::Input::GetInstance().tap({static_cast<float>(at.x), static_cast<float>(568 - at.y)});
    // The second tap is at the same height but aimed at the connector in the left column, which
    // has no view model and so must not be recorded.
    input::Input::GetInstance().tap({60, static_cast<float>(568 - at.y)});
    client.frame();
    EXPECT_EQ(scene->tapped, std::vector<std::string>{"root"});

    scene->onBackPressed();
    client.frame();
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "Home");
}

TEST_F(SkillTreeTest, ARunningUpgradeAlternatesItsTimeWithTheLevel) {
    show(R"("nodes": {"1,3": {"uid": "root"}})",
         {{"root", {.level = 2, .max = 10, .completion_time = serverTime() + 600}}});
    const auto node = scene->nodeAt(1, 3).as<SkillTreeNode>();
    // The rotating text exists only while the node has a completion time; the end of the test
    // clears that time and expects it gone.
    ASSERT_TRUE(node->rotatingText);
    std::vector<std::string> shown;
    for (int second = 0; second < 5; ++second) {
        client.advance(1);
        shown.push_back(counter(1, 3));
    }
    // The counter is read once a second. The first and fourth readings end in the seconds of the
    // remaining time, and the fifth shows the level.
    EXPECT_EQ(shown[0].back(), 's');
    EXPECT_EQ(shown[3].back(), 's');
    EXPECT_EQ(shown[4], "2/10");

    page->change("root", [](SamplePage::Node& root) {
        root.level = 3;
        root.completion_time.reset();
    });
    client.frames(3);
    EXPECT_FALSE(node->rotatingText);
    EXPECT_EQ(counter(1, 3), "3/10");
}

} // namespace
} // namespace veldrane

namespace veldrane {
namespace {

TEST_F(SkillTreeTest, DrawsLitPathsInGoldAndDarkOnesInGrey) {
    show(R"("nodes": {"1,3": {"uid": "root"}, "3,1": {"uid": "left"}, "3,5": {"uid": "right"}, "3,3": {"uid": "low"},
                      "5,3": {"uid": "deep"}},
            "passthrough_nodes": {"2,1": {}, "2,3": {}, "2,5": {}},
            "links": {"2,3;1,3": {}, "2,1;2,3": {}, "2,5;2,3": {}, "3,1;2,1": {}, "3,5;2,5": {}, "3,3;2,3": {},
                      "5,3;3,3": {}})",
         {{"root", {.level = 3}},
          {"left", {.level = 1}},
          {"right", {.state = NodeState::DISABLED}},
          {"low", {.level = 5}},
          {"deep", {.level = 2, .max = 10, .completion_time = serverTime() + 3600}}});
    scene->setTitle("sample_tree_title");
    const Ref<TreeTopBar> bar = scene->topBarView->view<TreeTopBar>();
    ASSERT_TRUE(bar);
    std::vector<std::string> chosen;
    std::vector<Ref<TabViewModel>> tabs;
    // id is copied into the callback because the loop variable is gone when a tab is chosen.
    // chosen is captured by reference and lives until the end of the test.
    for (const std::string id : {"economy", "military", "defense"})
        tabs.push_back(make<TabViewModel>(id + "_tab", std::nullopt, [&chosen, id] { chosen.push_back(id); }, id));
    bar->addTabs(tabs);
    bar->selectTab("military");
    client.advance(1);
    EXPECT_EQ(bar->getSelectedTab(), "military");
    // Selecting a tab from code runs its callback, just as a tap does further down.
    EXPECT_EQ(chosen, std::vector<std::string>{"military"});
    const gfx::Image image = gfx::Window::GetInstance().capture(1);
    // dx and dy are offsets from the node's frame, with dy pointing up, while image rows count
    // from the top. pixel(3, 3, 0, -55) therefore reads 55 below the frame at 3,3, on the line to
    // 5,3.
    const auto pixel = [&](int row, int column, double dx, double dy) {
        const Vector3f at = piece(row, column, "frame")->getWorldPosition();
        return image.at(static_cast<int>(at.x + dx), static_cast<int>(568 - at.y - dy));
    };
    const gfx::Rgba lit(0xf2, 0xb9, 0x40);
    const gfx::Rgba dark(0x3a, 0x46, 0x5a);
    // Down from the root, out to the open left node, and dark towards the locked right one.
    EXPECT_TRUE(gfx::isNear(pixel(2, 3, -50, 0), lit));
    EXPECT_TRUE(gfx::isNear(pixel(2, 3, 50, 0), dark));
    EXPECT_TRUE(gfx::isNear(pixel(3, 3, 0, -55), lit));
    // A picture is written only when the variable names a folder, so an ordinary run leaves no
    // file behind.
    if (const char* folder = std::getenv("VELDRANE_SCREENSHOTS"))
        gfx::Window::GetInstance().saveScreenshot(std::string(folder) + "/skill_tree.png");

    // The first tab is chosen by a tap.
    screen.tap("tab");
    EXPECT_EQ(bar->getSelectedTab(), "economy");
    EXPECT_EQ(chosen, (std::vector<std::string>{"military", "economy"}));
}

} // namespace
} // namespace veldrane

namespace veldrane {
namespace {

TEST_F(SkillTreeTest, DragsTheTreeWithTheFingerWithinItsRows) {
    show(R"("nodes": {"1,3": {"uid": "root"}, "12,3": {"uid": "deep"}})");
    input::Input& finger = input::Input::GetInstance();
    const auto rootHeight = [&] { return scene->nodeAt(1, 3)->prefabNode->getWorldPosition().y; };
    const double before = rootHeight();
    // The finger's y counts from the top, so going from 400 to 300 is a move of 100 upward, and
    // the root's world height grows by about as much.
    finger.drag({160, 400}, {160, 300}, 10);
    client.frame();
    // The tree follows the finger up, and coasts a little once it is let go.
    EXPECT_NEAR(rootHeight() - before, 100, 25);
    client.advance(2);
    const double settled = rootHeight();
    client.advance(1);
    // After two seconds the coasting must have ended completely, which is why the comparison
    // allows no drift.
    EXPECT_DOUBLE_EQ(rootHeight(), settled);

    // Pulling down beyond the first row must stop at 0, the start of the range.
    finger.drag({160, 100}, {160, 560}, 10);
    client.advance(2);
    EXPECT_DOUBLE_EQ(scene->scroller->getKeyTime(), 0);
    // Three long drags ask for more than the tree has left, so the position must stop at the end
    // of the range, 0.12 for 12 rows.
    for (int drags = 0; drags < 3; ++drags)
        finger.drag({160, 560}, {160, 60}, 10);
    client.advance(2);
    EXPECT_FLOAT_EQ(scene->scroller->getKeyTime(), 0.12f);
}

} // namespace
} // namespace veldrane

namespace veldrane {
namespace {

TEST_F(SkillTreeTest, TakesAPageOfTheSameIdOnlyAfterTheSceneWasLeft) {
    show(R"("nodes": {"1,3": {"uid": "root"}})");
    // A different object with the id of the page on show. It is the id that makes the scene refuse
    // it.
    const auto again = make<SamplePage>(page->getId());
    EXPECT_FALSE(scene->updatePageViewModel(again));
    client.frames(3);
    EXPECT_EQ(scene->loads, 1);
    // A refused page is not started, and the page on show is not stopped for it.
    EXPECT_EQ(again->starts, 0);
    EXPECT_EQ(page->stops, 0);

    SceneManager::GetInstance().setActiveScene("Home");
    // Leaving closes the page and lets go of it, so afterwards there is no current id for the same
    // page to clash with.
    EXPECT_FALSE(scene->page_view_model);
    EXPECT_TRUE(page->closed);
    EXPECT_FALSE(scene->topBarView);
    SceneManager::GetInstance().setActiveScene("SampleTree");
    client.frames(3);
    EXPECT_TRUE(scene->updatePageViewModel(again));
    client.frames(3);
    EXPECT_EQ(scene->loads, 2);
    EXPECT_EQ(again->starts, 1);
}

} // namespace
} // namespace veldrane
