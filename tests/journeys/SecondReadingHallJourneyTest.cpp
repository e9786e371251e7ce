#include "framework/data/User.h"
#include "game/city/City.h"
#include "game/cityscene/CityScene.h"
#include "game/events/GameEventSolo.h"
#include "game/military/heroes/beasts/SyncedBeastUnit.h"
#include "game/progression/nodepage/NodeProgressionSceneController.h"
#include "game/skills/BoundSkills.h"
#include "game/skills/beast/BeastSkillScene.h"
#include "support/Journey.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace veldrane {
namespace {

using STATE = NodeProgressionSceneController::STATE;

constexpr int kHallSlot = 36;
/// The kingdom's solo events: one each period, shown half an hour before it starts; each kill event names the hall's
/// event summon.
constexpr double kSoloPeriod = 3 * 3600;
constexpr double kVisibleAhead = 1800;

std::string killEventId(double period) {
    return std::to_string(100000 + static_cast<std::int64_t>(period) * 2);
}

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

/// The next period's kill event comes while the hall shows: shown ahead of its start, it offers nothing yet, and the
/// hall keeps the running event's summon as it stands; once it runs and the first has ended, its summon is the same
/// one, listed once.
TEST(SecondReadingHallJourney, TheNextSoloEventComingWhileTheHallShowsKeepsItsOneEventSummon) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(client.runUntil([] { return bool(City::current()->getBuildingAtSlot(kHallSlot)); }));
    CityScene::GetInstance()->clickTarget(kHallSlot);
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("build_hero_hall_upgrade.rml"); }));
    ASSERT_TRUE(client.runUntil([&] { return screen.text("summon_name") == "Hunt Summon"; }))
        << "the running kill event's summon: " << screen.text("summon_name");
    const auto rows = [&] {
        std::vector<std::string> ids;
        for (const Ref<rml::Element>& row : screen.visibleWithClass("summon_row"))
            ids.push_back(row->GetId());
        return ids;
    };
    const std::vector<std::string> before = rows();
    ASSERT_EQ(std::count(before.begin(), before.end(), "hero_summon_cards_event"), 1);
    const Ref<rml::Element> eventRow = screen.find("hero_summon_cards_event");

    const double now = journey.sandbox.holdClock();
    const double period = std::floor(now / kSoloPeriod);
    const std::string running = killEventId(period);
    const std::string next = killEventId(period + 1);
    ASSERT_FALSE(GameEventSolo::Get(next)) << "not shown before its time";
    journey.sandbox.advanceClock((period + 1) * kSoloPeriod - kVisibleAhead + 60 - now);
    ASSERT_TRUE(client.runUntil([&] { return bool(GameEventSolo::Get(next)); })) << "the next event is shown";
    ASSERT_TRUE(screen.isOpen("build_hero_hall_upgrade.rml"));
    EXPECT_FALSE(GameEventSolo::Get(next)->isRunning());
    client.frames(3);
    EXPECT_EQ(rows(), before) << "an event that has not started offers no summon";
    EXPECT_EQ(screen.find("hero_summon_cards_event"), eventRow) << "the row stands as it was";

    journey.sandbox.advanceClock(kVisibleAhead);
    ASSERT_TRUE(client.runUntil([&] {
        const Ref<GameEventSolo> first = GameEventSolo::Get(running);
        const Ref<GameEventSolo> second = GameEventSolo::Get(next);
        return (!first || !first->isRunning()) && second && second->isRunning();
    })) << "the next period runs and the first has ended";
    client.frames(3);
    EXPECT_EQ(rows(), before) << "the new event names the same summon, listed once";
    EXPECT_EQ(screen.text("summon_name"), "Hunt Summon");
}

} // namespace veldrane
