/*
 * The tests run the hero skill page in a test client with a scripted server, from the header that
 * opens it to the purchase, reset and preset views. The constructor syncs a hero and one learned
 * skill; a test then adds features, sheets or records, mostly before it opens the page, and waits
 * with advanceUntil for what appears. Checks compare three places that must agree: the synced
 * skill records, the view models of the nodes and the text on the screen. Learned levels show
 * before the server answers, so several tests look at the state both before and after the request.
 */
#include "game/skills/hero/HeroSkillScene.h"
#include "framework/engine/ZRGraphics.h"
#include "framework/render/documents/ReplayableSceneRenderable.h"
#include "framework/render/sprites/NodeRenderables.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/documents/Subtree.h"
#include "game/military/heroes/Hero.h"
#include "game/progression/nodepage/NodeGroup.h"
#include "game/progression/nodepage/NodeProgressBar.h"
#include "game/progression/nodepage/NodeTopicComposite.h"
#include "game/skills/BoundSkills.h"
#include "game/skills/hero/HeroSkillHeader.h"
#include "platform/gfx/Window.h"
#include "platform/input/Input.h"
#include "platform/scenegraph/camera/Camera.h"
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

/// The player's hero of level 4 with 10 points on the sample hero tree, with vigor at 1.
class HeroSkillSceneTest : public testing::Test {
protected:
    // The used point matches the one level of skill 101 learned below. User 7, empire 12 and hero
    // 1 come back in the page ids that the tests compare.
    HeroSkillSceneTest() {
        syncPlainPlayer();
        syncRecord("hero", "1",
                   {{"level", 4},
                    {"is_active", 1},
                    {"status", 0},
                    {"user_id", 7},
                    {"empire_id", 12},
                    {"total_skill_points_hero", 10},
                    {"used_skill_points", 1}});
        learn(101, 1);
        SceneManager& scenes = SceneManager::GetInstance();
        scenes.addScene(make<SceneBase>("Home"));
        scenes.setActiveScene("Home");
    }

    // Writes the skill record as if it had been synced, so no learn request is involved. The key
    // joins hero 1 and the skill id; a second call for the same skill sets a new level.
    static void learn(int skillId, int level) {
        syncRecord("boundheroskill", SyncedData::MakeKey(1, skillId),
                   {{"hero_id", 1}, {"skill_id", skillId}, {"level", level}, {"type", 0}});
    }
    // A skill without a record counts as level 0, so a check for 0 holds whether the record is
    // absent or reset.
    static int level(int skillId) {
        const Ref<BoundHeroSkill> record = BoundHeroSkill::Get(1, skillId);
        return record ? record->level() : 0;
    }
    static Ref<HeroSkillHeader> header() { return HeroSkillHeader::GetInstance({.hero = Hero::Get(1)}); }
    // Looked up on every call because the controller changes when a tab is switched. It is null
    // until a page has one, and node() dereferences it unchecked.
    static Ref<HeroSkillSceneController> controller() { return HeroSkillHeader::page_controller(); }
    static Ref<HeroSkillViewModel> node(std::string_view uid) {
        return controller()->heroPage()->getNodeViewModel(uid).as<HeroSkillViewModel>();
    }
    // The state alone is not enough: the vigor label must also be in the document before a test
    // reads the screen. In scene mode that label never appears, so that test waits for the state
    // only.
    bool opened() {
        header()->show();
        return client.advanceUntil([] { return controller() && controller()->getState() == STATE::OPENED; }) &&
               client.advanceUntil([this] { return bool(screen.find("hskill_vigor")); });
    }
    /// How far below the header the page's tip begins, in points.
    double tipBelowHeader() const {
        const Ref<rml::Element> header = screen.find("header_container");
        const Ref<rml::Element> tip = screen.find("text_tip");
        // With an element missing, -1 fails the tests' lower bound of 0 instead of dereferencing
        // null.
        if (!header || !tip)
            return -1;
        return tip->GetRenderedBounds().top() - header->GetRenderedBounds().bottom();
    }
    static void shoot(const std::string& name) {
        if (const char* folder = std::getenv("VELDRANE_SCREENSHOTS"))
            gfx::Window::GetInstance().saveScreenshot(std::string(folder) + "/" + name + ".png");
    }

    // The screen is built from the client, so the client has to be declared first.
    TestClient client{{.game = true}};
    Screen screen{client};
};

TEST_F(HeroSkillSceneTest, TheHeaderOpensThePageWithItsPointsAndNodeStates) {
    ASSERT_TRUE(opened());
    client.frames(5);
    // The id is made of user 7, empire 12 and hero 1, then the category type, and ends in nil
    // here.
    EXPECT_EQ(controller()->heroPage()->getId(), "UserHero.7.12.1Heronil");
    EXPECT_EQ(controller()->top_offset.y, 40) << "no hero cell with one hero";
    EXPECT_EQ(node("hskill_vigor")->node_state, NodeState::ENABLED);
    EXPECT_EQ(node("hskill_blade")->node_state, NodeState::ENABLED) << "vigor 1 opens it";
    const Ref<HeroSkillViewModel> rally = node("hskill_rally");
    EXPECT_EQ(rally->node_state, NodeState::DISABLED);
    EXPECT_EQ(rally->feature_state, FeatureState::UNLOCKED) << "a missing skill is no level lock";
    // 10 points in total less 1 used leaves 9. The whole title is printed if the digit is not
    // found.
    EXPECT_NE(screen.text("unused_title").find("9"), std::string::npos) << screen.text("unused_title");
    EXPECT_EQ(screen.text("bar_title"), "Hero skills") << "a tree of no section takes its category's name";
    // The tree, shorter than the screen once its hidden nodes are left out of the scroll area, opens at its top,
    // where it hung in the middle of the screen below a band of empty space.
    EXPECT_GE(tipBelowHeader(), 0) << "the tip lies under the header";
    EXPECT_LE(tipBelowHeader(), 24) << "empty space above the tip";
    shoot("hero_skill_page");
}

TEST_F(HeroSkillSceneTest, WithTheTabsShownEachVisibleTreeHasItsShareAndATabSwitchesThePage) {
    // Two categories are defined before the page opens, so each visible tab gets half of the
    // width. Both refer to the same page, which leaves the category type as the part of the page
    // id that tells them apart.
    defineSheet("HeroSkillCategory", R"([
        {"id": 1, "uid": "hero_skill_category_hero", "type": "Hero", "type_id": 0,
         "display_name": "hero_skill_cat_hero_name", "page_ref": "hero_skill_page_hero", "preset_allowed": true},
        {"id": 2, "uid": "hero_skill_category_monster", "type": "Monster", "type_id": 1,
         "display_name": "hero_skill_cat_monster_name", "page_ref": "hero_skill_page_hero"}])");
    syncRecord("hero", "1", {{"total_skill_points_monster", 1234}});
    ASSERT_TRUE(opened());
    client.frames(5);
    EXPECT_TRUE(screen.hasClass("tab_frame", "hide")) << "this build hides the tabs";

    // The setting alone redraws nothing, so formatTabs is called to apply it to the open header.
    HeroSkillHeaderVariant::settings().SHOW_TABS = true;
    header()->formatTabs();
    EXPECT_FALSE(screen.hasClass("tab_frame", "hide"));
    EXPECT_EQ(screen.text("monster_skill_tab"), "Monster");
    for (const char* tab : {"hero_skill_tab", "monster_skill_tab"}) {
        EXPECT_FALSE(screen.hasClass(tab, "hide")) << tab;
        EXPECT_EQ(screen.find(tab)->GetProperty("width"), "50%") << tab;
    }
    screen.tap("monster_skill_tab");
    // The state and the id are checked together: the old page may still be open right after the
    // tap, and only the id shows that the Monster page has replaced it.
    ASSERT_TRUE(client.advanceUntil([] {
        return controller() && controller()->getState() == STATE::OPENED &&
               controller()->heroPage()->getId() == "UserHero.7.12.1Monsternil";
    }));
    ASSERT_TRUE(client.advanceUntil([this] { return bool(screen.find("monster_skill_tab")); }));
    EXPECT_EQ(screen.text("unused_title"), "Monster Skill Points: 1,234");
    screen.tap("hero_skill_tab");
    ASSERT_TRUE(client.advanceUntil([] {
        return controller() && controller()->getState() == STATE::OPENED &&
               controller()->heroPage()->getId() == "UserHero.7.12.1Heronil";
    })) << "and back, with a new controller each time";
}

TEST_F(HeroSkillSceneTest, WithSeveralHeroesTheHeaderShowsTheHeroCellAndMakesRoomForIt) {
    // The feature is switched on before the page opens, because the header's cell and the offset
    // below it are checked on the freshly opened page.
    setFeature("MultiHeroFeature");
    syncRecord("empire", "1", {{"user_id", 7}});
    syncRecord("hero", "1", {{"name", "Arin"}});
    ASSERT_TRUE(opened());
    client.frames(5);
    EXPECT_FALSE(screen.hasClass("hero_cell_container", "hide"));
    ASSERT_TRUE(client.advanceUntil([this] { return screen.text("hero_cell_name") == "Arin"; }));
    EXPECT_EQ(screen.text("hero_cell_level"), "Level 4");
    EXPECT_TRUE(screen.hasClass("hero_cell_owner", "green_text")) << "the player's active hero, at home";
    EXPECT_TRUE(screen.hasClass("skilltree_header", "hide")) << "the XP bar is not forced visible";
    // The offset was 40 with one hero and is 100 with the hero cell. An unlocked preset slot
    // raises the height to 150 further down.
    EXPECT_EQ(controller()->top_offset.y, 100) << "the hero cell, and no preset slot unlocked";
    EXPECT_GE(tipBelowHeader(), 0) << "the tip lies under the header";
    EXPECT_LE(tipBelowHeader(), 24) << "empty space above the tip";
    shoot("hero_skill_multi_hero");
    // A slot is unlocked through a chain: the bonus skill_preset_slots names hp_skill as its
    // target parameter, this sheet defines hp_skill, and the citybonus record gives the number of
    // slots.
    defineSheet("HeroPresetTarget", R"([{"uid": "hp_skill", "usage_type_id": 3}])");
    defineSheet("NamedBonus", R"([
        {"uid": "skill_preset_slots", "target": "hero_preset", "formula": "addition", "target_params": "hp_skill"}])");
    syncRecord("citybonus", "1", {{"skill_preset_slots", 1}});
    EXPECT_EQ(HeroSkillHeaderVariant::get_cell_height(), 150) << "and the preset bar once a slot is unlocked";

    // This hero has id 1 like the player's own but belongs to user 99. Level 8 instead of 4 proves
    // that the cell reads the override hero and not the synced record with the same id.
    const Ref<Hero> other = Hero::CreateOtherPlayersHero({{"id", 1}, {"user_id", 99}, {"empire_id", 3}, {"level", 8}});
    const HeroSkillHeaderViewModel::HeroCell foreign =
        HeroSkillHeaderViewModel({.override_hero = other}, {}).getHeroCell();
    EXPECT_FALSE(foreign.owned);
    EXPECT_EQ(foreign.data["level_num"_k].integer(), 8) << "the other player's hero, as its data says";

    setFeature("MultiHeroFeature", false);
    // The header is told of the change directly, so that it lays itself out again without the hero
    // cell.
    header()->onHeroUpdated();
    EXPECT_FALSE(screen.hasClass("skilltree_header", "hide")) << "the XP bar shows again";
    EXPECT_TRUE(screen.hasClass("hero_cell_container", "hide"));
}

TEST_F(HeroSkillSceneTest, InSceneModeTheNodesArePooledCompositesThatATapAndALearnReach) {
    setFeature("HeroSkillFullSceneFeature");
    // opened() cannot be used here, since it waits for a document label that this mode does not
    // have.
    header()->show();
    ASSERT_TRUE(client.advanceUntil([] { return controller() && controller()->getState() == STATE::OPENED; }));
    client.frames(10);
    ASSERT_TRUE(controller()->full_scene_enabled);
    EXPECT_FALSE(screen.find("hskill_vigor")) << "no document labels in this mode";
    const auto vigor = controller()->node_groups.at("hskill_vigor")->topic().as<PooledNodeTopicComposite>();
    // Both are dereferenced next; a node without a composite from the pool has no instance to
    // read.
    ASSERT_TRUE(vigor && vigor->getInstance()) << "a node in view holds a composite of the pool";
    EXPECT_EQ(vigor->getInstance()->name_text->text, "Vigor");
    EXPECT_EQ(vigor->getInstance()->progress_bar->progress_text, "1/5");

    // The world origin is projected by the scene's own camera and then converted from window to
    // device coordinates, so the tap goes through real input. That it hits vigor shows below,
    // where skill 101 goes from 1 to 2.
    const scenegraph::Camera& camera = *controller()->replayable_scene->getScene()->getCamera();
    input::Input::GetInstance().tap(ZRGraphics::windowToDevice(camera.worldToScreen(Vector3f(0, 0, 0))));
    ASSERT_TRUE(client.advanceUntil([this] { return screen.isOpen("v_hero_skill_purchase_popup.rml"); }));
    screen.tap("learn_button");
    client.frames(3);
    EXPECT_EQ(level(101), 2);
    EXPECT_TRUE(client.advanceUntil([&] { return vigor->getInstance()->progress_bar->progress_text == "2/5"; }, 2))
        << "the pooled composite redraws from the learn";
    shoot("hero_skill_scene_mode");
}

TEST_F(HeroSkillSceneTest, TheResetButtonOpensTheResetViewOnlyWithPointsSpentAndTheViewSendsTheReset) {
    setFeature("HeroSkillResetButtonFeature");
    ASSERT_TRUE(opened());
    client.frames(5);
    ASSERT_TRUE(client.advanceUntil([this] { return screen.isVisible("anchored_btn"); }));
    screen.tap("anchored_btn");
    ASSERT_TRUE(client.advanceUntil([this] { return screen.isOpen("v_hero_skill_reset_skill_popup.rml"); }));
    // The one point is vigor's level 1 from the constructor.
    EXPECT_EQ(screen.text("reset_description"), "Return the 1 point spent in this tree.");
    screen.tap("reset_button");
    ScriptedRequest& reset = client.server().next("hero/reset_skill_tree");
    EXPECT_EQ(reset.params["hero_id"].integer(), 1);
    EXPECT_EQ(reset.params["skill_type"].integer(), 0);
    EXPECT_EQ(reset.params["item_id"].integer(), 607);
    EXPECT_EQ(reset.params["buy"].integer(), 1) << "the player owns no tome";
    // The answer carries only level 0 for skill 101 and leaves the hero's used_skill_points out.
    // The view has to close on it, and the tree must then count as having nothing spent.
    reset.answer({}, {{"boundheroskill", {{SyncedData::MakeKey(1, 101), {{"level", 0}}}}}});
    client.frames(3);
    EXPECT_FALSE(screen.isOpen("v_hero_skill_reset_skill_popup.rml"));

    // The same button is tapped again, and this time a message has to appear in place of the reset
    // view.
    screen.tap("anchored_btn");
    client.frames(3);
    EXPECT_FALSE(screen.isOpen("v_hero_skill_reset_skill_popup.rml")) << "nothing is spent any more";
    EXPECT_NE(screen.text("title").find("Nothing"), std::string::npos) << screen.text("title");
}

TEST_F(HeroSkillSceneTest, ThePresetsViewListsTenSlotsAndOpensThePageOfOne) {
    defineSheet("HeroPresetTarget", R"([{"uid": "hp_skill", "usage_type_id": 3}])");
    defineSheet("NamedBonus", R"([
        {"uid": "skill_preset_slots", "target": "hero_preset", "formula": "addition", "target_params": "hp_skill"}])");
    // Two slots are unlocked but only slot 2 has a record. Slot 1 therefore falls back to the
    // numbered name, while slot 2 shows its desc, Raid.
    syncRecord("citybonus", "1", {{"skill_preset_slots", 2}});
    syncRecord("hero_skill_preset", "1.2", {{"desc", "Raid"}, {"assigned_points_hero", 1}});
    ASSERT_TRUE(opened());
    header()->onEditSkillPresets();
    ASSERT_TRUE(client.advanceUntil([this] { return screen.isOpen("v_skill_presets.rml"); }));
    client.frames(3);
    client.frames(3);
    const std::vector<Ref<rml::Element>> rows = screen.visibleWithClass("preset_row");
    // Both rows are indexed next, so fewer than two must end the test.
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(Subtree(rows[0]).find("preset_name")->GetInnerText(), "Skill Preset 1");
    EXPECT_EQ(Subtree(rows[1]).find("preset_name")->GetInnerText(), "Raid");
    shoot("hero_skill_presets");
    screen.tap(Subtree(rows[1]).find("preset_open"));
    // The page id now names the preset, with hero 1 and 1000002 for slot 2, instead of the user
    // and empire.
    ASSERT_TRUE(client.advanceUntil([] {
        return controller() && controller()->getState() == STATE::OPENED &&
               controller()->heroPage()->getId() == "HeroSkillPreset.1.1000002Heronil";
    }));
    EXPECT_EQ(HeroSkillPageViewModel::GetAvailablePoints("Hero", controller()->heroPage()->source), 9)
        << "the hero's 10 less the preset's 1";
}

TEST_F(HeroSkillSceneTest, TapsThroughThePurchaseViewShowAtOnceLeaveAsOneRequestAndAnErrorTakesThemBack) {
    ASSERT_TRUE(opened());
    client.frames(5);
    // Selects the node directly, without a tap on the tree, so this test depends on the popup and
    // the requests alone.
    HeroSkillSceneController::SelectNode(node("hskill_blade"), Hero::Get(1), nullptr);
    ASSERT_TRUE(client.advanceUntil([this] { return screen.isOpen("v_hero_skill_purchase_popup.rml"); }));
    screen.tap("learn_button");
    client.frames(2);
    screen.tap("learn_button");
    client.frames(2);
    EXPECT_EQ(level(102), 2) << "shown at once";
    EXPECT_EQ(screen.text("skill_level"), "2/3");
    EXPECT_EQ(screen.text("skill_effect_now"), "Now: +4% Troop attack");
    EXPECT_EQ(screen.text("skill_effect_next"), "Next level: +6% Troop attack");
    shoot("hero_skill_purchase");
    // Both levels are on the screen while nothing has been sent, which shows that the learns are
    // held back to be merged.
    EXPECT_EQ(client.server().count("hero/learn_skill"), 0);
    // The second tap came within the first wait, so the merge waits once more.
    client.advance(4.5);
    ASSERT_EQ(client.server().count("hero/learn_skill"), 1);
    ScriptedRequest& sent = client.server().next("hero/learn_skill");
    EXPECT_EQ(sent.params["skill_id"].integer(), 102);
    // Two taps make one request with levels 2, not two requests with 1 each.
    EXPECT_EQ(sent.params["levels"].integer(), 2);
    sent.fail("hero_skill_error_not_enough_points");
    client.frames(3);
    // The failure takes back both levels, not just the last tap. The effect text follows: each
    // level is worth 2%, so level 2 read +4% now and +6% next, and level 0 offers +2% with no
    // current effect.
    EXPECT_EQ(level(102), 0);
    EXPECT_EQ(screen.text("skill_level"), "0/3");
    EXPECT_FALSE(screen.isVisible("skill_effect_now")) << "nothing is learned";
    EXPECT_EQ(screen.text("skill_effect_next"), "Next level: +2% Troop attack");
}

TEST_F(HeroSkillSceneTest, TheXpButtonOpensTheXpStoreAlsoOnceTheHeroHasChanged) {
    ASSERT_TRUE(opened());
    client.frames(5);
    // The points used go from 1 to 2 so that the header has a changed hero to show when
    // onHeroUpdated runs.
    syncRecord("hero", "1", {{"used_skill_points", 2}});
    header()->onHeroUpdated();
    client.frames(2);
    screen.tap("xp_button");
    EXPECT_TRUE(client.advanceUntil([this] { return screen.isOpen("favor_tableview_popup.rml"); }))
        << "the preset bar, formatted again, left the XP bar's click alone";
}

TEST_F(HeroSkillSceneTest, ThePurchaseViewOffersOnlyTheLevelsThatCanBeLearned) {
    // One row holds the state to set up, which is blade's level and the points used of 10, and
    // then what the popup must show for it. learnEnabled is compared only where learnShown is
    // true.
    struct Case {
        std::string_view name;
        int bladeLevel, usedPoints;
        std::string_view levelText, reason;
        bool learnShown, learnEnabled, fillShown;
    };
    // With 1 point used, 9 are left and blade can be raised from 0, by 2 levels at once since the
    // third needs hero level 5. At 3 of 3 there is nothing to learn and both buttons vanish. With
    // all 10 used, the learn button stays visible but disabled and the reason is given.
    const Case cases[] = {
        {"within reach", 0, 1, "0/3", "", true, true, true},
        {"mastered", 3, 1, "3/3, mastered", "", false, false, false},
        {"no points left", 0, 10, "0/3", "Your hero does not have enough skill points.", true, false, false},
    };
    ASSERT_TRUE(opened());
    client.frames(5);
    for (const Case& c : cases) {
        // Both records are written for each row, so the level 3 of the mastered row does not carry
        // over into the next one.
        learn(102, c.bladeLevel);
        syncRecord("hero", "1", {{"used_skill_points", c.usedPoints}});
        HeroSkillSceneController::SelectNode(node("hskill_blade"), Hero::Get(1), nullptr);
        ASSERT_TRUE(client.advanceUntil([this] { return screen.isOpen("v_hero_skill_purchase_popup.rml"); })) << c.name;
        client.frames(2);
        EXPECT_EQ(screen.text("skill_level"), c.levelText) << c.name;
        // A hidden reason counts as empty, whatever text the element may still hold.
        EXPECT_EQ(screen.isVisible("skill_reason") ? screen.text("skill_reason") : "", c.reason) << c.name;
        EXPECT_EQ(screen.isVisible("learn_button"), c.learnShown) << c.name;
        if (c.learnShown)
            EXPECT_EQ(!screen.hasClass("learn_button", "disabled"), c.learnEnabled) << c.name;
        EXPECT_EQ(screen.isVisible("fill_button"), c.fillShown) << c.name;
        if (c.fillShown)
            EXPECT_EQ(screen.text("fill_text"), "Learn 2") << c.name << ": the third level waits for hero level 5";
        // The picture is named after the first word of the case: within, mastered, no. A name
        // without a space is used whole, because find then returns npos.
        shoot(std::string("hero_skill_purchase_") + std::string(c.name.substr(0, c.name.find(' '))));
        screen.tap("close_button");
        // The popup must be gone before the next row, or its wait for an open popup would succeed
        // at once on the old one.
        ASSERT_TRUE(client.advanceUntil([this] { return !screen.isOpen("v_hero_skill_purchase_popup.rml"); }))
            << c.name;
    }
}

TEST_F(HeroSkillSceneTest, IdentitiesAndPointsOfPresetAndOverridePages) {
    // No page is opened here; ids, points and levels are asked of the view models directly with a
    // source.
    const Ref<Hero> hero = Hero::Get(1);
    EXPECT_EQ(HeroSkillViewModel::GetId({.hero = hero, .skill_preset_slot = 2}), "HeroSkillPreset.1.1000002");
    EXPECT_EQ(HeroSkillPageViewModel::GetId("Monster", nullptr, {.hero = hero}), "UserHero.7.12.1Monsternil");
    // The preset's 4 points are taken from the hero's 10, which gives 6. Had the hero's own 1 used
    // point been counted instead, the result would be 9.
    syncRecord("hero_skill_preset", "1.2", {{"assigned_points_hero", 4}});
    EXPECT_EQ(HeroSkillPageViewModel::GetAvailablePoints("Hero", {.hero = hero, .skill_preset_slot = 2}), 6);
    const Ref<Hero> other = Hero::CreateOtherPlayersHero(
        {{"id", 5}, {"user_id", 99}, {"empire_id", 3}, {"level", 30}, {"skills", {{"hskill_guard", {{"level", 2}}}}}});
    const HeroSkillPageSource shown{.override_hero = other};
    // The level comes from the skills in the other hero's data, where hskill_guard has 2; the
    // player's records hold no such skill.
    EXPECT_EQ(HeroSkillViewModel::GetSkillLevel("hskill_guard", shown), 2);
    const Ref<HeroSkillViewModel> vigor = HeroSkillViewModel::Get("hskill_vigor", std::nullopt, shown, "Hero");
    EXPECT_EQ(vigor->node_state, NodeState::DISABLED) << "a page without a hero of the player's is locked";
    EXPECT_EQ(vigor->feature_state, FeatureState::LOCKED);
    EXPECT_EQ(vigor->requires_text, "Requires Level 1");
}

} // namespace
} // namespace veldrane
