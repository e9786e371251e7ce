/*
 * Plays event quests against a scripted server: claims and their refusals, shared syncs, the order
 * of levels, gates and tiers, and a recycled history row. Tests push synced records for scores and
 * reached levels, act through EventQuestManager or the definitions, and then answer or fail the
 * request. A claim changes the local state at once and the server's answer comes frames later, so
 * many checks stand on both sides of that gap. Records are keyed by quest and repetition, with
 * daily quests counted from today's repetition.
 */
#include "../city/CityFixture.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/events/history/EventHistoryTable.h"
#include "game/events/quests/EventQuest.h"
#include "game/events/quests/EventQuestGate.h"
#include "game/events/quests/EventQuestLevel.h"
#include "game/events/quests/EventQuestManager.h"
#include "game/events/quests/UserEventQuest.h"
#include "game/quests/RepeatingSchedule.h"

#include <algorithm>
#include <functional>

namespace veldrane {
namespace {

class EventQuestsTest : public CityFixture {
protected:
    /// Today's repetition of the daily quests.
    int daily() const { return RepeatingSchedule::GetByUID("schedule_daily")->getRepeatCounter(serverTime()); }

    // Syncs the score under the key "quest.counter" and returns the object for that pair. Quest 1
    // in repetition 20, for example, is the record "1.20".
    Ref<UserEventQuest> userQuest(int questId, int counter, double score) {
        syncRecord("UserEventQuest", std::to_string(questId) + "." + std::to_string(counter), {{"score", score}});
        return UserEventQuest::Get(questId, counter);
    }

    // A completion record marks a level as reached, and its claimed flag tells whether the reward
    // has been taken. Syncing it again with the default flag sets the level back to unclaimed,
    // which one of the refusal tests uses.
    static void reached(int questId, int counter, int level, bool claimed = false) {
        syncRecord("UserEventQuestCompletion",
                   std::to_string(questId) + "." + std::to_string(counter) + "." + std::to_string(level),
                   {{"claimed", claimed}, {"milestone_points", 10}});
    }

    /// Quest, repetition from today and level.
    std::vector<std::string> order(const EventQuestLevel::List& levels) const {
        // Repetitions are written relative to today, so that the expected names do not depend on
        // the test's clock: level 2 of quest 1 from yesterday reads "1.-1.2".
        const int today = daily();
        std::vector<std::string> names;
        for (const Ref<EventQuestLevel>& level : levels)
            names.push_back(std::to_string(level->userQuest()->id()) + "." +
                            std::to_string(level->userQuest()->quest_counter() - today) + "." +
                            std::to_string(level->level()));
        return names;
    }
};

TEST_F(EventQuestsTest, AClaimShowsAtOnceWithItsFeedbackAndComesBackOnARefusal) {
    client.allowLog("event_quest_error_not_claimable");
    const Ref<UserEventQuest> quest = userQuest(1, daily(), 1);
    reached(1, daily(), 1);
    const Ref<EventQuestLevel> level = quest->getQuestLevel(1);
    ASSERT_TRUE(level);
    ASSERT_TRUE(level->isClaimable());

    int answered = 0;
    EventQuestManager::GetInstance().claimQuest(level, [&](const Value&) { ++answered; });
    // No frame has run since the claim, so these checks see the local change and not an answer
    // from the server.
    EXPECT_TRUE(level->isClaimed());
    EXPECT_FALSE(level->isClaimable());
    EXPECT_FALSE(AudioEngine::GetInstance().getActiveSoundChannels(Sounds::claimQuest).empty());
    // The request and the toast are looked for only after these frames, while the claimed state
    // and the sound were there at once.
    client.frames(2);
    const std::vector<Toast> toasts = Toasts::getToasts();
    ASSERT_FALSE(toasts.empty());
    EXPECT_EQ(toasts.front().unlocalized_title, "quest_reward_received");
    ScriptedRequest& claim = client.server().next("event_quest/claim_event_quest");
    EXPECT_EQ(claim.params["quest_id"], "1");
    EXPECT_EQ(claim.params["repeat_counter"], std::to_string(daily()));
    EXPECT_EQ(claim.params["level"], "1");

    // A screen that asks the level as the withdrawal reaches it already sees it unclaimed.
    std::vector<bool> seenClaimed;
    const auto listening =
        UserEventQuestCompletion::_addClassListener([&] { seenClaimed.push_back(level->isClaimed()); });
    claim.fail("event_quest_error_not_claimable");
    client.frames(2);
    // A refusal does not run the claim's callback. The screens learn of it through the class
    // listener instead.
    EXPECT_EQ(answered, 0);
    EXPECT_FALSE(level->isClaimed());
    EXPECT_TRUE(level->isClaimable());
    EXPECT_FALSE(seenClaimed.empty());
    // Every notice heard must already find the level unclaimed. One that went out before the state
    // was put back would record true here.
    EXPECT_TRUE(std::ranges::none_of(seenClaimed, std::identity{}));
}

TEST_F(EventQuestsTest, ARefusalAfterTheServersWordStillTellsTheScreens) {
    client.allowLog("event_quest_error_not_claimable");
    const Ref<UserEventQuest> quest = userQuest(1, daily(), 1);
    reached(1, daily(), 1);
    const Ref<EventQuestLevel> level = quest->getQuestLevel(1);
    EventQuestManager::GetInstance().claimQuest(level, {});
    ASSERT_TRUE(level->isClaimed());
    // A sync answered before the claim brings the level unclaimed, as the server still holds it.
    reached(1, daily(), 1);
    std::vector<bool> seenClaimed;
    const auto listening =
        UserEventQuestCompletion::_addClassListener([&] { seenClaimed.push_back(level->isClaimed()); });
    client.server().next("event_quest/claim_event_quest").fail("event_quest_error_not_claimable");
    client.frames(2);
    EXPECT_TRUE(level->isClaimable());
    // The sync has already made the level unclaimed, so the refusal finds nothing left to change.
    // The notice has to go out all the same, or a screen drawn from the claimed state would keep
    // it.
    ASSERT_FALSE(seenClaimed.empty()) << "the screens hear of the refusal";
    EXPECT_FALSE(seenClaimed.back());
}

TEST_F(EventQuestsTest, AClaimThatTakesItsTargetOffTheScoreGivesItBackOnARefusal) {
    client.allowLog("event_quest_error_not_claimable");
    // The second story quest's levels count apart: a claim takes its target off the score.
    defineRow("EventQuest",
              {{"id", 9},
               {"uid", "eq_apart"},
               {"category_uid", "eqc_story_1"},
               {"hide_before_pre_level_complete", true},
               {"is_level_progress_independent", true},
               {"levels", Value::list({{{"name", "quest_story_walls"}, {"target", 4}, {"milestone_points", 5}}})}});
    const Ref<UserEventQuest> quest = userQuest(9, 0, 6);
    reached(9, 0, 1);
    EventQuestManager::GetInstance().claimQuest(quest->getQuestLevel(1), {}, {}, false, true);
    // The target of 4 comes off the score of 6 at once and leaves 2. The level still counts as
    // completed although 2 is below its target, and the refusal brings back the 6.
    EXPECT_EQ(quest->score(), 2);
    EXPECT_TRUE(quest->getQuestLevel(1)->isCompleted());
    client.frame();
    client.server().next("event_quest/claim_event_quest").fail("event_quest_error_not_claimable");
    client.frames(2);
    EXPECT_EQ(quest->score(), 6);
}

TEST_F(EventQuestsTest, SyncsAskedBeforeTheAnswerShareOneRequest) {
    std::vector<std::string> calls;
    EventQuestManager& manager = EventQuestManager::GetInstance();
    // Calls with the same name join the request that is waiting, and each callback is kept.
    // Another name makes a request of its own, as the two counts below show.
    manager.syncWithServer("sync_quests_status", [&](const Value& reply) {
        calls.push_back("first " + reply["sequence_id"_k].toString());
        // Asked from inside a callback, it is answered in the same pass.
        manager.syncWithServer("sync_quests_status", [&](const Value&) { calls.push_back("inner"); });
    });
    manager.syncWithServer("sync_quests_status", [&](const Value&) { calls.push_back("second"); });
    manager.syncWithServer("add_meet_requirement_progress");
    client.frame();
    EXPECT_EQ(client.server().count("event_quest/sync_quests_status"), 1);
    EXPECT_EQ(client.server().count("event_quest/add_meet_requirement_progress"), 1);
    client.server().next("event_quest/sync_quests_status").answer({{"sequence_id", 1}});
    client.frames(2);
    // The inner callback comes after "second", since it joins the end of the list that is being
    // worked through. It sends no request of its own, which the final count confirms.
    EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "second", "inner"}));
    EXPECT_FALSE(manager.isSyncing("sync_quests_status"));

    // A failed sync ends its entry too, so that the next one goes out.
    client.allowLog("error_request_failed");
    // Called without a name, the manager uses sync_quests_status.
    manager.syncWithServer();
    client.frame();
    client.server().next("event_quest/sync_quests_status").fail("error_request_failed");
    client.frames(2);
    EXPECT_FALSE(manager.isSyncing("sync_quests_status"));
    client.advance(EventQuestManager::SYNC_INTERVAL);
    // The three are the answered one, the failed one and the one that the interval sends. Were the
    // failed entry left in place, the third would be taken as already under way and never go out.
    EXPECT_EQ(client.server().count("event_quest/sync_quests_status"), 3);
}

TEST_F(EventQuestsTest, LevelsListClaimableProgressableLockedCompletedThenHidden) {
    const int today = daily();
    // Quest 1 (priority 7): level 1 done and claimable, level 2 in progress.
    userQuest(1, today, 1);
    reached(1, today, 1);
    // Quest 2 (priority 5): locked.
    syncRecord("UserEventQuest", "2." + std::to_string(today), {{"score", 0}, {"locked", true}});
    // Quest 3 (priority 5): done and claimed.
    userQuest(3, today, 1);
    reached(3, today, 1, true);
    // A quest of yesterday is no longer displayed, but its claimable level still lists first.
    userQuest(1, today - 1, 3);
    reached(1, today - 1, 2);

    // Claimable levels lead, yesterday's before today's, followed by the one in progress, the
    // locked one and the claimed one. Level 1 of yesterday's quest closes the list, since its
    // quest is no longer displayed and that level cannot be claimed.
    EXPECT_EQ(order(EventQuestLevel::GetSortedLevelsByCategoryUid("eqc_daily")),
              (std::vector<std::string>{"1.-1.2", "1.0.1", "1.0.2", "2.0.1", "3.0.1", "1.-1.1"}));
    // Level 2 of quest 1 is in progress, yet nothing is found until the player's record for the
    // category and today's repetition has been synced.
    EXPECT_EQ(EventQuestLevel::GetFirstProgressableQuestLevel(EventQuestCategory::DAILY), nullptr);
    syncRecord("UserEventQuestCategory", "1." + std::to_string(today), {{"obsolete", false}});
    const Ref<EventQuestLevel> first = EventQuestLevel::GetFirstProgressableQuestLevel(EventQuestCategory::DAILY);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->level(), 2);
    EXPECT_EQ(EventQuestLevel::GetCachedFirstProgressableQuestLevel(EventQuestCategory::DAILY), first);
}

TEST_F(EventQuestsTest, DefinitionsGatesAndTiers) {
    EXPECT_EQ(EventQuestCategory::GetByUID("eqc_daily")->getTotalPoints(), 120);
    EXPECT_TRUE(EventQuest::GetByUID("eq_story_walls")->isNeverExpireQuest());
    EXPECT_EQ(EventQuest::GetByUID("eq_story_walls")->meetsRequirement(3).requirement, 0);
    EXPECT_EQ(EventQuestCategory::GetByUID("eqc_guild")->getCurrentRepeatCounter(), 0);
    syncRecord("EventQuestGate", "g1",
               {{"cohort_type", "Province"},
                {"cohort_id", 1},
                {"event_uid", "eqc_guild"},
                {"state", false},
                {"repeat_counter", 4}});
    EXPECT_FALSE(EventQuestGate::isCategoryActive("eqc_guild"));
    // The gate supplies the repetition even while its state is off: the counter goes from 0 to 4
    // as the record arrives, though the category is not active. A category that has no gate counts
    // as active.
    EXPECT_EQ(EventQuestCategory::GetByUID("eqc_guild")->getCurrentRepeatCounter(), 4);
    EXPECT_TRUE(EventQuestGate::isCategoryActive("eqc_daily"));

    EventQuestCategorySequence::SetUserSequenceId("1");
    EXPECT_EQ(EventQuestCategorySequence::GetStepId("eqc_story_2"), 2);
    EXPECT_TRUE(EventQuestCategorySequence::IsItemExistsInAllMilestone("pi_food_1k"));
    EXPECT_FALSE(EventQuestCategorySequence::IsCategorySequenceStep("eqc_daily"));
    EventQuestCategorySequence::SetUserSequenceId({});
    EXPECT_EQ(EventQuestCategorySequence::CurrentSequenceId(), 1);

    // No tier stands below bronze, so the lower place holds the player's own tier again instead of
    // null. An unknown tier, by contrast, gives null for the player's own place.
    const auto [lower, mine, higher] = GuildEventTier::GetTiersAroundMyTier("guild_tier_bronze");
    EXPECT_EQ(lower, mine);
    EXPECT_EQ(higher->uid(), "guild_tier_silver");
    EXPECT_EQ(std::get<1>(GuildEventTier::GetTiersAroundMyTier("no_such_tier")), nullptr);
}

TEST_F(EventQuestsTest, ARecycledHistoryRowKeepsNothingOfTheRunBefore) {
    const Ref<UIDocument> page = screen.openMarkup("<body><div id='row'/></body>");
    const Ref<rml::Element> cell = page->GetElementById("row");
    // The first leader has a prize tier of 5 and the second has none. The second falls back to its
    // place in the list, which makes the button ids end in 5 and 2.
    const Value withLeaders{
        {"event_info",
         {{"event_id", 1}, {"start_time", "3/1"}, {"end_time", "3/2"}, {"is_global_event", 1}, {"version", 2}}},
        {"leaders_info",
         {{"1",
           {{"leader_count", 2},
            {"leaders",
             Value::list({{{"name", "<b>Ost</b>"}, {"prize_tier", 5}, {"province", 2}}, {{"name", "Wren"}}})}}}}}};
    EventHistoryCellData(0, withLeaders).formatCell(1, *cell);
    EXPECT_EQ(screen.text("event_startend_time"), "3/1 - 3/2");
    const Ref<rml::Element> list = page->GetElementById("event_leader_table");
    ASSERT_EQ(list->GetNumChildren(), 2u);
    // The tags show up in the inner text, which means that the name was escaped; interpreted as
    // markup, they would be missing from it.
    EXPECT_NE(list->GetChild(0)->GetInnerText().find("<b>Ost</b>"), std::string::npos);
    EXPECT_NE(list->GetChild(0)->GetInnerText().find("5)"), std::string::npos);
    EXPECT_TRUE(page->GetElementById("view_reward_btn_5"));
    EXPECT_TRUE(page->GetElementById("view_reward_btn_2"));

    // The same cell is filled again from data without times, leaders or the global flag. Each
    // missing part must be cleared actively, or the row would still show the run it held before.
    EventHistoryCellData(0, {{"event_info", {{"event_id", 2}}}}).formatCell(2, *cell);
    EXPECT_EQ(screen.text("event_startend_time"), "");
    EXPECT_EQ(page->GetElementById("event_leader_table")->GetNumChildren(), 0u);
    EXPECT_TRUE(page->GetElementById("history_global_icon")->IsClassSet("hide"));
}

} // namespace
} // namespace veldrane
