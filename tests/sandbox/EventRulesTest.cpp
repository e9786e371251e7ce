#include "sandbox/rules/EventRules.h"
#include "base/Json.h"
#include "platform/app/Process.h"
#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
#include "support/TemporaryDirectory.h"

#include <fmt/core.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

namespace veldrane::sandbox {
namespace {

/// The sandbox's timed events on the sample content.
class EventRules : public testing::Test {
protected:
    EventRules() {
        server.emplace(state.path(), content, allRules(), "wss://127.0.0.1/realtime");
        server->controlKingdom({.botCount = 0, .paused = true});
        const Value started = server->startSession({});
        session = started["session"]["key"].text();
        userId = started["session"]["user_id"].integer();
    }

    Value answer(const std::string& action, Value params = Value::map()) {
        params.set("_session", session);
        return server->call(action, params).at(0)["content"];
    }

    TemporaryDirectory state;
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    std::optional<GameServer> server;
    std::string session;
    int userId = 0;
};

TEST_F(EventRules, AFinishedRunGoesIntoTheHistoryWithTheTimesAPlayerCanRead) {
    server->change(userId, [](Call& call) { scoreForEvents(call, kBuildRule, 1); });
    // Past the end of the run that the player scored in.
    for (int hour = 0; hour < 4; ++hour) {
        server->advanceClock(3600);
        server->tick();
    }
    const Value histories = answer("gameevents/get_event_histories", {{"event_type", "0"}, {"province_id", "1"}});
    ASSERT_GT(histories["data"]["histories"].size(), 0u);
    const Value run = histories["data"]["histories"].at(0)["event_info"];
    // A date and a time of day, such as 12/30/2026 15:00, where the seconds since 1970 stood before.
    for (const Key time : {"start_time"_k, "end_time"_k}) {
        ASSERT_TRUE(run[time].isText()) << run[time].toString();
        int month = 0, day = 0, year = 0, hour = -1, minute = -1;
        EXPECT_EQ(std::sscanf(run[time].text().c_str(), "%d/%d/%d %d:%d", &month, &day, &year, &hour, &minute), 5)
            << run[time].text();
        EXPECT_TRUE(month >= 1 && month <= 12 && day >= 1 && day <= 31 && year >= 2020) << run[time].text();
    }
    // The runs last three hours, from a whole hour on.
    EXPECT_EQ(run["start_time"_k].text().substr(run["start_time"_k].text().size() - 3), ":00");
}

TEST_F(EventRules, TheEventsLessonGivesItsHeadStartInTheRunningSoloEventOnce) {
    std::optional<std::int64_t> running;
    server->change(userId, [&](Call& call) { running = runningSoloEventId(call); });
    ASSERT_TRUE(running);
    const auto score = [&] {
        return answer("gameevents/get_solo_score", {{"event_id", static_cast<double>(*running)}})["data"]["score"]
            .number();
    };
    EXPECT_EQ(score(), 0);
    for (int start = 0; start < 2; ++start)
        answer("tutorial/start_slice", {{"slice_id", 217}});
    EXPECT_EQ(score(), 50) << "a lesson started again gives nothing more";
    // Any other lesson's start gives no points.
    answer("tutorial/start_slice", {{"slice_id", 215}});
    EXPECT_EQ(score(), 50);
}

/// A building's work scores the power its level adds, five points a point of power, and the rows add up to the total.
TEST_F(EventRules, BuildingScoresEachPointOfPowerItAddsInTheRowsThatMakeTheTotal) {
    std::optional<std::int64_t> running;
    double strongholdPower[3] = {};
    server->change(userId, [&](Call& call) {
        running = runningSoloEventId(call);
        call.player.set("CityResource", "1.1", {{"amount", 1e9}});
        call.player.set("CityResource", "1.2", {{"amount", 1e9}});
        const Value stronghold = call.findRow("Building", "id", call.player.record("building", "1.1")["building_id"]);
        for (int level = 1; level <= 2; ++level)
            strongholdPower[level] = stronghold["levels"].at(static_cast<std::size_t>(level) - 1)["power"].number();
    });
    ASSERT_TRUE(running);
    ASSERT_GT(strongholdPower[2], strongholdPower[1]);
    const auto score = [&] {
        return answer("gameevents/get_solo_score", {{"event_id", static_cast<double>(*running)}})["data"];
    };
    const Value upgraded = answer("city/upgrade", {{"slot_id", "1"}});
    ASSERT_FALSE(upgraded["error"].isPresent()) << upgraded.toString();
    const Value held = score();
    EXPECT_EQ(held["score_per_action"][kBuildRule].number(), 5 * (strongholdPower[2] - strongholdPower[1]))
        << "each point of power of the stronghold's second level, not one building's worth";
    double rows = 0;
    for (const auto& [rule, points] : held["score_per_action"].fields())
        rows += points.number();
    EXPECT_EQ(rows, held["score"].number());
}

TEST_F(EventRules, TheHeadStartLessonNamesTheEventUnderWayAndFollowsItsNextRound) {
    server->controlKingdom({.firstTimeTutorial = true});
    const auto lesson = [&] {
        for (const Value& slice : answer("tutorial/get_session_data", {{"category", 2}})["data"]["slices"].items())
            if (slice["slice_id"].integer() == 217)
                return slice;
        return Value();
    };
    std::optional<SoloEventRun> served;
    server->change(userId, [&](Call& call) { served = runningSoloEvent(call); });
    ASSERT_TRUE(served);
    // The row is named by what the event is, not by the round that runs as the lesson is served: a client keeps the
    // lesson for its whole session, past the end of that round.
    const Value first = lesson();
    ASSERT_TRUE(first.isPresent());
    EXPECT_EQ(first["steps"].at(1)["action_params"].text(), "running_solo_event_0");
    EXPECT_EQ(first["trigger"]["lua"].text().find("playTimeElapse"), std::string::npos)
        << "the lesson still stops by a session clock";

    // Past the round's end, the start of the lesson served then gives the head start in the round under way, and
    // nothing in the one that has ended.
    server->advanceClock(served->ends - server->now() + 60);
    server->tick();
    std::optional<std::int64_t> next;
    server->change(userId, [&](Call& call) { next = runningSoloEventId(call); });
    ASSERT_TRUE(next);
    ASSERT_NE(*next, served->id);
    const auto score = [&](std::int64_t id) {
        return answer("gameevents/get_solo_score", {{"event_id", static_cast<double>(id)}})["data"]["score"].number();
    };
    const Value started = server->call("tutorial/start_slice", {{"_session", session}, {"slice_id", 217}});
    EXPECT_EQ(json::encode(started).find("_error"), std::string::npos) << json::encode(started);
    EXPECT_EQ(score(*next), 50);
    EXPECT_EQ(score(served->id), 0);
    // The head start comes once in a round, however often the lesson starts.
    answer("tutorial/start_slice", {{"slice_id", 217}});
    EXPECT_EQ(score(*next), 50);

    // A lesson left before its end comes back in the next round, which then holds the 50 points it tells of.
    std::optional<SoloEventRun> second;
    server->change(userId, [&](Call& call) { second = runningSoloEvent(call); });
    ASSERT_TRUE(second);
    server->advanceClock(second->ends - server->now() + 60);
    server->tick();
    std::optional<std::int64_t> third;
    server->change(userId, [&](Call& call) { third = runningSoloEventId(call); });
    ASSERT_TRUE(third);
    ASSERT_NE(*third, *next);
    ASSERT_TRUE(lesson().isPresent()) << "the lesson is served again";
    answer("tutorial/start_slice", {{"slice_id", 217}});
    EXPECT_EQ(score(*third), 50) << "the lesson promises points that the round does not show";
    answer("tutorial/start_slice", {{"slice_id", 217}});
    EXPECT_EQ(score(*third), 50);
    EXPECT_EQ(score(*next), 50);
}

TEST_F(EventRules, AnEndedKingdomRunIsFiledOnceWithItsPlayersAndKingdoms) {
    constexpr double kDay = 86400;
    // Two hours into the day: the kingdom's run of the day is under way.
    server->advanceClock(kDay - std::fmod(server->now(), kDay) + 2 * 3600);
    server->change(userId, [](Call& call) { scoreForEvents(call, kBuildRule, 1); });
    const auto kingdomHistory = [&] {
        return answer("gameevents/get_event_histories",
                      {{"event_type", "2"}, {"province_id", "1"}})["data"]["histories"];
    };
    server->tick();
    EXPECT_EQ(kingdomHistory().size(), 0u) << "nothing is filed while the run lasts";
    server->advanceClock(6 * 3600);
    server->tick();
    server->tick();
    const Value histories = kingdomHistory();
    ASSERT_EQ(histories.size(), 1u) << "filed once";
    const Value leaders = histories.at(0)["leaders_info"];
    EXPECT_EQ(leaders["1"]["leader_count"].integer(), 1);
    EXPECT_EQ(leaders["1"]["leaders"].at(0)["user_id"].integer(), userId);
    EXPECT_EQ(leaders["2"]["leader_count"].integer(), 0) << "the player has no alliance";
    EXPECT_EQ(leaders["3"]["leader_count"].integer(), 1);
    EXPECT_FALSE(leaders["3"]["leaders"].at(0)["name"].text().empty());
    // The run's places pay as a solo run's do.
    const Value payouts = answer("gameevents/get_all_event_lb_payouts",
                                 {{"event_id", histories.at(0)["event_info"]["event_id"].toString()}});
    EXPECT_GT(payouts["data"]["payouts"].size(), 0u);
}

/// The sweepstakes are for the lords of a fifth-level stronghold: such a lord is shown one and scores in it, a new lord
/// is told that it is none of theirs. Once it ends, its places go by its draw among those who scored.
TEST_F(EventRules, TheSweepstakesIsForFifthLevelStrongholdsAndDrawsAmongThoseWhoScored) {
    const auto raise = [&](int user) {
        server->change(user,
                       [](Call& call) { call.player.set("building", "1.1", {{"building_id", 1}, {"level", 5}}); });
    };
    const auto lotteryOf = [&](int user) {
        Value found;
        server->change(user, [&](Call& call) {
            for (const auto& [key, event] : call.player.records("GameEventSolo").fields())
                if (event["event_type"].integer() == 10 && event["start_ts"].number() <= call.now)
                    found = event;
        });
        return found;
    };
    // What is due for the player, the events shown among it, is done before each of their calls.
    const auto due = [&] { answer("gameevents/get_category_per_expert_event", {{"event_id", 1}}); };
    due();
    EXPECT_FALSE(lotteryOf(userId).isPresent()) << "a new lord is shown none";
    raise(userId);
    due();
    const Value lottery = lotteryOf(userId);
    ASSERT_TRUE(lottery.isPresent());
    const Value eventId = lottery["event_id"];
    EXPECT_EQ(answer("gameevents/get_category_per_expert_event", {{"event_id", eventId}})["data"], "kill_elite_3");

    const Value other = server->startSession({});
    const std::string otherSession = other["session"]["key"].text();
    const int otherId = other["session"]["user_id"].integer();
    Value params{{"event_id", eventId}, {"_session", otherSession}};
    EXPECT_EQ(server->call("gameevents/get_category_per_expert_event", params).at(0)["content"]["data"],
              "CATEGORY_NOT_FOUND");
    // The second lord reaches the fifth level too, but scores nothing: only the first is drawn.
    raise(otherId);
    server->change(userId, [](Call& call) { scoreForEvents(call, kBuildRule, 2); });
    const auto score = [&] {
        return answer("gameevents/get_solo_score", {{"event_id", eventId}})["data"]["score"].number();
    };
    EXPECT_EQ(score(), 10);
    for (int hour = 0; hour < 4; ++hour) {
        server->advanceClock(3600);
        server->tick();
    }
    const Value histories = answer("gameevents/get_event_histories", {{"event_type", "10"}, {"province_id", "1"}});
    Value leaders;
    for (const Value& run : histories["data"]["histories"].items())
        if (run["event_info"]["event_id"] == eventId)
            leaders = run["leaders_info"]["1"];
    ASSERT_TRUE(leaders.isPresent()) << json::encode(histories);
    ASSERT_EQ(leaders["leader_count"].integer(), 1);
    EXPECT_EQ(leaders["leaders"].at(0)["user_id"].integer(), userId);
}

/// A guild event that its gate repeats runs in the kingdom's weeks: the gate tells the player the week and when it
/// ends, and the next week brings the category's record of that week.
TEST_F(EventRules, AGatedGuildEventMovesOnToItsNextWeekAsItsGateTells) {
    constexpr double kWeek = 7 * 86400;
    const auto gate = [&] {
        Value found;
        server->change(userId,
                       [&](Call& call) { found = call.player.record("EventQuestGate", "Province.1.eqc_guild"); });
        return found;
    };
    const auto userCategory = [&](const std::string& key) {
        bool held = false;
        server->change(userId,
                       [&](Call& call) { held = call.player.record("UserEventQuestCategory", key).isPresent(); });
        return held;
    };
    const double began = server->now();
    answer("event_quest/sync_quests_status");
    const Value first = gate();
    ASSERT_TRUE(first.isPresent());
    EXPECT_EQ(first["event_uid"].text(), "eqc_guild");
    EXPECT_EQ(first["cohort_type"].text(), "Province");
    EXPECT_EQ(first["cohort_id"].integer(), 1);
    EXPECT_TRUE(first["state"].truthy());
    EXPECT_EQ(first["repeat_counter"].integer(), 0);
    EXPECT_TRUE(userCategory("4.0"));
    EXPECT_FALSE(userCategory("4.1"));

    // The records are the store's own tables, which the next call changes in place.
    const double firstEnd = first["next_end"].number();
    EXPECT_NEAR(firstEnd, began + kWeek, 1) << "the week runs from the kingdom's first look at the event";
    server->advanceClock(firstEnd - server->now() + 60);
    answer("event_quest/sync_quests_status");
    const Value second = gate();
    EXPECT_EQ(second["repeat_counter"].integer(), 1);
    EXPECT_EQ(second["next_end"].number(), firstEnd + kWeek);
    EXPECT_TRUE(userCategory("4.1")) << "the new week's record";
    EXPECT_TRUE(userCategory("6.1")) << "the muster's too";
}

} // namespace
} // namespace veldrane::sandbox
