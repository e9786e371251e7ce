/*
 * Follows a research record from start to finish, cancel or refusal, and checks the level, toast,
 * reward chest and city timer that result. Records arrive through the fixture's sync helpers, and
 * the client's clock carries a running study past its end. The end on the client's own clock and
 * the server's confirmation are separate events, so several tests check the state between the two.
 * Starting and cancelling go the other way, from a timer call to a request that the scripted
 * server holds.
 */
#include "ResearchFixture.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/city/timers/CityTimerManager.h"
#include "game/city/timers/Timer.h"
#include "game/research/ResearchCityTimer.h"

namespace veldrane {
namespace {

class EmpireResearchTest : public ResearchFixture {
protected:
    static bool chestShown() { return bool(Popup::GetPopup("reward_chest_popup.rml")); }
    static void closeChest() { Popup::Close("reward_chest_popup.rml"); }
    static std::string lastToastTitle() {
        const std::vector<Toast> toasts = Toasts::getToasts();
        return toasts.empty() ? std::string() : toasts.back().unlocalized_title;
    }
    // Timers are keyed by the research id as text. Null means that there is no timer, so tests can
    // check for presence as well as absence.
    static Ref<CityTimerBase> timerOf(int id) {
        for (const Ref<CityTimerBase>& timer : CityTimerManager::GetTimersByType(ResearchCityTimer::kName)) {
            if (timer->key == std::to_string(id))
                return timer;
        }
        return nullptr;
    }
};

TEST_F(EmpireResearchTest, ARunningLevelCountsAsTheOneBelowIt) {
    // The record holds the level being studied, here 3. Until it ends, level, unlocked level and
    // power are those of level 2.
    syncRunning(kMasonry, 3, 60);
    const Ref<EmpireResearch> record = EmpireResearch::Get(kMasonry);
    EXPECT_EQ(EmpireResearch::GetLevel("research_t_masonry"), 2);
    EXPECT_EQ(record->getMaxUnlockedLevel(), 2);
    EXPECT_EQ(record->getPower(), 20);
    EXPECT_EQ(record->uid(), "research_t_masonry");
    EXPECT_EQ(EmpireResearch::GetActive().size(), 1u);

    defineRow("Research", {{"id", 9002}, {"uid", "research_x_single"}, {"levels", Value::list({{{"level", 1}}})}});
    // While a study runs, level_old decides the level that counts, but no further than the sheet
    // goes: 3 becomes 1, as the row has a single level.
    syncResearch(9002, {{"level", 1}, {"level_old", 3}, {"starts", serverTime()}, {"ends", serverTime() + 5}});
    EXPECT_EQ(EmpireResearch::GetLevel("research_x_single"), 1);
    // The times stay in the record, so it is still running and the new level_old of 0 counts.
    syncResearch(9002, {{"level_old", 0}});
    EXPECT_EQ(EmpireResearch::GetLevel("research_x_single"), 0);
    EXPECT_EQ(EmpireResearch::GetLevel("research_unknown"), 0);
}

TEST_F(EmpireResearchTest, TheEndBringsTheToastAndTheServersWordTheChestOncePerLevel) {
    syncIdle(kForestry, 1);
    syncIdle(kMasonry, 1);
    syncRunning(kMasonry, 2, 30);
    ASSERT_TRUE(timerOf(kMasonry));
    // One second past the end, the client has shown the toast, cleared the end and counted level 2
    // by itself. The chest still waits for the server's record.
    client.advance(31);
    EXPECT_EQ(lastToastTitle(), "toasts_research_complete_title");
    EXPECT_FALSE(EmpireResearch::Get(kMasonry)->ends());
    EXPECT_EQ(EmpireResearch::GetLevel("research_t_masonry"), 2);
    EXPECT_FALSE(chestShown());
    EXPECT_TRUE(EmpireResearch::GetActive().empty());

    syncResearch(kMasonry, {{"ends", false}, {"starts", false}});
    EXPECT_TRUE(chestShown());
    // Without closing it, the check after the next sync would find this first chest and could not
    // tell whether a second one had opened.
    closeChest();
    syncResearch(kMasonry, {{"ends", false}, {"power", 20}});
    EXPECT_FALSE(chestShown());
    // The timer entry is looked up only after a further frame has run.
    client.frame();
    EXPECT_FALSE(timerOf(kMasonry));
}

TEST_F(EmpireResearchTest, ACancelShowsNoRewardAndAnEndOfNowLeavesTheActiveSet) {
    syncIdle(kForestry, 1);
    syncRunning(kMasonry, 2, 60);
    // A cancel clears the times just as a finish does; what sets it apart is the level falling
    // from 2 back to 1.
    syncResearch(kMasonry, {{"level", 1}, {"ends", false}, {"starts", false}});
    EXPECT_FALSE(chestShown());
    EXPECT_TRUE(EmpireResearch::GetActive().empty());
    EXPECT_EQ(EmpireResearch::GetLevel("research_t_masonry"), 1);

    // An end equal to the current time already counts as over.
    syncResearch(kForestry, {{"level", 2}, {"starts", serverTime()}, {"ends", serverTime()}});
    EXPECT_TRUE(EmpireResearch::GetActive().empty());
}

TEST_F(EmpireResearchTest, ALevelFinishedAtOnceOnANewRecordShowsItsReward) {
    syncIdle(kForestry, 1);
    // There is no earlier masonry record to compare with, and no study was seen running; a
    // completion_time of 0 with level 2 is enough for the chest.
    syncResearch(kMasonry, {{"level", 2}, {"start_time", serverTime()}, {"completion_time", 0}});
    EXPECT_TRUE(chestShown());
}

TEST_F(EmpireResearchTest, AStudyThatEndsWhileAPageIsOpenShowsItsChestOnceThePagesHaveGone) {
    const Ref<SceneBase> before = SceneManager::GetInstance().getActiveScene();
    // The UINav scene plays the part of an open page. The chest is held back while it is active,
    // not dropped.
    SceneManager::GetInstance().setActiveScene(make<SceneBase>("UINav"));
    syncIdle(kForestry, 1);
    syncResearch(kMasonry, {{"level", 2}, {"start_time", serverTime()}, {"completion_time", 0}});
    client.advance(3);
    EXPECT_FALSE(chestShown()) << "not over the page";
    // The earlier scene can be null, and then a City scene takes its place so that the page is
    // really gone.
    SceneManager::GetInstance().setActiveScene(before ? before : make<SceneBase>("City"));
    client.advance(3);
    EXPECT_TRUE(chestShown());
}

TEST_F(EmpireResearchTest, SpeedUpTypesAreTheResearchsOwnOrTheThreeDefaults) {
    EXPECT_EQ(EmpireResearch::getSpeedupTypes(),
              (std::vector<std::string>{"SpeedUp", "EmpireResearchSpeedup", "EmpireDungeonSpeedup"}));
    EXPECT_TRUE(EmpireResearch::CanUseDefaultSpeedup());
    defineRow("Research",
              {{"id", 9003}, {"uid", "research_x_cards"}, {"card_speedup_types", {{"EmpireResearchSpeedup", true}}}});
    // Once a row lists its own card types they replace the defaults instead of adding to them.
    EXPECT_EQ(EmpireResearch::getSpeedupTypes(9003), (std::vector<std::string>{"EmpireResearchSpeedup"}));
    EXPECT_FALSE(EmpireResearch::CanUseDefaultSpeedup(9003));
}

TEST_F(EmpireResearchTest, TheTimerEntryNamesTheLevelAndOffersBothSpeedUpKinds) {
    syncRunning(kForestry, 2, 60);
    const Ref<CityTimerBase> timer = timerOf(kForestry);
    ASSERT_TRUE(timer);
    ASSERT_EQ(timer->timer_texts.size(), 2u);
    EXPECT_TRUE(timer->timer_texts[1].toMarkup().str().find("Forestry Lv. 2") != std::string::npos);
    const auto store = timer->getStoreParams();
    ASSERT_TRUE(store);
    // The store gets two kinds, without the dungeon speed-up that the default list includes.
    // filter_data is the time left, still the full 60 seconds because the clock has not moved.
    EXPECT_EQ(store->favor_type, (std::vector<std::string>{"SpeedUp", "EmpireResearchSpeedup"}));
    EXPECT_EQ(store->filter_data, 60);
    EXPECT_EQ(store->speedup_type, "Research");

    syncIdle(kForestry, 1);
    syncIdle(kAgriculture, 2);
    syncIdle(1004, 1);
    syncRunning(kInstantStudy, 1, 60);
    ASSERT_TRUE(timerOf(kInstantStudy));
    EXPECT_TRUE(timerOf(kInstantStudy)->timer_texts[1].toMarkup().str().find("Swift Study") != std::string::npos);
    // The entry for this study carries its name without a level.
    EXPECT_TRUE(timerOf(kInstantStudy)->timer_texts[1].toMarkup().str().find("Lv.") == std::string::npos);

    // A row with type 1 gets no timer entry, even though its record runs like the others.
    defineRow("Research",
              {{"id", 9004}, {"uid", "research_x_ability"}, {"type", 1}, {"levels", Value::list({{{"level", 1}}})}});
    syncRunning(9004, 1, 60);
    EXPECT_FALSE(timerOf(9004));
}

TEST_F(EmpireResearchTest, CancelAsksFirstAndOnlyTheYesSendsIt) {
    syncRunning(kForestry, 1, 60);
    timerOf(kForestry)->cancel();
    // Gives a request sent too early the chance to reach the server, so that the count of 0 means
    // something.
    client.frame();
    EXPECT_EQ(client.server().count("city/cancel_research"), 0);
    screen.tap("ok");
    ScriptedRequest& cancel = request("city/cancel_research");
    EXPECT_EQ(cancel.params["research_id"].integer(), kForestry);
}

TEST_F(EmpireResearchTest, StartingShowsTheExpectedRecordAndARefusalTakesItBack) {
    Timer::reqResearch(research(kForestry), {}, kAcademySlot,
                       {{"level", 1}, {"starts", serverTime()}, {"ends", serverTime() + 10}}, 1);
    // The expected record is in place before the server has answered.
    EXPECT_EQ(EmpireResearch::Get(kForestry)->level(), 1);
    ScriptedRequest& start = request("city/start_research");
    EXPECT_EQ(start.params["research_id"].integer(), kForestry);
    EXPECT_EQ(start.params["level"].integer(), 1);
    EXPECT_EQ(start.params["building_slot_id"].integer(), kAcademySlot);
    start.fail("research_error_queue_full");
    client.frame();
    const Ref<EmpireResearch> record = EmpireResearch::Get(kForestry);
    // Taking the record back may remove it or leave it at level 0; both count as undone.
    EXPECT_TRUE(!record || record->level() == 0);
    EXPECT_FALSE(timerOf(kForestry));
}

} // namespace
} // namespace veldrane
