/*
 * Drives the player skill tree scene from opening to reset and checks what a player would see:
 * nodes, lit edges, the pointer, tabs and toasts. Synced skill records and the player's level feed
 * the view models, which give the nodes their state, while edges are lit from what is learned or
 * can be learned. Opening is asynchronous, so tests wait for the scene and then for its tree task
 * before they touch nodes. A reset reaches the scene through a notification that names the
 * category, and the last test enters the same scene through the go-to destination.
 */
#include "framework/scene/SceneManager.h"
#include "framework/ui/views/TabViewModel.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/items/catalogue/use/ItemUse.h"
#include "game/progression/skilltree/TreeTopBar.h"
#include "game/skills/BoundSkills.h"
#include "game/skills/player/PlayerSkillPages.h"
#include "game/skills/player/PlayerSkillTreeScene.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/gfx/Window.h"
#include "platform/scenegraph/graph/Node.h"
#include "platform/scenegraph/graph/Sprite.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace veldrane {
namespace {

/// A plain player of level 5 over a plain home scene, with the sample player skill trees.
class PlayerSkillTreeTest : public testing::Test {
protected:
    // The item that resets the economy tree, whose category id is 1 in the request. The tests also
    // use 606, the tome of a tree with nothing spent.
    static constexpr int kEconomyTome = 605;

    PlayerSkillTreeTest() {
        syncPlainPlayer();
        syncBuilding(1, "building_u_stronghold", 5);
        // Home must be the active scene before a tree is opened, since the tree scene records the
        // name of the scene it was entered from.
        SceneManager& scenes = SceneManager::GetInstance();
        scenes.initializeManagedScenes();
        scenes.addScene(make<SceneBase>("Home"));
        scenes.setActiveScene("Home");
    }

    // Writes the level as synced data, not as a tap, so no learn request follows. Type 1 is used
    // for skills of the economy tree and type 2 for those of the military tree.
    static void learn(int skillId, int level, int type) {
        syncRecord("boundplayerskill", std::to_string(skillId), {{"level", level}, {"type", type}});
    }
    static int level(int skillId) {
        const Ref<BoundPlayerSkill> record = BoundPlayerSkill::Get(skillId);
        return record ? record->level() : 0;
    }
    static Ref<PlayerSkillTreeScene> tree() { return PlayerSkillTreeScene::GetInstance(); }
    // Gives null until the scene has a top bar view, so tests assert it before using its tabs.
    static Ref<TreeTopBar> topBar() { return tree()->topBarView ? tree()->topBarView->view<TreeTopBar>() : nullptr; }
    /// Whether the edge that leaves the upper slot is lit.
    static bool lit(std::string_view tag) {
        // A tag holds the row and column of the upper slot, then those of the lower one: "1-3-3-3"
        // runs from row 1, column 3 to row 3, column 3. An unknown tag counts as unlit, so a check
        // for a dark edge passes without an edge too.
        const auto found = tree()->edges.find(tag);
        return found != tree()->edges.end() && found->second->is_highlighted;
    }
    // Waits in two steps: first until the scene is active, then until it shows the wanted category
    // and its tree task has ended. Before that the nodes may not be in place. A false result means
    // that one of the waits ran out.
    bool openAt(std::string_view category, std::string_view skill = {}, std::function<void()> callback = {}) {
        PlayerSkillTreeScene::Open(category, skill, std::move(callback));
        return client.advanceUntil([] {
            const Ref<SceneBase> active = SceneManager::GetInstance().getActiveScene();
            return active && active->getName() == PlayerSkillTreeScene::SCENE_NAME;
        }) && client.advanceUntil([&] { return tree()->category_uid == category && !tree()->isTreeTaskRunning(); }, 5);
    }
    /// Saved where VELDRANE_SCREENSHOTS names a folder, to look at by eye.
    static void shoot(const std::string& name) {
        if (const char* folder = std::getenv("VELDRANE_SCREENSHOTS"))
            gfx::Window::GetInstance().saveScreenshot(std::string(folder) + "/" + name + ".png");
    }

    // The screen is built on the client, so the client is declared first; members are destroyed in
    // reverse order, which lets the screen go before it.
    TestClient client{{.game = true}};
    Screen screen{client};
};

TEST_F(PlayerSkillTreeTest, OpensAtASkillFillsTheSlotsLightsTheUnlockedWayAndPointsAtIt) {
    learn(204, 2, 2);
    learn(205, 1, 2);
    int called = 0;
    ASSERT_TRUE(openAt("player_skill_cat_military", "pskill_siege", [&] { ++called; }));
    client.frames(5);
    EXPECT_EQ(PlayerSkillTreeScene::State().PrevSceneName, "Home");
    EXPECT_EQ(called, 1) << "once the nodes are in";
    // The skill to go to is used up once the scene has pointed at it, so it cannot send a later
    // opening to the same node.
    EXPECT_TRUE(PlayerSkillTreeScene::State().GotoUid.empty());

    ASSERT_TRUE(topBar());
    ASSERT_EQ(topBar()->getTabs().size(), 2u);
    EXPECT_EQ(topBar()->getTabs()[0]->title, "Economy");
    EXPECT_EQ(topBar()->getSelectedTab(), "player_skill_cat_military");

    for (const auto& [row, uid] :
         std::vector<std::pair<int, std::string>>{{1, "pskill_drill"}, {3, "pskill_march"}, {5, "pskill_siege"}}) {
        const Ref<SkillTreeNodeBase> node = tree()->nodeAt(row, 3);
        ASSERT_TRUE(node) << row;
        EXPECT_EQ(node->getViewModel()->uid, uid);
    }
    EXPECT_EQ(tree()->node_with_pointer, tree()->nodeAt(5, 3));
    EXPECT_TRUE(lit("1-3-3-3")) << "drill to march: march is learned";
    // Siege has no level yet. Its edge is lit because march, learned at level 1, makes it
    // available, so a lit edge does not prove that the lower skill is learned.
    EXPECT_TRUE(lit("3-3-5-3")) << "march to siege: siege can be learned";
    shoot("player_skill_tree");

    // The other tab, on the same scene, neither scrolls nor calls back.
    PlayerSkillTreeScene::Open("player_skill_cat_economy", "pskill_lumber", [&] { called += 10; });
    // The scene is already active, so only the change of category has to be awaited. The second
    // callback would add 10 and make the count 11, which tells it apart from a repeated first
    // callback.
    ASSERT_TRUE(client.advanceUntil([&] { return tree()->category_uid == "player_skill_cat_economy"; }));
    client.frames(5);
    EXPECT_EQ(called, 1);
    EXPECT_EQ(topBar()->getSelectedTab(), "player_skill_cat_economy");
    EXPECT_EQ(tree()->nodeAt(3, 1)->getViewModel()->uid, "pskill_lumber");
    EXPECT_TRUE(tree()->nodeAt(3, 1)->isLocked()) << "harvest is not learned";
}

TEST_F(PlayerSkillTreeTest, ATomeFromTheInventoryResetsTheTreeToZeroWithItsNoticeToastAndDarkEdges) {
    learn(201, 2, 1);
    learn(202, 1, 1);
    // One tome is put in the inventory, so the use can be paid from stock, and the second argument
    // of requestUse is false.
    syncRecord("EmpireInventory", std::to_string(kEconomyTome), {{"item_id", kEconomyTome}, {"item_count", 1}});
    ASSERT_TRUE(openAt("player_skill_cat_economy"));
    client.frames(5);
    ASSERT_TRUE(lit("2-1-3-1")) << "the way down to lumbering";

    std::vector<std::string> notices;
    const Connection observed = ZRNotificationCenter::GetInstance().addObserver(
        BoundPlayerSkill::RESET_POINTS_TRIGGERED,
        [&](const platform::Notification& notice) { notices.push_back(notice.userInfo["category_uid"].text()); });
    ItemUse::requestUse(kEconomyTome, false);
    client.frame();
    EXPECT_EQ(level(201), 0) << "shown at once";
    EXPECT_EQ(level(202), 0);
    ScriptedRequest& sent = client.server().next("inventory/use_reset_player_skills_item");
    EXPECT_EQ(sent.params["category_id"].integer(), 1);
    EXPECT_EQ(sent.params["item_id"].integer(), kEconomyTome);
    // The server confirms the zeros that were already shown. The notice, the toast and the dark
    // edges are checked after this answer.
    sent.answer(Value::map(),
                Value{{"boundplayerskill", Value{{"201", Value{{"level", 0}}}, {"202", Value{{"level", 0}}}}}});
    client.frames(3);

    EXPECT_EQ(notices, std::vector<std::string>{"player_skill_cat_economy"});
    bool toasted = false;
    // Other toasts may be showing as well, so it is enough that one of them contains the word.
    for (const Toast& toast : Toasts::getToasts())
        toasted = toasted || toast.content.toMarkup().str().find("returned") != std::string::npos;
    EXPECT_TRUE(toasted);
    for (const auto& [tag, edge] : tree()->edges)
        EXPECT_FALSE(edge->is_highlighted) << tag;
    EXPECT_EQ(tree()->nodeAt(1, 3)->getViewModel()->getLevel(), 0);

    // A tome for a tree with nothing spent says so and sends nothing.
    syncRecord("EmpireInventory", "606", {{"item_id", 606}, {"item_count", 1}});
    ItemUse::requestUse(606, false);
    client.frame();
    // The count is still 1 from the first tome, so the second one sent nothing.
    EXPECT_EQ(client.server().count("inventory/use_reset_player_skills_item"), 1);
}

TEST_F(PlayerSkillTreeTest, NodeStatesFollowRequirementsAndThePlayerLevel) {
    // Level 3 is harvest's last level, hence MAX, and it also meets masonry's requirement.
    // Dropping harvest to level 1 below no longer does.
    learn(201, 3, 1);
    const Ref<PlayerSkillViewModel> harvest = PlayerSkillViewModel::Get("pskill_harvest");
    EXPECT_EQ(harvest->node_state, NodeState::MAX);
    const Ref<PlayerSkillViewModel> masonry = PlayerSkillViewModel::Get("pskill_masonry");
    EXPECT_EQ(masonry->node_state, NodeState::ENABLED);
    learn(201, 1, 1);
    EXPECT_EQ(PlayerSkillViewModel::Get("pskill_masonry")->node_state, NodeState::DISABLED);
    EXPECT_EQ(masonry->feature_state, FeatureState::UNLOCKED) << "a missing skill is no level lock";
    learn(204, 1, 2);
    // The stronghold's level stands for the player's level here. At 1 it is below the 2 that
    // drill's second level asks for, so drill is level locked although its first level is learned.
    syncBuilding(1, "building_u_stronghold", 1);
    const Ref<PlayerSkillViewModel> drill = PlayerSkillViewModel::Get("pskill_drill");
    EXPECT_EQ(drill->node_state, NodeState::DISABLED) << "level 2 asks for player level 2";
    EXPECT_EQ(drill->feature_state, FeatureState::LOCKED);
    EXPECT_EQ(drill->requires_text, "Requires Level 2");
    // An unknown uid still yields a view model, but one without a skill.
    EXPECT_FALSE(PlayerSkillViewModel::Get("nothing")->skill);
}

TEST_F(PlayerSkillTreeTest, AbilitySkillsWearTheirFrameAndAResetOfAnotherTreeLeavesTheEdges) {
    // Drill has a single level, so learning it once reaches its maximum. March needs only drill 1
    // and is available, and siege is a plain skill. This gives the three frames compared below.
    defineSheet("PlayerSkill", R"([
        {"id": 204, "uid": "pskill_drill", "name": "pskill_drill_name", "type": "Military", "is_ability_skill": true,
         "levels": [{"point_cost": 1, "image": "icon_skill_generic.svg"}]},
        {"id": 205, "uid": "pskill_march", "name": "pskill_march_name", "type": "Military", "is_ability_skill": true,
         "levels": [{"point_cost": 1, "requirements": {"pskill_drill": 1}}]},
        {"id": 206, "uid": "pskill_siege", "name": "pskill_siege_name", "type": "Military",
         "levels": [{"point_cost": 1, "requirements": {"pskill_march": 1}}]}])");
    learn(204, 1, 2);
    ASSERT_TRUE(openAt("player_skill_cat_military"));
    client.frames(5);
    // The frame name is compared only for ability skills; a plain skill shows its normal frame
    // instead, so its entry stays empty.
    struct Case {
        int row;
        bool ability;
        const char* frame;
    };
    for (const Case& each :
         {Case{1, true, "frame_ability_max.png"}, Case{3, true, "frame_ability.png"}, Case{5, false, ""}}) {
        const Ref<SkillTreeNodeBase> node = tree()->nodeAt(each.row, 3);
        ASSERT_TRUE(node && node->abilityImgNode) << each.row;
        EXPECT_EQ(node->abilityImgNode->isVisible(), each.ability) << each.row;
        EXPECT_EQ(node->frameImgNode->isVisible(), !each.ability) << each.row;
        if (each.ability)
            EXPECT_EQ(node->abilitySprite->getTextureName(), each.frame);
    }
    // March is an ability skill that its requirement leaves open, but not learned.
    defineSheet("PlayerSkill", R"([
        {"id": 204, "uid": "pskill_drill", "name": "pskill_drill_name", "type": "Military",
         "levels": [{"point_cost": 1}, {"point_cost": 1}]},
        {"id": 205, "uid": "pskill_march", "name": "pskill_march_name", "type": "Military", "is_ability_skill": true,
         "levels": [{"point_cost": 1, "requirements": {"pskill_drill": 2}}]},
        {"id": 206, "uid": "pskill_siege", "name": "pskill_siege_name", "type": "Military",
         "levels": [{"point_cost": 1}]}])");
    learn(204, 1, 2);
    client.frames(5);
    // Drill now has two levels and stands at 1, while march asks for 2, so march wears the locked
    // frame instead of the open one.
    EXPECT_EQ(tree()->nodeAt(3, 3)->abilitySprite->getTextureName(), "frame_ability_locked.png");

    ASSERT_TRUE(lit("1-3-3-3")) << "drill is learned, so the way to march is lit";
    const bool before = true;
    // The notice is posted by hand and no level changes, so what happens to the edges can come
    // only from the notice. One that names the economy tree must leave the military edges alone.
    ZRNotificationCenter::GetInstance().post(BoundPlayerSkill::RESET_POINTS_TRIGGERED,
                                             {{"category_uid", "player_skill_cat_economy"}});
    EXPECT_EQ(lit("1-3-3-3"), before) << "another tree's reset";
    // The notice for the shown tree darkens the edge and empties the set of unlocked nodes,
    // although drill's record still says level 1.
    ZRNotificationCenter::GetInstance().post(BoundPlayerSkill::RESET_POINTS_TRIGGERED,
                                             {{"category_uid", "player_skill_cat_military"}});
    EXPECT_FALSE(lit("1-3-3-3"));
    EXPECT_TRUE(tree()->curUnlockedNodes.empty());
}

TEST_F(PlayerSkillTreeTest, TheGoToDestinationOpensACategoryOrASkillAndNamesThem) {
    PlayerSkillGotoDestination destination;
    // The destination accepts its own name as well as skill uids, and refuses a uid from another
    // system such as research.
    EXPECT_TRUE(destination.canAccess("PlayerSkillGotoDestination"));
    EXPECT_TRUE(destination.canAccess("pskill_lumber"));
    EXPECT_FALSE(destination.canAccess("research_t_forestry"));
    EXPECT_EQ(destination.destinationInfo("player_skill_cat_military")->title, "player_skill_cat_military_name");
    EXPECT_EQ(destination.destinationInfo("PlayerSkillGotoDestination")->desc, "player_skill_generic_desc");
    EXPECT_FALSE(destination.destinationInfo("nothing"));
    int called = 0;
    destination.go("PlayerSkillGotoDestination", Value::map(), [&] { ++called; });
    ASSERT_TRUE(
        client.advanceUntil([&] { return tree()->category_uid == "player_skill_cat_economy" && called == 1; }, 5))
        << "the first tree, when none is asked for";
    // Going back to Home makes the next call enter the scene anew. Within the open scene, a change
    // of tab neither moves the pointer nor runs the callback, and the wait for a count of 2 would
    // fail.
    SceneManager::GetInstance().setActiveScene("Home");
    destination.go("pskill_lumber", Value::map(), [&] { ++called; });
    ASSERT_TRUE(client.advanceUntil([&] { return called == 2 && !tree()->isTreeTaskRunning(); }, 5));
    EXPECT_EQ(tree()->node_with_pointer, tree()->nodeAt(3, 1));
}

} // namespace
} // namespace veldrane
