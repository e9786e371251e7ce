#include "base/Json.h"
#include "platform/app/Process.h"
#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <vector>

namespace veldrane::sandbox {
namespace {

/// The lessons that the sandbox serves a player of the sample content after the first-time part.
class TutorialRules : public testing::Test {
protected:
    TutorialRules() {
        server.emplace(state.path(), content, allRules(), "wss://127.0.0.1/realtime");
        server->controlKingdom({.botCount = 0, .paused = true, .firstTimeTutorial = true});
        const Value started = server->startSession({});
        session = started["session"]["key"].text();
        userId = started["session"]["user_id"].integer();
    }

    Value answer(const std::string& action, Value params = Value::map()) {
        params.set("_session", session);
        return server->call(action, params).at(0)["content"];
    }
    /// The step ids of a lesson as the kingdom serves it now; empty when it serves no such lesson.
    std::vector<int> stepsOf(int sliceId) {
        std::vector<int> steps;
        for (const Value& slice : answer("tutorial/get_session_data", {{"category", 2}})["data"]["slices"].items()) {
            if (slice["slice_id"].integer() != sliceId)
                continue;
            EXPECT_EQ(slice["numSteps"].integer(), static_cast<int>(slice["steps"].size()));
            for (const Value& step : slice["steps"].items())
                steps.push_back(step["step_id"].integer());
        }
        return steps;
    }
    void playThrough(int stepId, bool skipped = false) {
        EXPECT_EQ(
            answer("tutorial/completed_step", {{"step_id", stepId}, {"skipped", skipped ? 1 : 0}})["error"].text(), "");
    }

    TemporaryDirectory state;
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    std::optional<GameServer> server;
    std::string session;
    int userId = 0;
};

constexpr int kNewBuilding = 210;
constexpr int kMasons = 222;
constexpr int kItems = 209;

/// A lesson leaves out its step on what an earlier lesson's step has taught: the builders' timer and the way back.
/// A step that the player skipped has taught nothing.
TEST_F(TutorialRules, ALessonLeavesOutWhatAnEarlierLessonHasTaught) {
    const struct {
        int played;
        bool skipped;
        std::vector<int> newBuilding, masons, items;
    } cases[] = {
        {0, false, {2801, 2802, 2803}, {4001, 4002}, {2700, 2701, 2702}},
        {2007, true, {2801, 2802, 2803}, {4001, 4002}, {2700, 2701, 2702}},
        {2007, false, {2801}, {4001}, {2700, 2701, 2702}},
        {2802, false, {2801}, {4001}, {2700, 2701, 2702}},
        {2605, false, {2801, 2802, 2803}, {4001, 4002}, {2700, 2701}},
    };
    for (const auto& lesson : cases) {
        SCOPED_TRACE(testing::Message() << "played " << lesson.played << (lesson.skipped ? ", skipped" : ""));
        server->change(userId, [](Call& call) {
            Value note = call.player.notes()["tutorial"];
            note.set("taught", Value::map());
        });
        if (lesson.played)
            playThrough(lesson.played, lesson.skipped);
        EXPECT_EQ(stepsOf(kNewBuilding), lesson.newBuilding);
        EXPECT_EQ(stepsOf(kMasons), lesson.masons);
        EXPECT_EQ(stepsOf(kItems), lesson.items);
    }
}

/// A step that moves on by itself, as the camera comes to a building or a message's time runs out, does not tell the
/// player to tap: by the time the player does, the lesson has gone on, and the tap lands on whatever comes next.
TEST_F(TutorialRules, NoStepThatMovesOnByItselfAsksThePlayerToTap) {
    std::ifstream file(platform::findInstallDirectory() + "/content/game/text/en/tutorial.json");
    std::stringstream read;
    read << file.rdbuf();
    const std::optional<Value> texts = json::decode(read.str());
    ASSERT_TRUE(texts);
    const std::set<std::string> byThemselves = {"highlightBuilding", "highlightBuildingByUID",
                                                "highlightBuildingAutoSlot", "highlightUnlockablePlotAuto",
                                                "highlightItem"};
    const std::regex tellsToTap("(^|[.!?:] )Tap\\b");
    int checked = 0;
    for (const Value& slice : answer("tutorial/get_session_data")["data"]["slices"].items()) {
        for (const Value& step : slice["steps"].items()) {
            if (!byThemselves.contains(step["action_name"].text()))
                continue;
            const std::string text = (*texts)[Key(step["popup_text"].text())].text();
            ++checked;
            EXPECT_FALSE(std::regex_search(text, tellsToTap)) << step["step_id"].integer() << ": " << text;
        }
    }
    EXPECT_GE(checked, 3);
}

/// The lesson beyond the walls asks for a tap on a locked plot of the city only while one is left to unlock, and
/// waits for that tap in the city, after the wall and before the ruin on the map.
TEST_F(TutorialRules, TheLessonBeyondTheWallsWaitsForATapOnALockedPlotWhileOneIsLeft) {
    const auto lockedPlotStep = [&]() -> Value {
        for (const Value& slice : answer("tutorial/get_session_data", {{"category", 2}})["data"]["slices"].items()) {
            if (slice["slice_id"].integer() != 204)
                continue;
            const Value steps = slice["steps"];
            EXPECT_EQ(steps.at(steps.size() - 1)["step_id"].integer(), 2203) << "the ruin no longer ends the lesson";
            for (const Value& step : steps.items())
                if (step["step_id"].integer() == 2202)
                    return step;
        }
        return {};
    };
    const Value step = lockedPlotStep();
    ASSERT_TRUE(step.isPresent());
    EXPECT_EQ(step["action_name"].text(), "SliceScript");
    EXPECT_EQ(step["action_params"].text(), "waitForUnlockablePlotClickAuto[\"urban\"]");
    // The plot left once the first is open waits for the stronghold's second level: the city would find no plot that
    // may be unlocked yet, and the lesson would end on the tutorial's error.
    server->change(userId, [](Call& call) { call.player.set("ExtraBuildingSlot", "1.19", {{"type", 0}}); });
    EXPECT_FALSE(lockedPlotStep().isPresent()) << "a step points at a plot that cannot be unlocked yet";
    server->change(userId, [](Call& call) { call.player.set("ExtraBuildingSlot", "1.20", {{"type", 0}}); });
    EXPECT_FALSE(lockedPlotStep().isPresent()) << "a step points at a plot that is open";
}

/// The lessons for idle builders and for the allies' help lead to an upgrade, and the new building's to a Build, which
/// begin nothing while every builder is at work: the kingdom refuses their starts then, and takes them again once a
/// builder is free. Another lesson starts all the same.
TEST_F(TutorialRules, TheLessonsThatLeadToABuildersWorkStartOnlyWhileABuilderIsFree) {
    const auto start = [&](int sliceId) {
        return answer("tutorial/start_slice", {{"slice_id", sliceId}})["error"].text();
    };
    const int leadToWork[] = {201, 210, 220};
    for (const int sliceId : leadToWork)
        EXPECT_EQ(start(sliceId), "") << sliceId;
    server->change(userId, [](Call& call) {
        call.player.set("building", "1.1", {{"action", "upgrade"}, {"starts", call.now}, {"ends", call.now + 600}});
    });
    for (const int sliceId : leadToWork)
        EXPECT_EQ(start(sliceId), "building_error_queue_full") << sliceId;
    EXPECT_EQ(start(kItems), "") << "a lesson that leads to no work starts all the same";
    server->advanceClock(601);
    server->tick();
    for (const int sliceId : leadToWork)
        EXPECT_EQ(start(sliceId), "") << sliceId;
}

} // namespace
} // namespace veldrane::sandbox
