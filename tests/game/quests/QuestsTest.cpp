/*
 * Feeds server records and sheet rows to the client and checks what the quest code makes of them:
 * packed lists, toasts, reward rows and camera targets. The fixture tests sync state, move the
 * client's clock with frames or advance where time matters, then query the quest classes. Records
 * persist within a test and a later sync changes only the fields it names, so the order of syncs
 * is part of each scenario. The schedule test needs no city, so it runs on its own client and
 * passes its times in as plain numbers.
 */
#include "../cityscene/CitySceneFixture.h"
#include "framework/core/tasks/Task.h"
#include "framework/data/GameFeatureCohort.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/app/Globals.h"
#include "game/cityscene/CameraUtils.h"
#include "game/quests/RepeatingSchedule.h"
#include "game/quests/UlvQuestController.h"
#include "game/quests/model/EmpireQuest.h"
#include "game/quests/model/Quest.h"
#include "game/quests/model/QuestHooks.h"
#include "game/quests/model/TimedQuestRecords.h"
#include "platform/app/ServerTime.h"
#include "platform/gfx/TextureCache.h"

namespace veldrane {
namespace {

class QuestsTest : public CitySceneFixture {
protected:
    // Asks for the controller before any test body syncs a record, because some tests expect
    // toasts from records without having called the controller themselves.
    QuestsTest() { UlvQuestController::GetInstance(); }

    static UlvQuestController& controller() { return UlvQuestController::GetInstance(); }
    // Compares the unlocalized key, so the count does not depend on the language. An exact count
    // of one shows both that the toast appeared and that it was not repeated.
    static int toastsTitled(std::string_view title) {
        int count = 0;
        for (const Toast& toast : Toasts::getToasts())
            count += toast.unlocalized_title == title;
        return count;
    }
    // Sends claimed every time, so a call that leaves it out sets the quest back to unclaimed.
    static void giveQuest(int id, int status, int claimed = 0) {
        syncRecord("empire_quest", std::to_string(id), {{"status", status}, {"claimed", claimed}});
    }
};

TEST_F(QuestsTest, StoryListsKeepTheirLimitsAndTheLowestUnclaimedPriorityIsRecommended) {
    // Three quests, 1002 to 1004, are complete and unclaimed, one more than the limit of two, so
    // 1004 drops out. 1001 is claimed and must not use up a place, and 9999 must not appear
    // either.
    setConstant("QUEST", "MAX_RECOMMENDED_QUESTS", "3");
    setConstant("QUEST", "MAX_COMPLETED_QUESTS", "2");
    giveQuest(1001, 2, 1);
    giveQuest(1002, 2);
    giveQuest(1003, 2);
    giveQuest(1004, 2);
    syncRecord("empire_quest", "9999", {{"status", 2}});

    const EmpireQuestLists lists = EmpireQuest::GetEmpireQuests();
    ASSERT_EQ(lists.completed.size(), 2u);
    EXPECT_EQ(lists.completed[0].quest_id, 1002);
    EXPECT_EQ(lists.completed[1].quest_id, 1003);
    std::vector<int> open;
    for (const PackedQuest& quest : lists.open)
        open.push_back(quest.quest_id);
    // Five open quests are listed although MAX_RECOMMENDED_QUESTS is 3, so that constant is not a
    // cap on the whole open list.
    EXPECT_EQ(open, (std::vector<int>{1005, 1006, 1007, 1010, 1011}));
    // This test syncs no record for 1005; a quest without one is expected to report status 0.
    EXPECT_EQ(lists.open[0].status, 0);
    EXPECT_EQ(lists.open[0].recommended_buildings.at("count_building_c_rural_farm"), 2);

    // A completed quest waiting to be claimed wins over the open ones. Empty lists give an empty
    // result, so callers have to test it before dereferencing.
    EXPECT_EQ(EmpireQuest::GetRecommendedQuest(lists)->quest_id, 1002);
    EXPECT_FALSE(EmpireQuest::GetRecommendedQuest({}));
    EXPECT_EQ(EmpireQuest::GetFirstRecommendedQuestByCategory("quest_category_build")->quest_id, 1005);
    EXPECT_TRUE(EmpireQuest::GetRecommendedQuestsByCategory("quest_unknown").empty());

    // The task needs frames to finish, so its result is read only after three of them. Index 1 of
    // the result is the completed list, whose first entry matches lists.completed[0].
    const Ref<Task> task = EmpireQuest::GetEmpireQuestsAsync();
    client.frames(3);
    ASSERT_TRUE(task->getResult().isList());
    EXPECT_EQ(task->getResult().at(1).at(0)["quest_id"_k].integer(), 1002);
}

/// The daily quests' list and the toast of a finished one name each quality alike.
TEST_F(QuestsTest, EveryQualityHasOneNameWhereverItIsShown) {
    // Both tables are read with the same index but only one sets the bound, so quest_qualities
    // must have at least as many entries, in the same order.
    for (std::size_t quality = 0; quality < g_questQualityNames.size(); ++quality)
        EXPECT_EQ(localize(UlvQuestController::quest_qualities[quality]), localize(g_questQualityNames[quality]))
            << quality;
}

TEST_F(QuestsTest, ACompletionToastsOnceAndClaimedQuestsAddTheirPower) {
    // The step from 0 to 2 brings the toast; the repeated status 2 must not bring another.
    giveQuest(1001, 0);
    giveQuest(1001, 2);
    giveQuest(1001, 2);
    EXPECT_EQ(toastsTitled("toast_empire_quest_complete"), 1);
    // The flag in the record suppresses the toast although 1002 completes here for the first time.
    syncRecord("empire_quest", "1002", {{"status", 2}, {"force_no_toast", true}});
    EXPECT_EQ(toastsTitled("toast_empire_quest_complete"), 1);

    // Power counts from the claim, not from completion: 1001 is already complete here and still
    // adds nothing.
    EXPECT_EQ(UlvQuestController::GetPower(), 0);
    giveQuest(1001, 2, 1);
    EXPECT_EQ(UlvQuestController::GetPower(), 10);
}

TEST_F(QuestsTest, PackingSortsRewardsAndRowsTakeTheQualityAndTheStrongholdLevel) {
    // The quality's resource factor of 1.5 turns 100 favor into 150. Hero experience goes from 10
    // to 15 by the same factor and then to 75, which leaves a factor of 5 for the stronghold
    // level.
    defineRow("QuestQuality", {{"id", 3}, {"quality", 3}, {"resource", 1.5}});
    defineRow("TimedQuest", {{"id", 2901},
                             {"uid", "dquest_test"},
                             {"quest_type", "daily"},
                             {"reward", {{"cur_favor", 100}, {"cur_heroxp", 10}, {"cur_food", 500}, {"gi_x", 1}}}});
    syncRecord("daily_quest", "7", {{"id", 7}, {"quest_id", 2901}, {"quality", 3}});

    const TimedQuestList list = controller().getTimedQuestsByType("daily");
    ASSERT_EQ(list.quests.size(), 1u);
    const PackedQuest& quest = list.quests[0];
    // Packing strips the cur_ prefix and keeps the unscaled amount, so food is still 500; quality
    // is applied later, in getRewardsForQuest. A currency that is not in the reward reads as 0,
    // and gi_x lands among the items under its item name.
    EXPECT_EQ(quest.amount("food"), 500);
    EXPECT_EQ(quest.amount("coin"), 0);
    ASSERT_EQ(quest.items.size(), 1u);
    EXPECT_EQ(quest.items[0].first, "craft_item");

    // Looking up a missing name in this map yields 0, so a reward row that was never produced
    // fails the comparisons below.
    std::map<std::string, double> rows;
    for (const QuestRewardRow& row : controller().getRewardsForQuest(quest))
        rows[row.name] = row.amount;
    EXPECT_EQ(rows["questcontroller_reward_favor"], 150);
    EXPECT_EQ(rows["questcontroller_reward_heroxp"], 75);
    // No weekly record was synced; the call reports that through info.error.
    EXPECT_FALSE(controller().getTimedQuestsByType("weekly").info.error.empty());
}

TEST_F(QuestsTest, AStartedTimedQuestCompletesAtItsEndWithOneToast) {
    syncRecord("daily_quest", "8",
               {{"id", 8},
                {"quest_id", 2001},
                {"status", 1},
                {"quality", 2},
                {"starts", serverTime()},
                {"ends", serverTime() + 30}});
    // A partial update of the running quest must neither disturb its end time nor lead to a second
    // toast when it completes.
    syncRecord("daily_quest", "8", {{"quality", 2}});
    EXPECT_EQ(controller().getInProgressQuestByType("daily")->id(), 8);
    client.advance(30.2);
    EXPECT_EQ(toastsTitled("toast_daily_quest_complete"), 1);
    // No record with status 2 was synced: the client itself moves the quest to complete when its
    // end passes.
    EXPECT_EQ(DailyQuest::Get(8)->status(), 2);
    EXPECT_FALSE(controller().getInProgressQuestByType("daily"));
    // An update after completion changes the quality alone and must not announce the quest again.
    syncRecord("daily_quest", "8", {{"quality", 3}});
    EXPECT_EQ(toastsTitled("toast_daily_quest_complete"), 1);
}

/// The completion toasts of daily and alliance quests show a picture of the sample's art, never the placeholder of a
/// missing one.
TEST_F(QuestsTest, ATimedQuestsCompletionToastShowsItsPicture) {
    for (const auto& [records, title] : {std::pair{"daily_quest", "toast_daily_quest_complete"},
                                         std::pair{"alliance_quest", "toast_alliance_quest_complete"}}) {
        SCOPED_TRACE(records);
        syncRecord(records, "9",
                   {{"id", 9},
                    {"quest_id", 2001},
                    {"status", 1},
                    {"quality", 2},
                    {"starts", serverTime()},
                    {"ends", serverTime() + 5}});
        client.advance(5.2);
        // Stops the test if there is no toast, since calling back() on an empty list is undefined.
        ASSERT_EQ(toastsTitled(title), 1);
        const std::string image = Toasts::getToasts().back().image_name;
        EXPECT_TRUE(gfx::TextureCache::GetInstance().get(image)->isValid()) << image;
    }
}

TEST_F(QuestsTest, TheGenerationTimerAsksAtThePeriodsEndAndMovesWithIt) {
    syncRecord("dailyquesttime", "1", {{"start", serverTime()}});
    controller().initQuestGenTimer();
    client.advance(500);
    // Restarts the period 500 seconds in. At 700 seconds the new start is 200 old and nothing may
    // have been asked; at 1120 it is 620 old and the request must have gone out.
    syncRecord("dailyquesttime", "1", {{"start", serverTime()}});
    client.advance(200);
    EXPECT_EQ(client.server().count("timed_quest/check_quest_gen"), 0);
    client.advance(420);
    client.server().next("timed_quest/check_quest_gen");
}

TEST_F(QuestsTest, ClickStatusLeadsToTheBuildingOrToAFreeSlot) {
    const PackedQuest upgrade = EmpireQuest::Pack(*Quest::Get(1004));
    EXPECT_EQ(UlvQuestController::GetBuildingSlotPairFromQuest(upgrade).slot_needed, 0);
    EXPECT_EQ(UlvQuestController::getClickStatusArgs(upgrade).status, CameraUtils::kCameraToBuilding);
    EXPECT_EQ(UlvQuestController::getClickStatusArgs(upgrade).slot, 1);

    const PackedQuest twoFarms = EmpireQuest::Pack(*Quest::Get(1005));
    EXPECT_EQ(UlvQuestController::GetBuildingSlotPairFromQuest(twoFarms).slot_needed, 2);
    EXPECT_EQ(UlvQuestController::getClickStatusArgs(twoFarms).status, CameraUtils::kCameraToEmptySlot);
    // The quest is not packed again, so the changed answer shows that getClickStatusArgs reads the
    // buildings as they are at the call.
    syncBuilding(23, kFarm, 1);
    EXPECT_EQ(UlvQuestController::getClickStatusArgs(twoFarms).status, CameraUtils::kNoCamera);

    setFeature("QuestHooks");
    EXPECT_TRUE(QuestHooks::IsActionable(upgrade));
    // A running building upgrade makes the same packed quest stop being actionable.
    syncRecord("building", "1.22", {{"action", "upgrade"}, {"starts", serverTime()}, {"ends", serverTime() + 50}});
    EXPECT_FALSE(QuestHooks::IsActionable(upgrade));
}

/// A Go to a building whose next level waits for another building leads to that one, and on through what it waits for,
/// where it led to a grey Upgrade: a farm's third level asks for the stronghold's third, which asks for the wall's
/// second.
TEST_F(QuestsTest, ClickStatusLeadsPastALockedLevelToWhatItWaitsFor) {
    const PackedQuest farmToThree = EmpireQuest::Pack(*Quest::Get(1007));
    // One state of the two upper buildings and the slot the camera should go to: 1 is the
    // stronghold, 2 the wall and 21 the farm.
    struct Case {
        int stronghold;
        int wall;
        int slot;
    };
    syncBuilding(21, kFarm, 2);
    // With the stronghold at 2 and the wall at 1, the search passes through the stronghold to the
    // wall. Once the wall is at 2 the stronghold can rise, and once that is at 3 the farm itself
    // is the target.
    for (const Case& each : {Case{2, 1, 2}, Case{2, 2, 1}, Case{3, 2, 21}}) {
        syncBuilding(1, kStronghold, each.stronghold);
        syncBuilding(2, kWall, each.wall);
        const CameraUtils::QuestStatus status = UlvQuestController::getClickStatusArgs(farmToThree);
        EXPECT_EQ(status.status, CameraUtils::kCameraToBuilding);
        EXPECT_EQ(status.slot, each.slot) << "stronghold " << each.stronghold << ", wall " << each.wall;
    }
}

TEST(RepeatingSchedule, AnswersAtTheBoundariesAsTheServerDoes) {
    TestClient client({.game = true});
    defineRow("RepeatingSchedule",
              {{"id", 91}, {"uid", "s"}, {"start_time", 0}, {"duration", 3600}, {"repeat_interval", 86400}});
    const RepeatingSchedule& daily = *RepeatingSchedule::GetByUID("s");
    // The windows run from 0 to 3600 and from 86400 to 90000. 88000 lies in the second, which has
    // counter 1, and the end itself no longer counts as active.
    EXPECT_TRUE(daily.isActiveNow(88000));
    EXPECT_FALSE(daily.isActiveNow(90000));
    EXPECT_EQ(daily.getRepeatCounter(88000), 1);
    EXPECT_EQ(daily.getExpirationTime(88000), 90000);
    // Before the start, the expiration still rounds down to the window beginning at -86400, which
    // ends at -82800, while the counter stays at 0 instead of going to -1.
    EXPECT_EQ(daily.getExpirationTime(-10), -82800);
    EXPECT_EQ(daily.getRepeatCounter(-10), 0);

    defineRow("RepeatingSchedule", {{"id", 92},
                                    {"uid", "t"},
                                    {"start_time", 0},
                                    {"duration", 3600},
                                    {"repeat_interval", 86400},
                                    {"termination_time", 87000}});
    const RepeatingSchedule& ending = *RepeatingSchedule::GetByUID("t");
    // Termination at 87000 ends the activity inside the second window, but the expiration still
    // reports that window's full end. The window holding 173000 would begin at 172800, after the
    // termination, so it has no expiration and gives 0.
    EXPECT_FALSE(ending.isActiveNow(88000));
    EXPECT_EQ(ending.getExpirationTime(88000), 90000);
    EXPECT_EQ(ending.getExpirationTime(173000), 0);

    // The feature overrides even the termination time. It is set last because it would change the
    // answers checked above.
    setFeature("QAEnableAllRepeatingScheduleFeature");
    EXPECT_TRUE(ending.isActiveNow(88000));
    EXPECT_EQ(ending.getRemainingTime(), -1);
    EXPECT_TRUE(ending.isNeverExpire());
}

} // namespace
} // namespace veldrane
