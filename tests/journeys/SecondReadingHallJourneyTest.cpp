#include "framework/data/User.h"
#include "game/city/City.h"
#include "game/military/heroes/beasts/SyncedBeastUnit.h"
#include "game/progression/nodepage/NodeProgressionSceneController.h"
#include "game/skills/BoundSkills.h"
#include "game/skills/beast/BeastSkillScene.h"
#include "support/Journey.h"

#include <gtest/gtest.h>

#include <string>

namespace veldrane {
namespace {

using STATE = NodeProgressionSceneController::STATE;

/// The sample drake's learned skill page, live once opened.
Ref<BeastSkillSceneController> drakePage() {
    const auto live = NodeProgressionSceneController::Instances().find("beast_drakebeast_skill_category_drake");
    return live == NodeProgressionSceneController::Instances().end() ? nullptr
                                                                     : live->second.as<BeastSkillSceneController>();
}

} // namespace

/// A finger on a skill's label in the beast's tree, rather than on its node, opens that skill, and what is learned
/// there shows on the label at once.
TEST(SecondReadingHallJourney, ATapOnABeastSkillsLabelOpensItsSkillAndTheLabelFollowsTheLearn) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    const std::int64_t user = User::current()->id();
    const std::string city = std::to_string(City::current()->id());
    journey.sandbox.setRecords(
        user,
        {{"beast_unit",
          {{city + ".1",
            {{"beast_id", 1}, {"id", 1}, {"level", 2}, {"is_in_city", true}, {"total_skill_points_beast", 5}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return bool(SyncedBeastUnit::GetByBeastId(1)); }));

    SyncedBeastUnit::OpenSkillPage("beast_drake", std::nullopt);
    ASSERT_TRUE(journey.client.runUntil([] { return drakePage() && drakePage()->getState() == STATE::OPENED; }));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("bskill_bite"); }))
        << "the label takes its skill's uid";
    EXPECT_EQ(journey.screen.text("bskill_bite/research_topic_title"), "Savage Bite");
    EXPECT_EQ(journey.screen.text("bskill_bite/progress"), "0/3");
    EXPECT_FALSE(journey.screen.isOpen("v_hero_skill_purchase_popup.rml"));
    journey.screen.tap("bskill_bite");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("v_hero_skill_purchase_popup.rml"); }));
    journey.screen.tap("learn_button");
    ASSERT_TRUE(journey.client.runUntil([&] {
        return journey.sandbox.savedPlayer(user)["records"]["boundbeastskill"][Key("1.302")]["level"].integer() == 1;
    }));
    ASSERT_TRUE(journey.client.settle());
    EXPECT_EQ(BoundBeastSkill::Get(1, 302)->level(), 1);
    journey.screen.tap("close_button");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("v_hero_skill_purchase_popup.rml"); }));
    EXPECT_TRUE(journey.client.runUntil([&] { return journey.screen.text("bskill_bite/progress") == "1/3"; }))
        << journey.screen.text("bskill_bite/progress");
    EXPECT_EQ(SyncedBeastUnit::GetByBeastId(1)->getAvailSkillPoints("Beast"), 4);
}

} // namespace veldrane
