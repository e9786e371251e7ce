/*
 * The tests build a small beast skill tree out of sheets and synced records, open its page in a
 * test client and compare view models, screen elements and outgoing requests with that data. The
 * page is reached through SyncedBeastUnit, after which the controller is looked up among the live
 * instances and its nodes by skill uid. Learning is checked both through the popup and directly on
 * BoundBeastSkill, and preset pages are read without opening any page.
 */
#include "game/skills/beast/BeastSkillScene.h"
#include "framework/scene/SceneManager.h"
#include "game/military/heroes/beasts/Beast.h"
#include "game/military/heroes/beasts/SyncedBeastUnit.h"
#include "game/progression/nodepage/NodeGroup.h"
#include "game/skills/BoundSkills.h"
#include "platform/gfx/Window.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace veldrane {
namespace {

using STATE = NodeProgressionSceneController::STATE;

/// A drake of level 3 at home with three skills: "bite" opens "roar", and "hide" asks for beast level 5.
class BeastSkillSceneTest : public testing::Test {
protected:
    // Members are initialised before this body runs, so the data reaches a client that already
    // exists. The uids must agree across the sheets: the beast names its skill category, the
    // category its page, and the page's nodes the skills.
    BeastSkillSceneTest() {
        syncPlainPlayer();
        defineSheet("Unit", R"([{"id": 501, "uid": "unit_drake", "location": "beast_den", "tier": 1}])");
        defineSheet("Beast", R"([{"id": 1, "uid": "beast_drake", "unit_uid": "unit_drake", "active": true,
            "skill_category": "beast_skill_category_drake", "name": "beast_drake_name", "levels": [{"level": 1}]}])");
        defineSheet("BeastSkillCategory", R"([{"id": 1, "uid": "beast_skill_category_drake", "type": "Beast",
            "type_id": 20, "display_name": "beast_skill_cat_drake_name", "page_ref": "beast_page_drake"}])");
        defineSheet("BeastSkill", R"([
            {"id": 71, "uid": "bite", "name": "hskill_blade_name", "type": "Beast", "beast_definition_uid": "beast_drake",
             "levels": [{"point_cost": 1, "image": "icon_skill_generic.svg"}, {"point_cost": 2}]},
            {"id": 72, "uid": "roar", "name": "hskill_rally_name", "type": "Beast", "beast_definition_uid": "beast_drake",
             "levels": [{"point_cost": 1, "requirements": {"bite": 1}, "image": "icon_skill_generic.svg"}]},
            {"id": 73, "uid": "hide", "name": "hskill_guard_name", "type": "Beast", "beast_definition_uid": "beast_drake",
             "locked_image": "lock2_icon.svg",
             "levels": [{"point_cost": 1, "req_level": 5, "image": "icon_skill_generic.svg"}]}])");
        defineSheet("BeastSkillPage", R"([{"id": 1, "uid": "beast_page_drake",
            "nodes": {"1": {"uid": "bite", "world_center_data": [0, 0, 0]},
                      "2": {"uid": "roar", "world_center_data": [-90, -130, 0]},
                      "3": {"uid": "hide", "world_center_data": [90, -130, 0]}},
            "passthrough_nodes": {},
            "links": {"1": {"from_data": [0, 0, 0], "to_data": [-90, -130, 0], "dependencies": {"bite": 1}}}}])");
        syncRecord("beast_unit", "1.1",
                   {{"unit_id", 501}, {"id", 1}, {"level", 3}, {"is_in_city", true}, {"total_skill_points_beast", 4}});
        SceneManager& scenes = SceneManager::GetInstance();
        scenes.addScene(make<SceneBase>("Home"));
        scenes.setActiveScene("Home");
    }

    // Instances are keyed by the beast's uid and the category's uid, joined without a separator.
    // The result is null while no such controller lives, so waiting code tests it first.
    static Ref<BeastSkillSceneController> controller() {
        const auto live = NodeProgressionSceneController::Instances().find("beast_drakebeast_skill_category_drake");
        return live == NodeProgressionSceneController::Instances().end() ? nullptr
                                                                         : live->second.as<BeastSkillSceneController>();
    }
    // Dereferences the controller, so call it only after opened() has succeeded.
    static Ref<BeastSkillViewModel> node(std::string_view uid) {
        return controller()->pageViewModel()->getNodeViewModel(uid).as<BeastSkillViewModel>();
    }
    // The controller's state and the document's label are two separate waits, the second begun
    // only once the first has succeeded. The controller is looked up anew at each check because it
    // is null at the start.
    bool opened() {
        SyncedBeastUnit::OpenSkillPage("beast_drake");
        return client.advanceUntil([] { return controller() && controller()->getState() == STATE::OPENED; }) &&
               client.advanceUntil([this] { return bool(screen.find("bite")); });
    }
    // Takes a picture only when the environment variable is set, and no check depends on it.
    static void shoot(const std::string& name) {
        if (const char* folder = std::getenv("VELDRANE_SCREENSHOTS"))
            gfx::Window::GetInstance().saveScreenshot(std::string(folder) + "/" + name + ".png");
    }

    TestClient client{{.game = true}};
    Screen screen{client};
};

TEST_F(BeastSkillSceneTest, OpensThePageWithItsStatesAndATapLearnsThroughThePopup) {
    ASSERT_TRUE(opened());
    client.frames(5);
    // roar needs bite at level 1 and bite is at 0, which shows in node_state. hide needs beast
    // level 5 and the drake has 3, which shows in feature_state and brings the locked image and
    // the text.
    EXPECT_EQ(node("bite")->node_state, NodeState::ENABLED);
    EXPECT_EQ(node("roar")->node_state, NodeState::DISABLED);
    EXPECT_EQ(node("roar")->feature_state, FeatureState::UNLOCKED) << "a missing skill is no level lock";
    EXPECT_EQ(node("hide")->feature_state, FeatureState::LOCKED);
    EXPECT_EQ(node("hide")->image, "lock2_icon.svg");
    EXPECT_EQ(node("hide")->requires_text, "Requires Level 5");
    EXPECT_EQ(node("bite")->key, "1.71");
    // The beast cell fills its room under the title bar, and the column captions follow below the room that the
    // page keeps for the sale banner, where a band of empty space lay between them.
    const Ref<rml::Element> bar = screen.find("main_bar");
    const Ref<rml::Element> cell = screen.find("beast_cell");
    const std::vector<Ref<rml::Element>> captions = screen.visibleWithClass("beast_skill_columns");
    // The bounds of all three are read next, so a missing element has to end the test here.
    ASSERT_TRUE(bar && cell && captions.size() == 1);
    const double cellTop = cell->GetRenderedBounds().top() - bar->GetRenderedBounds().bottom();
    const double gap = captions[0]->GetRenderedBounds().top() - cell->GetRenderedBounds().bottom();
    EXPECT_GE(cellTop, 0) << "the cell lies under the title bar";
    EXPECT_LE(cellTop, 8) << "empty space above the cell";
    EXPECT_GE(gap, 0) << "the captions lie under the cell";
    EXPECT_LE(gap, 48) << "empty space between the cell and the captions";
    shoot("beast_skill_scene");

    controller()->skillSelected("bite", nullptr);
    ASSERT_TRUE(client.advanceUntil([this] { return screen.isOpen("v_hero_skill_purchase_popup.rml"); }));
    // The 2 comes from the two entries in bite's levels.
    EXPECT_EQ(screen.text("skill_level"), "0/2");
    screen.tap("learn_button");
    client.frames(2);
    EXPECT_EQ(BoundBeastSkill::Get(1, 71)->level(), 1) << "shown at once";
    EXPECT_EQ(node("roar")->node_state, NodeState::ENABLED) << "its requirement is met now";
    EXPECT_EQ(screen.text("skill_level"), "1/2");
    shoot("beast_skill_popup");
    // The level was already 1 above; the request is looked for only after the client's time has
    // moved on.
    client.advance(2.1);
    const ScriptedRequest& sent = client.server().next("beast/learn_skill");
    EXPECT_EQ(sent.params["skill_id"].integer(), 71);
    EXPECT_EQ(sent.params["levels"].integer(), 1);
}

TEST_F(BeastSkillSceneTest, ASkillLearnedForTheFirstTimeBelongsToItsTreeBeforeTheAnswer) {
    // No record may exist beforehand, or the one found below would not prove that learnSkill
    // creates it.
    ASSERT_FALSE(BoundBeastSkill::Get(1, 71));
    ASSERT_TRUE(BoundBeastSkill::learnSkill("1.71"));
    const Ref<BoundBeastSkill> shown = BoundBeastSkill::Get(1, 71);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->type(), "Beast");
    const Ref<SyncedBeastUnit> unit = SyncedBeastUnit::GetByBeastId(1);
    ASSERT_TRUE(unit);
    EXPECT_EQ(unit->getSkills(std::string_view("Beast")).count(71), 1u) << "its tree counts it";
}

TEST_F(BeastSkillSceneTest, AwayFromTheCityEveryNodeSaysSoAndAPresetPageReadsItsSlot) {
    syncRecord("beast_unit", "1.1", {{"unit_id", 501}, {"id", 1}, {"level", 3}});
    syncRecord("preset_beast_skill", "1.2.71", {{"level", 2}});
    const Ref<BeastSkillViewModel> learned = BeastSkillViewModel::Get("bite", *Beast::Get(1), std::nullopt);
    EXPECT_EQ(learned->cannot_level_up_reason, "The beast must be in the city to learn skills.");
    // Slot 2 makes the view model read record 1.2.71. Its level 2 is the last of bite's two, so
    // the node is mastered there although the beast itself has not learned bite.
    const Ref<BeastSkillViewModel> preset = BeastSkillViewModel::Get("bite", *Beast::Get(1), 2);
    EXPECT_EQ(preset->getLevel(), 2);
    EXPECT_TRUE(preset->is_mastered);
    EXPECT_EQ(preset->key, "1.2.71");
    EXPECT_EQ(BeastSkillViewModel::Get("roar", *Beast::Get(1), 2)->node_state, NodeState::ENABLED)
        << "the preset's own levels meet the requirement";
    // The log line is announced before the call that causes it. The Beast sheet has no id 9, so no
    // controller comes back.
    client.expectLog("Invalid beast or category parameters, please check feature gate or database.");
    EXPECT_FALSE(BeastSkillSceneController::GetInstance(9, "beast_skill_category_drake"));
}

} // namespace
} // namespace veldrane
