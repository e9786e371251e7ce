/*
 * Follows the skills of a hero, a beast and the player from the page or popup to the record that
 * the sandbox keeps. A test sets the records it needs, waits until the client's models show them,
 * acts through taps or controllers, and then compares saved(), the kingdom's side, with the
 * client's own models. That order matters: a model shows a learned level before the kingdom has
 * answered, and a refused request takes it back. The fixture gives every test the same player,
 * drake and buff, and the tests add heroes, items, buildings and features on top.
 */
#include "base/Strings.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/User.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/ZRGraphics.h"
#include "framework/render/documents/ReplayableSceneRenderable.h"
#include "framework/render/sprites/NodeRenderables.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/Popup.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/use/ItemUse.h"
#include "game/items/currency/LegacyCurrency.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/beasts/SyncedBeastUnit.h"
#include "game/military/troops/TroopOrders.h"
#include "game/progression/model/NodePageViewModel.h"
#include "game/progression/model/NodeViewModel.h"
#include "game/progression/nodepage/NodeGroup.h"
#include "game/progression/nodepage/NodeProgressBar.h"
#include "game/progression/nodepage/NodeTopicComposite.h"
#include "game/skills/BeastSkillRecords.h"
#include "game/skills/BoundSkills.h"
#include "game/skills/PresetHeroSkill.h"
#include "game/skills/SkillPurchaseControllers.h"
#include "game/skills/beast/BeastSkillScene.h"
#include "game/skills/hero/HeroSkillHeader.h"
#include "game/skills/hero/HeroSkillScene.h"
#include "platform/app/ServerTime.h"
#include "platform/input/Input.h"
#include "platform/rml/Element.h"
#include "platform/scenegraph/camera/Camera.h"
#include "support/Journey.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace veldrane {
namespace {

using STATE = NodeProgressionSceneController::STATE;

/// A new player who is given the sample drake at level 2 with 5 points, and a buff that opens two beast preset slots.
class SkillJourney : public testing::Test {
protected:
    // The game is reached first, because the records are keyed by the ids of the user and the
    // city, known only after that. A failed ASSERT here keeps the test's body from running. The
    // buff ends at 4e9, far enough ahead to last through the tests, and the last wait makes sure
    // the beast has arrived.
    void SetUp() override {
        ASSERT_TRUE(journey.reachGame());
        user = User::current()->id();
        const std::string city = std::to_string(City::current()->id());
        journey.sandbox.setRecords(
            user,
            {{"beast_unit",
              {{city + ".1",
                {{"beast_id", 1}, {"id", 1}, {"level", 2}, {"is_in_city", true}, {"total_skill_points_beast", 5}}}}},
             {"citybuff", {{city + ".6", {{"buff_id", 6}, {"status", 1}, {"start_time", 0}, {"end_time", 4e9}}}}}});
        ASSERT_TRUE(journey.client.runUntil([] { return bool(SyncedBeastUnit::GetByBeastId(1)); }));
    }

    /// The level that the sandbox keeps for a record of that class.
    int saved(const char* classKey, const std::string& key) const {
        // The keys join ids with dots: "1.302" is skill 302 of beast 1, "1.101" is skill 101 of
        // hero 1, and "1.2.301" is skill 301 in preset 2 of beast 1. A player's skill has its id
        // alone, as "201".
        return journey.sandbox.savedPlayer(user)["records"][classKey][Key(key)]["level"].integer();
    }
    // Finds the live page by its id and gives null while there is none. The preset's number is
    // joined on without a separator: preset 2 ends in drakepreset2, and the learned tree has no
    // such ending.
    static Ref<BeastSkillSceneController> controller(std::optional<int> preset) {
        const std::string id =
            "beast_drakebeast_skill_category_drake" + (preset ? "preset" + std::to_string(*preset) : std::string());
        const auto live = NodeProgressionSceneController::Instances().find(id);
        return live == NodeProgressionSceneController::Instances().end() ? nullptr
                                                                         : live->second.as<BeastSkillSceneController>();
    }
    /// Opens the drake's page, learned or of a preset, and the purchase popup of one of its skills.
    bool openPopup(std::string_view skill, std::optional<int> preset = {}) {
        // False means that the page did not reach OPENED or that the popup did not come. The state
        // is asked for besides the controller, as a controller may be found before its page has
        // finished opening.
        SyncedBeastUnit::OpenSkillPage("beast_drake", preset);
        if (!journey.client.runUntil(
                [&] { return controller(preset) && controller(preset)->getState() == STATE::OPENED; }))
            return false;
        // The skill is chosen through the controller instead of a tap on its node, so it need not
        // be in view.
        controller(preset)->skillSelected(skill, nullptr);
        return journey.client.runUntil([this] { return journey.screen.isOpen("v_hero_skill_purchase_popup.rml"); });
    }

    Journey journey;
    // Stays 0 until SetUp has read it, and saved() needs the real id.
    std::int64_t user = 0;
};

// The drake starts with 5 points. Two levels of bite leave 3, one level is given back, and preset
// 2 is then planned with scales alone. Equipping the preset puts its plan in the place of the
// learned tree, so scales is learned and bite is gone.
TEST_F(SkillJourney, ABeastLearnsGivesBackFillsAPresetAndEquipsIt) {
    ASSERT_TRUE(openPopup("bskill_bite"));
    journey.screen.tap("learn_button");
    // A frame passes between the taps, so they count as two, yet they follow so closely that they
    // leave in one request.
    journey.client.frame();
    journey.screen.tap("learn_button");
    journey.client.frame();
    EXPECT_EQ(BoundBeastSkill::Get(1, 302)->level(), 2) << "shown at once";
    // The kingdom's record goes straight to level 2, while the check before it read the client's
    // model, which does not wait for the answer.
    ASSERT_TRUE(journey.client.runUntil([&] { return saved("boundbeastskill", "1.302") == 2; }))
        << "one request for both taps";
    ASSERT_TRUE(journey.client.settle());
    // 5 points less one for each of the two levels of bite.
    EXPECT_EQ(SyncedBeastUnit::GetByBeastId(1)->getAvailSkillPoints("Beast"), 3);

    journey.screen.tap("downgrade_button");
    ASSERT_TRUE(journey.client.runUntil([&] { return saved("boundbeastskill", "1.302") == 1; }));
    ASSERT_TRUE(journey.client.settle());
    EXPECT_EQ(BoundBeastSkill::Get(1, 302)->level(), 1);
    journey.screen.tap("close_button");

    // The same kind of popup, opened on preset 2: filling writes to the preset's record under
    // 1.2.301 and leaves the learned skills alone.
    ASSERT_TRUE(openPopup("bskill_scales", 2));
    journey.screen.tap("fill_button");
    ASSERT_TRUE(journey.client.runUntil([&] { return saved("preset_beast_skill", "1.2.301") == 2; }));
    ASSERT_TRUE(journey.client.settle());
    EXPECT_EQ(BeastSkillPreset::SafeGet(1, 2)->number("assigned_points_beast"_k), 2);
    journey.screen.tap("close_button");

    EXPECT_EQ(BeastSkillPreset::GetUnlockedSlotsCount(*SyncedBeastUnit::GetByBeastId(1)), 2) << "by the buff";
    bool equipped = false;
    // The callback sets equipped only when the change has gone through, so nothing may be read
    // from saved() before the confirmation and that wait.
    BeastSkillPresetController::EquipPresetFromSlot(nullptr, *SyncedBeastUnit::GetByBeastId(1), 2,
                                                    [&](const Value&) { equipped = true; });
    ASSERT_TRUE(journey.client.runUntil([this] { return journey.screen.isOpen("confirm_popup.rml"); }))
        << "the player confirms first";
    journey.screen.tap("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return equipped; }));
    // The learned record now carries the preset's level of scales.
    EXPECT_EQ(saved("boundbeastskill", "1.301"), 2);
    EXPECT_EQ(saved("boundbeastskill", "1.302"), 0) << "bite is not in the preset";
    ASSERT_TRUE(journey.client.settle());
    EXPECT_EQ(BoundBeastSkill::Get(1, 301)->level(), 2);
}

// Runs one full-scene tree from first sight to its reset and then a player's tree, each with its
// tome. The checks lean on each other: vigor goes from 0 to 2, back to 1, and to 0 by the reset,
// and the page has to be left before the pooled composites are counted as returned.
TEST_F(SkillJourney, HeroTapsLeaveAsOneLearnAndAPlayerTreeIsLearnedAndResetWithItsTome) {
    // With the full scene on, the tree's nodes are pooled sprite composites, and a finger on one opens its skill.
    journey.sandbox.setRecords(
        user, {{"hero", {{"1", {{"total_skill_points_hero", 6}, {"level", 5}}}}},
               {"GameFeatureCohort", {{"Global", {{"HeroSkillFullSceneFeature", serverTime() - 1}}}}}});
    // Hero and feature come by separate records, so both are awaited: a page opened before the
    // feature is active would not be the full scene.
    ASSERT_TRUE(journey.client.runUntil([] {
        return Hero::Get(1) && Hero::Get(1)->level() == 5 && GameFeatureProvince::isActive("HeroSkillFullSceneFeature");
    }));
    HeroSkillHeader::GetInstance({.hero = Hero::Get(1)})->show();
    ASSERT_TRUE(journey.client.runUntil([] {
        const Ref<HeroSkillSceneController> scene = HeroSkillHeader::page_controller();
        return scene && scene->getState() == STATE::OPENED;
    }));
    const Ref<HeroSkillSceneController> scene = HeroSkillHeader::page_controller();
    ASSERT_TRUE(scene->full_scene_enabled);
    // In the full scene the names are drawn by sprites, so the skill must not turn up as an
    // element of the document.
    EXPECT_FALSE(journey.screen.find("hskill_vigor")) << "no document labels in the full scene";
    const Ref<NodeGroup> group = scene->node_groups.at("hskill_vigor");
    // The topic keeps its place in the tree whether or not a composite is lent to it;
    // getInstance() is empty without one, so it is awaited before its texts are read.
    const auto vigor = group->topic().as<PooledNodeTopicComposite>();
    ASSERT_TRUE(vigor);
    ASSERT_TRUE(journey.client.runUntil([&] { return bool(vigor->getInstance()); })) << "a node in view is lent one";
    EXPECT_EQ(vigor->getInstance()->name_text->text, "Vigor");
    EXPECT_EQ(vigor->getInstance()->progress_bar->progress_text, "0/5");
    // The tree opens row by row: with no level in its first row, the second and third stay covered by the fog,
    // whose top is the second row's.
    const auto hidden = [&](const char* uid) {
        const Ref<NodeViewModel> model = scene->page_view_model->getNodeViewModel(uid, true);
        return model && model->group_state == GroupState::HIDDEN;
    };
    // Empty until the fog has a target with a known top edge. An empty optional equals no number,
    // so the wait below simply goes on until then.
    const auto fogTop = [&] {
        return scene->last_occluded_target && scene->last_occluded_target->world_top
                   ? std::optional(scene->last_occluded_target->world_top->y)
                   : std::nullopt;
    };
    const auto rowTop = [&](const char* uid) { return scene->node_groups.at(uid)->world_top->y; };
    EXPECT_FALSE(hidden("hskill_vigor"));
    EXPECT_FALSE(hidden("hskill_lookout"));
    // These five stand in the second and third rows; vigor and lookout, checked above, make up the
    // open first row here.
    for (const char* uid : {"hskill_blade", "hskill_guard", "hskill_rampart", "hskill_rally", "hskill_haul"})
        EXPECT_TRUE(hidden(uid)) << uid << " is shown before its row opens";
    // The fog is placed some time after the page has opened, so its edge is awaited and then
    // compared with the top of a node in the second row.
    EXPECT_TRUE(journey.client.runUntil([&] { return fogTop() == rowTop("hskill_blade"); }))
        << "the fog covers the second row";
    journey.screen.shoot("hero_skill_rows_covered");
    const scenegraph::Camera& camera = *scene->replayable_scene->getScene()->getCamera();
    // The node's middle is put together from two edges: the top edge gives x and z, the left edge
    // gives y.
    const Vector3f centre(group->world_top->x, group->world_left->y, group->world_top->z);
    // The node is no document element that could be tapped by its id, so its point goes from the
    // world to the window and on to the device, and a finger is set down there.
    input::Input::GetInstance().tap(ZRGraphics::windowToDevice(camera.worldToScreen(centre)));
    ASSERT_TRUE(journey.client.runUntil([this] { return journey.screen.isOpen("v_hero_skill_purchase_popup.rml"); }));
    journey.screen.tap("learn_button");
    journey.client.frame();
    journey.screen.tap("learn_button");
    journey.client.frame();
    // The model already shows both levels here, before the wait for the kingdom's record.
    EXPECT_EQ(BoundHeroSkill::GetLevel("hskill_vigor", 1), 2) << "shown at once";
    ASSERT_TRUE(journey.client.runUntil([&] { return saved("boundheroskill", "1.101") == 2; }));
    // Counted after the record has reached 2, so the request that carried both levels is certainly
    // among those listed.
    const std::vector<std::string> sent = journey.sandbox.requests();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "hero/learn_skill"), 1) << "one request for both taps";
    // The text is awaited because the composite follows the model a little later than the level
    // itself.
    EXPECT_TRUE(journey.client.runUntil([&] { return vigor->getInstance()->progress_bar->progress_text == "2/5"; }))
        << "the node's composite redraws from the learn";
    // A level in the first row opens the second; the third waits for a level in the second. The open page keeps its
    // fog until it is drawn again.
    EXPECT_FALSE(hidden("hskill_blade"));
    EXPECT_FALSE(hidden("hskill_guard"));
    EXPECT_TRUE(hidden("hskill_rally"));
    EXPECT_TRUE(hidden("hskill_haul"));
    // A level is given back; filling up is not offered, since no other skill asks for more than the level left.
    journey.screen.tap("downgrade_button");
    // Waits for both sides, since the kingdom's record and the client's model need not change in
    // the same frame.
    ASSERT_TRUE(journey.client.runUntil(
        [&] { return saved("boundheroskill", "1.101") == 1 && BoundHeroSkill::GetLevel("hskill_vigor", 1) == 1; }));
    // The hero has 6 points in all, and the one level of vigor that remains holds 1.
    EXPECT_TRUE(journey.client.runUntil([&] { return Hero::Get(1)->availableHeroSkillPoints() == 5; }));
    EXPECT_FALSE(journey.screen.hasClass("downgrade_button", "disabled")) << "the last level may go too";
    EXPECT_FALSE(journey.screen.isVisible("fill_button"));
    journey.screen.tap("close_button");
    journey.screen.shoot("hero_skill_full_scene");

    // The tree's own reset button gives the points back; without a tome the reset buys one with gold. Closed
    // first, the popup resets nothing.
    ASSERT_TRUE(journey.client.runUntil([this] { return journey.screen.isVisible("anchored_btn"); }));
    // Opens the reset popup to close it again: level 1 must still be saved afterwards, which shows
    // that opening alone costs nothing.
    journey.screen.tap("anchored_btn");
    ASSERT_TRUE(
        journey.client.runUntil([this] { return journey.screen.isOpen("v_hero_skill_reset_skill_popup.rml"); }));
    journey.screen.tap("close_button");
    ASSERT_TRUE(
        journey.client.runUntil([this] { return !journey.screen.isOpen("v_hero_skill_reset_skill_popup.rml"); }));
    // A reset sent by mistake would need time to arrive, so the client settles before the level is
    // read.
    ASSERT_TRUE(journey.client.settle());
    EXPECT_EQ(saved("boundheroskill", "1.101"), 1);
    journey.screen.tap("anchored_btn");
    ASSERT_TRUE(
        journey.client.runUntil([this] { return journey.screen.isOpen("v_hero_skill_reset_skill_popup.rml"); }));
    // The popup names the points to come back, here 1 for the level of vigor that was kept.
    EXPECT_NE(journey.screen.text("reset_description").find("Return the 1 point spent in this tree"), std::string::npos)
        << journey.screen.text("reset_description");
    journey.screen.shoot("hero_skill_reset_popup");
    // Read before the tap, so that the price of the tome shows as a drop whatever the player
    // owned.
    const double gold = User::current()->favor();
    journey.screen.tap("reset_button");
    ASSERT_TRUE(journey.client.runUntil([&] { return saved("boundheroskill", "1.101") == 0; }));
    EXPECT_TRUE(journey.client.runUntil([&] { return User::current()->favor() < gold; })) << "the tome is bought";
    EXPECT_TRUE(
        journey.client.runUntil([this] { return !journey.screen.isOpen("v_hero_skill_reset_skill_popup.rml"); }));
    EXPECT_EQ(Hero::Get(1)->getSpentSkillPoints(BoundHeroSkill::kTypeHero), 0);

    // Leaving the tree takes its page down, and its nodes hand their composites back.
    ASSERT_TRUE(journey.client.settle());
    // How many pages lie above the city is not fixed here, so back is pressed until the city is
    // the active scene, four times at most. The wait after the loop fails if that was not enough.
    for (int back = 0; back < 4 && SceneManager::GetInstance().getActiveSceneName() != "City"; ++back) {
        journey.screen.pressBack();
        journey.client.advance(0.5);
    }
    ASSERT_TRUE(journey.client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }))
        << strings::join(journey.screen.documents(), ", ");
    // Once the page is down its topic must hold no composite: one that stayed lent would be lost
    // to the pool.
    EXPECT_TRUE(journey.client.runUntil([&] { return !vigor->getInstance(); })) << "the node kept its composite";

    // Skill 201 is the one that the model names pskill_harvest, so the record and the level below
    // speak of the same skill.
    ASSERT_TRUE(LearnPlayerSkillCache::GetInstance().upgrade("201"));
    ASSERT_TRUE(journey.client.runUntil([&] { return saved("boundplayerskill", "201") == 1; }));
    ASSERT_TRUE(journey.client.settle());
    const FavorItem* tome = FavorItem::GetByUID("pi_reset_skills_economy");
    // Exactly one tome is needed: the refused reset must leave it at 1 and the accepted one must
    // bring it to 0.
    ASSERT_TRUE(tome && tome->getCount() == 1);
    // A reset that the kingdom refuses gives the learned level back and keeps the tome.
    journey.sandbox.fail({.match = "inventory/use_reset_player_skills_item", .count = 1});
    LearnPlayerSkillCache::GetInstance().resetSkillTree(1, tome->id(), false);
    ASSERT_TRUE(journey.client.runUntil([this] { return journey.screen.isOpen("error_popup.rml"); })) << "the refusal";
    // The client takes the level away before the answer and has to give it back on the refusal, so
    // level 1 is awaited, not read at once.
    ASSERT_TRUE(journey.client.runUntil([] { return BoundPlayerSkill::GetLevel("pskill_harvest") == 1; }));
    // More than one error may come up, so the first button of each is tapped, three times at most.
    // The document is looked up anew in each round, because the former one may be gone.
    for (int shown = 0; shown < 3 && journey.screen.isOpen("error_popup.rml"); ++shown) {
        const Ref<rml::Element> buttons = journey.screen.document("error_popup.rml")->GetElementById("buttons");
        ASSERT_TRUE(buttons && buttons->GetNumChildren() > 0);
        journey.screen.tap(buttons->GetChild(0));
        journey.client.frames(2);
    }
    ASSERT_TRUE(journey.client.settle());
    EXPECT_EQ(saved("boundplayerskill", "201"), 1);
    EXPECT_EQ(tome->getCount(), 1);
    // The same call as before. The sandbox was told to fail a single request, so this one goes
    // through.
    LearnPlayerSkillCache::GetInstance().resetSkillTree(1, tome->id(), false);
    ASSERT_TRUE(journey.client.runUntil([&] { return saved("boundplayerskill", "201") == 0; }));
    ASSERT_TRUE(journey.client.settle());
    EXPECT_EQ(BoundPlayerSkill::GetLevel("pskill_harvest"), 0);
    EXPECT_EQ(tome->getCount(), 0);
}

// Takes the hero from level 1 to at least 3 by way of a skill's own requirement row. The order of
// the steps gives the rows their state: rally is opened with nothing learned, vigor before and
// after its first level, and blade once vigor's level has opened it.
TEST_F(SkillJourney, ASkillListsWhatItsNextLevelNeedsAndTheHeroLevelLeadsToExperience) {
    journey.sandbox.setRecords(user, {{"hero", {{"1", {{"total_skill_points_hero", 6}}}}}});
    ASSERT_TRUE(journey.client.runUntil(
        [] { return Hero::Get(1) && Hero::Get(1)->availableSkillPointsByType(BoundHeroSkill::kTypeHero) == 6; }));
    // The start at level 1 matters: vigor's second level must find the hero short of level 3.
    ASSERT_EQ(Hero::Get(1)->level(), 1);
    HeroSkillHeader::GetInstance({.hero = Hero::Get(1)})->show();
    ASSERT_TRUE(journey.client.runUntil([] {
        const Ref<HeroSkillSceneController> scene = HeroSkillHeader::page_controller();
        return scene && scene->getState() == STATE::OPENED;
    }));
    // Opens the skill's popup on the page that is already shown and reports whether it came.
    const auto open = [this](const char* uid) {
        HeroSkillSceneController::OpenHeroSkill(uid, Hero::Get(1));
        return journey.client.runUntil([this] { return journey.screen.isOpen("v_hero_skill_purchase_popup.rml"); });
    };

    // Rally waits for two other skills, each listed with the level it asks for.
    ASSERT_TRUE(open("hskill_rally"));
    ASSERT_TRUE(journey.client.runUntil([this] { return journey.screen.isVisible("skill_requirements"); }));
    EXPECT_TRUE(journey.screen.hasClass("req_hskill_blade", "unmet"));
    EXPECT_TRUE(journey.screen.hasClass("req_hskill_guard", "unmet"));
    // One expected row: the element's id, the key of the skill's name, and the level that rally
    // asks of it.
    struct Asked {
        const char* row;
        const char* name;
        int level;
    };
    for (const Asked& asked :
         {Asked{"req_hskill_blade", "hskill_blade_name", 2}, {"req_hskill_guard", "hskill_guard_name", 1}}) {
        // The name and the level are searched for one by one in the row's text, so the test does
        // not depend on what else the row says.
        const std::string row = journey.screen.text(asked.row);
        EXPECT_NE(row.find(localize(asked.name)), std::string::npos) << row;
        EXPECT_NE(row.find(localize("requirements_skill_level", {{"level", asked.level}})), std::string::npos) << row;
    }
    EXPECT_TRUE(journey.screen.hasClass("req_herolevel", "met")) << "its first level asks for hero level 1";
    journey.screen.shoot("hero_skill_requirements");
    journey.screen.tap("close_button");
    ASSERT_TRUE(journey.client.runUntil([this] { return !journey.screen.isOpen("v_hero_skill_purchase_popup.rml"); }));

    // Vigor's first level is within reach; its second asks for hero level 3, and that row leads to experience.
    ASSERT_TRUE(open("hskill_vigor"));
    ASSERT_TRUE(journey.client.runUntil([this] { return journey.screen.hasClass("req_herolevel", "met"); }));
    journey.screen.tap("learn_button");
    ASSERT_TRUE(journey.client.runUntil([&] { return saved("boundheroskill", "1.101") == 1; }));
    // The popup stays open after the learn and now lists what the second level needs, so the same
    // row turns from met to unmet.
    ASSERT_TRUE(journey.client.runUntil([this] { return journey.screen.hasClass("req_herolevel", "unmet"); }));
    EXPECT_NE(journey.screen.text("req_herolevel").find(localize("craft_hero_level_required", {{"level", 3}})),
              std::string::npos);
    journey.screen.tap("req_herolevel");
    ASSERT_TRUE(journey.client.runUntil([this] { return journey.screen.isOpen("favor_tableview_popup.rml"); }));
    EXPECT_FALSE(journey.screen.isOpen("v_hero_skill_purchase_popup.rml")) << "the skill makes way for the store";
    journey.screen.tap("use_btn_pi_hero_xp_5000");
    ASSERT_TRUE(journey.client.runUntil([] { return Hero::Get(1)->level() >= 3; }));
    // The popup of the new level has to come and be closed before the skill can be opened again
    // without it in the way.
    ASSERT_TRUE(journey.client.runUntil([this] { return journey.screen.isOpen("hero_levelup_popup.rml"); }));
    journey.screen.tap("ok");
    ASSERT_TRUE(journey.client.settle());

    ASSERT_TRUE(open("hskill_vigor"));
    ASSERT_TRUE(journey.client.runUntil([this] { return journey.screen.hasClass("req_herolevel", "met"); }));
    EXPECT_FALSE(journey.screen.hasClass("learn_button", "disabled")) << "the hero has grown into the next level";
    journey.screen.tap("close_button");
    ASSERT_TRUE(journey.client.runUntil([this] { return !journey.screen.isOpen("v_hero_skill_purchase_popup.rml"); }));

    // Blade Mastery, which Rally asks for at its second level, is filled up to that level at one tap.
    ASSERT_TRUE(open("hskill_blade"));
    ASSERT_TRUE(journey.client.runUntil([this] { return journey.screen.isVisible("fill_button"); }));
    // Blade has no level yet and rally wants two, so the button offers both at once.
    EXPECT_EQ(journey.screen.text("fill_text"), "Learn 2");
    journey.screen.shoot("hero_skill_fill");
    // Read just before the tap, because the check is on the difference: blade's two levels cost
    // three points together.
    const double points = Hero::Get(1)->availableHeroSkillPoints();
    journey.screen.tap("fill_button");
    ASSERT_TRUE(journey.client.runUntil([&] { return saved("boundheroskill", "1.102") == 2; }));
    EXPECT_TRUE(journey.client.runUntil([points] { return Hero::Get(1)->availableHeroSkillPoints() == points - 3; }))
        << "three points for the two levels";
    // With level 2 reached, rally's demand is met and the button has no levels left to offer.
    EXPECT_TRUE(journey.client.runUntil([this] { return !journey.screen.isVisible("fill_button"); }))
        << "nothing more is asked of it";
}

/// Deep Packs asks for fifty archers beside its skills: the row of the archers leads to the barracks, where the
/// player trains the ten that are missing, and the skill is then learned.
TEST_F(SkillJourney, ASkillThatAsksForTroopsLeadsToTheBarracksWhereTheyAreTrained) {
    // The id of the archers among the troops, as countForUnit takes it.
    constexpr int kArcher = 2;
    // Vigor at 1, guard at 2 and a finished barracks on slot 11 are given, so that of all that
    // Deep Packs asks for just the archers are lacking.
    const std::string city = std::to_string(City::current()->id());
    journey.sandbox.setRecords(
        user, {{"hero", {{"1", {{"total_skill_points_hero", 6}}}}},
               {"boundheroskill", {{"1.101", {{"level", 1}}}, {"1.103", {{"level", 2}}}}},
               {"building", {{city + ".11", {{"building_id", 9}, {"level", 1}, {"unlock_time", 0}}}}}});
    // Counted anew at each call, so the same lambda serves before the training, after it and after
    // the learn.
    const auto archers = [] { return City::current()->countForUnit(kArcher); };
    // All four facts are awaited together. The 40 archers matter most: the test trains exactly
    // ten, and the skill asks for 50.
    ASSERT_TRUE(journey.client.runUntil([&] {
        return BoundHeroSkill::GetLevel("hskill_guard", 1) == 2 && BoundHeroSkill::GetLevel("hskill_vigor", 1) == 1 &&
               City::current()->finishedCountForBuilding("building_c_urban_barracks") == 1 && archers() == 40;
    }));
    HeroSkillHeader::GetInstance({.hero = Hero::Get(1)})->show();
    ASSERT_TRUE(journey.client.runUntil([] {
        const Ref<HeroSkillSceneController> scene = HeroSkillHeader::page_controller();
        return scene && scene->getState() == STATE::OPENED;
    }));
    // The header's page must already be open when this is called; the popup is then awaited.
    const auto open = [this] {
        HeroSkillSceneController::OpenHeroSkill("hskill_haul", Hero::Get(1));
        return journey.client.runUntil([this] { return journey.screen.isOpen("v_hero_skill_purchase_popup.rml"); });
    };
    ASSERT_TRUE(open());
    ASSERT_TRUE(journey.client.runUntil([this] { return journey.screen.isVisible("req_unit_archer"); }));
    EXPECT_TRUE(journey.screen.hasClass("req_unit_archer", "unmet"));
    EXPECT_TRUE(journey.screen.hasClass("req_hskill_guard", "met"));
    EXPECT_NE(journey.screen.text("req_unit_archer").find(localize("unit_archer_name")), std::string::npos)
        << journey.screen.text("req_unit_archer");
    // One unmet row is enough to bar the learn, although guard's row is met.
    EXPECT_TRUE(journey.screen.hasClass("learn_button", "disabled"));
    journey.screen.shoot("hero_skill_requires_troops");

    // The row leads to the barracks, where ten more archers are trained.
    journey.screen.tap("req_unit_archer");
    ASSERT_TRUE(journey.client.runUntil([this] { return journey.screen.isOpen("build_barracks_upgrade.rml"); }));
    // Popups that still lie over the barracks are closed, so that the tap on the archers reaches
    // its page.
    Popup::CloseAll();
    ASSERT_TRUE(journey.client.runUntil([this] { return journey.screen.isVisible("unit_archer"); }));
    journey.screen.tap("unit_archer");
    ASSERT_TRUE(journey.client.runUntil([this] { return journey.screen.isVisible("train_btn"); }));
    // The number is written into the field directly, and a change event is then dispatched by
    // hand, so that the page hears of it before the training is ordered.
    journey.screen.find("train_count")->SetValue("10");
    journey.screen.find("train_count")->DispatchEvent("change");
    journey.client.frame();
    journey.screen.tap("train_btn");
    // The first order in progress, or null while there is none; the test places a single order.
    const auto training = [] {
        const std::vector<Ref<SyncedTraining>> orders = City::current()->getTrainInProgress();
        return orders.empty() ? nullptr : orders.front();
    };
    ASSERT_TRUE(journey.client.runUntil([&] { return bool(training()); }));
    // Moves the clock beyond the order's own end, so the test does not have to know how long ten
    // archers take.
    journey.sandbox.advanceClockPast(*training()->ends());
    // 40 archers and the 10 trained make the 50 that the skill asks for.
    ASSERT_TRUE(journey.client.runUntil([&] { return archers() == 50; }));
    ASSERT_TRUE(journey.client.settle());
    // The barracks page is left first, and the hero's page is then built anew with the new count.
    closeAllNavDocuments();

    HeroSkillHeader::GetInstance({.hero = Hero::Get(1)})->show();
    ASSERT_TRUE(journey.client.runUntil([] {
        const Ref<HeroSkillSceneController> scene = HeroSkillHeader::page_controller();
        return scene && scene->getState() == STATE::OPENED;
    }));
    ASSERT_TRUE(open());
    ASSERT_TRUE(journey.client.runUntil([this] { return journey.screen.hasClass("req_unit_archer", "met"); }));
    // The row and the button are awaited one after the other: a met row alone does not say that
    // the learn is open again.
    ASSERT_TRUE(journey.client.runUntil([this] { return !journey.screen.hasClass("learn_button", "disabled"); }));
    // A learn that the kingdom refuses takes the level it showed back.
    journey.sandbox.fail({.match = "hero/learn_skill", .count = 1});
    journey.screen.tap("learn_button");
    ASSERT_TRUE(journey.client.runUntil([this] { return journey.screen.isOpen("error_popup.rml"); })) << "the refusal";
    // The level shown ahead of the answer must fall back to 0.
    ASSERT_TRUE(journey.client.runUntil([] { return BoundHeroSkill::GetLevel("hskill_haul", 1) == 0; }));
    // Closes the refusal, and up to two more errors after it, by the first button of each.
    for (int shown = 0; shown < 3 && journey.screen.isOpen("error_popup.rml"); ++shown) {
        const Ref<rml::Element> buttons = journey.screen.document("error_popup.rml")->GetElementById("buttons");
        ASSERT_TRUE(buttons && buttons->GetNumChildren() > 0);
        journey.screen.tap(buttons->GetChild(0));
        journey.client.frames(2);
    }
    ASSERT_TRUE(journey.client.settle());
    EXPECT_EQ(saved("boundheroskill", "1.105"), 0);
    // The skill's popup may or may not outlive the refusal, so it is opened again only when it is
    // gone.
    if (!journey.screen.isOpen("v_hero_skill_purchase_popup.rml"))
        ASSERT_TRUE(open());
    ASSERT_TRUE(journey.client.runUntil([this] { return !journey.screen.hasClass("learn_button", "disabled"); }));
    journey.screen.tap("learn_button");
    ASSERT_TRUE(journey.client.runUntil([&] { return saved("boundheroskill", "1.105") == 1; }));
    // The count is the same after the learn as before it, so the troops work as a condition and
    // not as a price.
    EXPECT_EQ(archers(), 50) << "the archers are asked for, not spent";

    // The next level asks for quartermasters, whom the conversion barracks retrains: once the kingdom opens that
    // hall, the row leads to its page.
    constexpr int kConvertHallPlot = 88;
    journey.sandbox.setRecords(user, {{"GameFeatureCohort", {{"Global", {{"BarracksConvertHallFeature", 1}}}}}});
    // The hall must stand at level 1 on its plot before the row is tapped, since the row is to
    // lead to that building's page.
    ASSERT_TRUE(journey.client.runUntil([] {
        const Ref<SyncedBuilding> hall = City::current()->getBuildingAtSlot(kConvertHallPlot);
        return hall && hall->getLevel() == 1;
    }));
    if (!journey.screen.isOpen("v_hero_skill_purchase_popup.rml"))
        ASSERT_TRUE(open());
    // The popup now speaks of the second level, whose demand is another troop than the archers of
    // the first.
    ASSERT_TRUE(journey.client.runUntil([this] { return journey.screen.isVisible("req_unit_quartermaster"); }));
    EXPECT_TRUE(journey.screen.hasClass("req_unit_quartermaster", "unmet"));
    EXPECT_NE(journey.screen.text("req_unit_quartermaster").find("Quartermaster"), std::string::npos)
        << journey.screen.text("req_unit_quartermaster");
    journey.screen.tap("req_unit_quartermaster");
    ASSERT_TRUE(journey.client.runUntil([this] {
        return journey.screen.isOpen("v_build_barracks_convert_hall_upgrade.rml");
    })) << testing::PrintToString(journey.screen.documents());
}

// Passes two gates on one hero. At level 9 with two medals the unlock goes through to 10; at level
// 15 the same two medals are one too few, and a third opens level 16. An open gate needs both a
// full measure of experience, here needed_to_level 0, and the medals.
TEST_F(SkillJourney, AHeroWaitingAtAGatedLevelIsUnlockedFromTheSkillHeader) {
    // Level 10 takes two medals; the hero has gathered all the experience of level 9.
    journey.sandbox.setRecords(user, {{"hero", {{"1", {{"level", 9}, {"experience", 22500}, {"needed_to_level", 0}}}}},
                                      {"EmpireInventory", {{"603", {{"item_id", 603}, {"item_count", 2}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return Hero::Get(1) && Hero::Get(1)->level() == 9; }));
    // Whether a popup greets the new level is left open: the result of the wait is a condition and
    // not a check, and ok is tapped only if the popup came.
    if (journey.client.runUntil([this] { return journey.screen.isOpen("hero_levelup_popup.rml"); }))
        journey.screen.tap("ok");
    HeroSkillHeader::GetInstance({.hero = Hero::Get(1)})->show();
    ASSERT_TRUE(journey.client.runUntil([this] { return journey.screen.isVisible("unlock_level_btn"); }));
    // While the hero waits at the gate, the button of experience gives way to the one that
    // unlocks.
    EXPECT_FALSE(journey.screen.isVisible("xp_button")) << "no experience is taken at the gate";
    EXPECT_EQ(journey.screen.text("xp_val"), localize("unlock_hero_level"));
    ASSERT_TRUE(journey.client.runUntil([] {
        const Ref<HeroSkillSceneController> scene = HeroSkillHeader::page_controller();
        return scene && scene->getState() == STATE::OPENED;
    }));
    journey.screen.shoot("hero_skill_header_gate");
    journey.screen.tap("unlock_level_btn");
    ASSERT_TRUE(journey.client.runUntil([this] { return journey.screen.isOpen("v_single_item_popup.rml"); }));
    journey.screen.tap("gold_btn");
    // The unlock raises the level by one, from 9 to 10, and the two medals are used up by it.
    ASSERT_TRUE(journey.client.runUntil([] { return Hero::Get(1)->level() == 10; }));
    EXPECT_EQ(FavorItem::GetByUID("pi_hero_medal")->getCount(), 0);
    if (journey.client.runUntil([this] { return journey.screen.isOpen("hero_levelup_popup.rml"); }))
        journey.screen.tap("ok");
    EXPECT_TRUE(journey.client.runUntil([this] { return journey.screen.isVisible("xp_button"); }));
    EXPECT_FALSE(journey.screen.isVisible("unlock_level_btn"));
    EXPECT_EQ(journey.screen.text("hero_level_text"), localize("hero_cell_level", {{"level", 10}}));

    // The gate of the fourth star, at level 16, speaks of it in its own words. One medal short of three, its popup
    // only tells what it takes and offers nothing to press; with the three it says so, and its button unlocks.
    journey.sandbox.setRecords(user, {{"hero", {{"1", {{"level", 15}, {"experience", 60000}, {"needed_to_level", 0}}}}},
                                      {"EmpireInventory", {{"603", {{"item_id", 603}, {"item_count", 2}}}}}});
    // The record puts the hero at the next gate in one step, with two medals in the inventory
    // again.
    ASSERT_TRUE(journey.client.runUntil([] { return Hero::Get(1)->level() == 15; }));
    if (journey.client.runUntil([this] { return journey.screen.isOpen("hero_levelup_popup.rml"); }))
        journey.screen.tap("ok");
    ASSERT_TRUE(journey.client.runUntil([this] { return journey.screen.isVisible("unlock_level_btn"); }));
    // The words for the short and the ready popup take the same count and name, so what tells them
    // apart is the key of the text.
    const Value medals = {{"count", "3"}, {"name", localize(FavorItem::GetByUID("pi_hero_medal")->getName())}};
    journey.screen.tap("unlock_level_btn");
    ASSERT_TRUE(journey.client.runUntil([this] { return journey.screen.isOpen("v_single_item_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("description"), localize("unlock_heroic_level_16_popup_desc", medals));
    // Neither button may be seen: with two medals of three the player can do nothing but close the
    // popup.
    EXPECT_FALSE(journey.screen.isVisible("gold_btn"));
    EXPECT_FALSE(journey.screen.isVisible("accept"));
    journey.screen.shoot("hero_unlock_teaser_short");
    journey.screen.tap("close_btn");
    ASSERT_TRUE(journey.client.runUntil([this] { return !journey.screen.isOpen("v_single_item_popup.rml"); }));
    // Reading the popup and closing it must leave the hero where it was.
    EXPECT_EQ(Hero::Get(1)->level(), 15);
    journey.sandbox.setRecords(user, {{"EmpireInventory", {{"603", {{"item_id", 603}, {"item_count", 3}}}}}});
    // The third medal has to reach the client before the popup is opened again, since its words
    // depend on the count.
    ASSERT_TRUE(journey.client.runUntil([] { return FavorItem::GetByUID("pi_hero_medal")->getCount() == 3; }));
    journey.screen.tap("unlock_level_btn");
    ASSERT_TRUE(journey.client.runUntil([this] { return journey.screen.isOpen("v_single_item_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("description"), localize("unlock_heroic_level_16_popup_desc_ready", medals));
    journey.screen.shoot("hero_unlock_teaser_ready");
    journey.screen.tap("gold_btn");
    ASSERT_TRUE(journey.client.runUntil([] { return Hero::Get(1)->level() == 16; }));
    // All three medals went into the step from 15 to 16.
    EXPECT_EQ(FavorItem::GetByUID("pi_hero_medal")->getCount(), 0);
}

// Covers both directions: skills learned by way of what they ask for, then trees given back. The
// drake's tome is tried three times, with several defenders, with one learned tree and with
// nothing learned, so the count of item 608 is followed through the test. The preset's reset comes
// last and needs no tome.
TEST_F(SkillJourney, RequirementsAreLearnedForThePlayerAndTreesAreReset) {
    journey.sandbox.setRecords(user, {{"hero", {{"1", {{"total_skill_points_hero", 6}, {"level", 5}}}}},
                                      {"beast_unit", {{std::to_string(City::current()->id()) + ".1", {{"active", 1}}}}},
                                      {"EmpireInventory", {{"608", {{"item_id", 608}, {"item_count", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return Hero::Get(1) && Hero::Get(1)->level() == 5; }));

    // Rally asks for two levels of blade and one of guard, and blade for one of vigor: one tap learns all four.
    HeroSkillHeader::GetInstance({.hero = Hero::Get(1)})->show();
    ASSERT_TRUE(journey.client.runUntil([] {
        const Ref<HeroSkillSceneController> scene = HeroSkillHeader::page_controller();
        return scene && scene->getState() == STATE::OPENED;
    }));
    HeroSkillSceneController::OpenHeroSkill("hskill_rally", Hero::Get(1));
    ASSERT_TRUE(journey.client.runUntil([this] { return journey.screen.isOpen("v_hero_skill_purchase_popup.rml"); }));
    // The button stands there because rally still lacks levels elsewhere; it is gone again once
    // they are learned.
    ASSERT_TRUE(journey.screen.isVisible("unlock_button"));
    journey.screen.tap("unlock_button");
    // Blade at 2 is awaited first. The others are then read directly, as the same tap is to have
    // brought them.
    ASSERT_TRUE(journey.client.runUntil([&] { return saved("boundheroskill", "1.102") == 2; }));
    EXPECT_EQ(saved("boundheroskill", "1.101"), 1);
    EXPECT_EQ(saved("boundheroskill", "1.103"), 1);
    EXPECT_EQ(saved("boundheroskill", "1.104"), 0) << "rally itself is left to the player";
    ASSERT_TRUE(journey.client.settle());
    // Of 6 points, vigor's level took 1, blade's two levels 3 and guard's level 1, which leaves 1.
    EXPECT_EQ(Hero::Get(1)->availableSkillPointsByType(BoundHeroSkill::kTypeHero), 1);
    EXPECT_FALSE(journey.screen.isVisible("unlock_button")) << "nothing is missing any more";
    EXPECT_TRUE(journey.screen.hasClass("learn_button", "disabled")) << "its first level costs 2 of the 1 point left";
    journey.screen.tap("close_button");

    ASSERT_TRUE(openPopup("bskill_roar"));
    // Roar asks for a level of bite, skill 302: the tap learns that one and leaves roar, skill
    // 304, at 0.
    journey.screen.tap("unlock_button");
    ASSERT_TRUE(journey.client.runUntil([&] { return saved("boundbeastskill", "1.302") == 1; }));
    EXPECT_EQ(saved("boundbeastskill", "1.304"), 0);
    ASSERT_TRUE(journey.client.settle());
    // The beast was set as in the city at the start, and the changes made since must not lose
    // that.
    EXPECT_TRUE(SyncedBeastUnit::GetByBeastId(1)->isInCity()) << "each change of the beast still says where it is";
    journey.screen.tap("close_button");

    // While several beasts may stand in the city's defence, the tome resets nothing here: it points the player at the
    // den, where each defender's skills are reset on its own. Only this player is given the bonus, for this part.
    const auto multiDefense = [&](double on) {
        // Switches the feature and the bonus together. For on, the feature gets a time one second
        // ago, and for off it gets false; the result tells whether the client came to agree on
        // both.
        journey.sandbox.setRecords(
            user, {{"GameFeatureCohort",
                    {{"Global", {{"MultiBeastMarchFeature", on > 0 ? Value(serverTime() - 1) : Value(false)}}}}},
                   {"empirebonus", {{std::to_string(user), {{"unlock_multi_beast_defense", on}}}}}});
        return journey.client.runUntil([on] {
            return GameFeatureProvince::isActive("MultiBeastMarchFeature") == (on > 0) &&
                   City::current()->getHeroBonus("unlock_multi_beast_defense") == on;
        });
    };
    ASSERT_TRUE(multiDefense(1));
    // Asks to use the tome as the inventory would; the bonus turns the request into an error with
    // a way to the den.
    ItemUse::requestUse(FavorItem::GetByUID("pi_reset_beast_skills")->id(), false, {});
    ASSERT_TRUE(journey.client.runUntil([this] { return journey.screen.isOpen("error_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("description"),
              localize("cannot_reset_multi_beast_skill", {{"beast", localize("beast_main")}}));
    EXPECT_EQ(journey.screen.text("ok"), localize("go_to_location"));
    const std::vector<std::string> before = journey.screen.documents();
    journey.screen.tap("ok");
    ASSERT_TRUE(journey.client.runUntil(
        [&] { return !journey.screen.isOpen("error_popup.rml") && journey.screen.documents() != before; }));
    journey.screen.shoot("skill_multi_defense_den");
    EXPECT_TRUE(journey.screen.isOpen("v_beast_main.rml")) << testing::PrintToString(journey.screen.documents());
    // Pointing the player elsewhere must cost nothing: the tome and the learned level are both
    // still there for the reset further down.
    EXPECT_EQ(FavorItem::GetByUID("pi_reset_beast_skills")->getCount(), 1) << "the tome is kept";
    EXPECT_EQ(saved("boundbeastskill", "1.302"), 1) << "and the learned tree too";
    // Goes back until the den is closed, four times at most, and the check after the loop fails if
    // it is still open.
    for (int tries = 0; tries < 4 && journey.screen.isOpen("v_beast_main.rml"); ++tries) {
        journey.screen.pressBack();
        journey.client.advance(0.5);
    }
    ASSERT_FALSE(journey.screen.isOpen("v_beast_main.rml")) << testing::PrintToString(journey.screen.documents());
    // Switched off again, because the same tome would otherwise lead to the den once more and not
    // to the confirmation.
    ASSERT_TRUE(multiDefense(0));

    // The drake's learned tree goes back with its tome, used from the inventory, once the player confirms.
    ItemUse::requestUse(FavorItem::GetByUID("pi_reset_beast_skills")->id(), false, {});
    // The level goes back only after ok; the request by itself just opens this question.
    ASSERT_TRUE(journey.client.runUntil([this] { return journey.screen.isOpen("confirm_popup.rml"); }));
    journey.screen.tap("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return saved("boundbeastskill", "1.302") == 0; }));
    ASSERT_TRUE(journey.client.settle());
    // Bite's level is given back, so the drake has all 5 of its points again.
    EXPECT_EQ(SyncedBeastUnit::GetByBeastId(1)->getAvailSkillPoints("Beast"), 5);
    EXPECT_EQ(FavorItem::GetByUID("pi_reset_beast_skills")->getCount(), 0);

    // A second tome finds nothing learned to give back: the player is told so, and keeps the tome.
    journey.sandbox.setRecords(user, {{"EmpireInventory", {{"608", {{"item_id", 608}, {"item_count", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return FavorItem::GetByUID("pi_reset_beast_skills")->getCount() == 1; }));
    ItemUse::requestUse(FavorItem::GetByUID("pi_reset_beast_skills")->id(), false, {});
    ASSERT_TRUE(journey.client.runUntil([this] { return journey.screen.isOpen("error_popup.rml"); }));
    // The refusal comes in place of the confirmation, so the player is not asked about a reset
    // that would do nothing.
    EXPECT_EQ(journey.screen.text("description"), localize("hero_skill_reset_cannot_reset_description"));
    journey.screen.tap("ok");
    ASSERT_TRUE(journey.client.runUntil([this] { return !journey.screen.isOpen("error_popup.rml"); }));
    ASSERT_TRUE(journey.client.settle());
    // Checked after the client has settled, so a confirmation that came late would be noticed too.
    EXPECT_FALSE(journey.screen.isOpen("confirm_popup.rml"));
    EXPECT_EQ(FavorItem::GetByUID("pi_reset_beast_skills")->getCount(), 1);

    // A preset's planned points go back from its page's beast cell.
    ASSERT_TRUE(openPopup("bskill_scales", 2));
    // Plans two levels of scales in preset 2 again, so that the reset below has something to take
    // away.
    journey.screen.tap("fill_button");
    ASSERT_TRUE(journey.client.runUntil([&] { return saved("preset_beast_skill", "1.2.301") == 2; }));
    ASSERT_TRUE(journey.client.settle());
    journey.screen.tap("close_button");
    ASSERT_TRUE(journey.client.runUntil([this] { return journey.screen.isVisible("beast_reset_button"); }));
    // This button belongs to the preset's page, so it clears the plan under 1.2.301; the learned
    // tree was already empty.
    journey.screen.tap("beast_reset_button");
    ASSERT_TRUE(journey.client.runUntil([this] { return journey.screen.isOpen("confirm_popup.rml"); }));
    journey.screen.tap("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return saved("preset_beast_skill", "1.2.301") == 0; }));
    ASSERT_TRUE(journey.client.settle());
    EXPECT_EQ(BeastSkillPreset::SafeGet(1, 2)->number("assigned_points_beast"_k), 0);
}

/// Crown shards join the premium bar beside the gold once the hero has grown to level 2 and spent a point there;
/// before that a player who holds none is shown the gold alone.
TEST_F(SkillJourney, CrownShardsJoinThePremiumBarOnceTheGrownHeroHasSpentAPoint) {
    // The hero is given points but no level, so it starts at level 1 with 6 points to spend, and
    // the feature that the bar needs is switched on with it.
    journey.sandbox.setRecords(user, {{"GameFeatureCohort", {{"Global", {{"MultiCurrHUDFeature", serverTime() - 1}}}}},
                                      {"hero", {{"1", {{"total_skill_points_hero", 6}}}}}});
    const LegacyCurrency* shards = LegacyCurrency::GetByUID("cur_crown_shard");
    ASSERT_TRUE(shards);
    ASSERT_TRUE(journey.client.runUntil([] {
        return GameFeatureProvince::isActive("MultiCurrHUDFeature") && Hero::Get(1) &&
               Hero::Get(1)->availableSkillPointsByType(BoundHeroSkill::kTypeHero) == 6;
    }));
    // The player must hold no shards, so that what shows them later is the hero's growth and
    // spending.
    ASSERT_EQ(shards->getCount(), 0);
    // True when the bar is there and holds the shards' entry; both are looked up at each call, so
    // a redrawn bar is followed.
    const auto shown = [this] {
        const Ref<rml::Element> bar = journey.screen.find("favor_bar");
        return bar && bar->GetElementById("nav_cur_crown_shard");
    };
    // The client settles first, so that the two checks for absence do not pass merely because the
    // bar was not drawn yet.
    ASSERT_TRUE(journey.client.settle());
    EXPECT_FALSE(shards->isVisible()) << "a hero at level 1";
    EXPECT_FALSE(shown());

    journey.sandbox.setRecords(user, {{"hero", {{"1", {{"level", 2}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return Hero::Get(1)->level() == 2; }));
    // The level alone is not enough; this check sits between the two conditions to tell them
    // apart.
    EXPECT_FALSE(shards->isVisible()) << "a hero that has spent nothing";

    HeroSkillHeader::GetInstance({.hero = Hero::Get(1)})->show();
    ASSERT_TRUE(journey.client.runUntil([] {
        const Ref<HeroSkillSceneController> scene = HeroSkillHeader::page_controller();
        return scene && scene->getState() == STATE::OPENED;
    }));
    HeroSkillSceneController::OpenHeroSkill("hskill_vigor", Hero::Get(1));
    ASSERT_TRUE(journey.client.runUntil([this] { return journey.screen.isOpen("v_hero_skill_purchase_popup.rml"); }));
    journey.screen.tap("learn_button");
    ASSERT_TRUE(journey.client.runUntil([&] { return saved("boundheroskill", "1.101") == 1; }));
    // With hero level 2 and one point in vigor both conditions hold, and the currency becomes
    // visible in the model before the bar is looked at.
    EXPECT_TRUE(journey.client.runUntil([&] { return shards->isVisible(); })) << "the point spent on Vigor";
    journey.screen.tap("close_button");
    // The page is closed through its controller, and the bar is then awaited, since it may be
    // drawn again some time after.
    HeroSkillHeader::page_controller()->forceClose();
    EXPECT_TRUE(journey.client.runUntil(shown)) << testing::PrintToString(journey.screen.documents());
}

} // namespace
} // namespace veldrane
