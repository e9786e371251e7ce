#include "framework/core/format/NumberFormatter.h"
#include "framework/engine/Localizator.h"
#include "game/app/QuestLimits.h"
#include "game/quests/model/TimedQuestRecords.h"
#include "platform/app/ServerTime.h"
#include "support/Journey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace veldrane {
namespace {

/// What the daily quests page says of the time left in the quests' period, as it stands now.
std::string periodTimeText() {
    const Ref<DailyQuestTime> period = DailyQuestTime::Get();
    const double left = (period ? period->start() : 0) + QuestLimits::GetInstance().g_kQuestTimeSpan - serverTime();
    return Localizator::Localize("quests_next_period", {{"time", NumberFormatter::formatTimer(std::max(0.0, left))}});
}

/// The daily quests page, open while the quests' period runs out, goes on to the next period: its time starts again
/// from the whole span, with the new period's quests.
TEST(QuestJourney, TheDailyQuestsPageGoesOnToTheNextPeriodWhenItsTimeRunsOut) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(journey.client.runUntil([] { return !DailyQuest::GetAll().empty() && DailyQuestTime::Get(); }));
    const double started = DailyQuestTime::Get()->start();
    journey.screen.tap("nav_quests");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("daily_tab"); }));
    journey.screen.tap("daily_tab");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("period_time"); }));

    // The quests' period runs out with the page open.
    const double left = started + QuestLimits::GetInstance().g_kQuestTimeSpan - journey.sandbox.advanceClock(0);
    journey.sandbox.advanceClock(left + 60);
    ASSERT_TRUE(journey.client.runUntil([&] { return DailyQuestTime::Get()->start() > started; }));
    EXPECT_TRUE(journey.client.runUntil([&] { return journey.screen.text("period_time") == periodTimeText(); }))
        << journey.screen.text("period_time") << " for " << periodTimeText();
    const double span = QuestLimits::GetInstance().g_kQuestTimeSpan;
    EXPECT_GT(DailyQuestTime::Get()->start() + span - serverTime(), span - 30) << "a whole period lies ahead";
    EXPECT_FALSE(DailyQuest::GetAll().empty()) << "with its quests";
    EXPECT_TRUE(journey.screen.isVisible("quest_list"));
    journey.screen.shoot("daily_quests_next_period");
}

} // namespace
} // namespace veldrane
