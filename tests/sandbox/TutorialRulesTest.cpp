#include "base/Json.h"
#include "platform/app/Process.h"
#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/CityRules.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    /// The step ids of a lesson as the kingdom serves it now, followed by those of the slice that it names to come
    /// after it; empty when it serves no such lesson.
    std::vector<int> stepsOf(int sliceId) {
        std::vector<int> steps;
        const Value served = answer("tutorial/get_session_data", {{"category", 2}})["data"]["slices"];
        std::optional<int> next = sliceId;
        while (next) {
            const int wanted = *next;
            next.reset();
            for (const Value& slice : served.items()) {
                if (slice["slice_id"].integer() != wanted)
                    continue;
                EXPECT_EQ(slice["numSteps"].integer(), static_cast<int>(slice["steps"].size()));
                for (const Value& step : slice["steps"].items())
                    steps.push_back(step["step_id"].integer());
                if (slice["next_slice_id"].isPresent())
                    next = slice["next_slice_id"].integer();
            }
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
constexpr int kNewBuildingTimer = 225;
constexpr int kMasonsTimer = 226;
constexpr int kIdleBuilders = 201;
constexpr int kIdleBuildersUntimed = 230;

/// A lesson leaves out its step on what an earlier lesson's step has taught: the builders' timer and the way back.
/// A step that the player skipped has taught nothing.
TEST_F(TutorialRules, ALessonLeavesOutWhatAnEarlierLessonHasTaught) {
    const struct {
        int played;
        bool skipped;
        std::vector<int> newBuilding, masons, items, idle;
    } cases[] = {
        {0,
         false,
         {2800, 2801, 2804, 2802, 2803},
         {4000, 4001, 4003, 4002},
         {2700, 2701, 2703, 2704, 2702},
         {2000, 2001, 2002, 2005, 2006, 2007}},
        {2007,
         true,
         {2800, 2801, 2804, 2802, 2803},
         {4000, 4001, 4003, 4002},
         {2700, 2701, 2703, 2704, 2702},
         {2000, 2001, 2002, 2005, 2006, 2007}},
        {2007, false, {2800, 2801}, {4000, 4001}, {2700, 2701, 2703, 2704, 2702}, {2000, 2001, 2002, 2005, 2006}},
        {2802, false, {2800, 2801}, {4000, 4001}, {2700, 2701, 2703, 2704, 2702}, {2000, 2001, 2002, 2005, 2006}},
        {4002, false, {2800, 2801}, {4000, 4001}, {2700, 2701, 2703, 2704, 2702}, {2000, 2001, 2002, 2005, 2006}},
        {2605,
         false,
         {2800, 2801, 2804, 2802, 2803},
         {4000, 4001, 4003, 4002},
         {2700, 2701, 2703, 2704},
         {2000, 2001, 2002, 2005, 2006, 2007}},
    };
    for (const auto& lesson : cases) {
        SCOPED_TRACE(testing::Message() << "played " << lesson.played << (lesson.skipped ? ", skipped" : ""));
        server->change(userId, [](Call& call) {
            Value note = call.player.notes()["tutorial"];
            note.set("taught", Value::map());
            call.player.set("GameFeatureCohort", "Global", {{"BuildersTimerTaught", false}});
        });
        if (lesson.played)
            playThrough(lesson.played, lesson.skipped);
        // The lessons of the session hold back by the player's gate, which tells them of the timer at once.
        bool gate = false;
        server->change(userId, [&](Call& call) {
            gate = call.player.record("GameFeatureCohort", "Global")["BuildersTimerTaught"].truthy();
        });
        EXPECT_EQ(gate, lesson.newBuilding.back() == 2801);
        EXPECT_EQ(stepsOf(kNewBuilding), lesson.newBuilding);
        EXPECT_EQ(stepsOf(kMasons), lesson.masons);
        EXPECT_EQ(stepsOf(kItems), lesson.items);
        EXPECT_EQ(stepsOf(kIdleBuilders), lesson.idle);
    }
}

/// The lesson for idle builders leads to the stronghold's second level, so a stronghold past its first level no
/// longer gets it, whether or not the second level's own lesson ran to its end; one served before the stronghold went
/// up is refused its start.
TEST_F(TutorialRules, TheIdleBuildersLessonGoesOnceTheStrongholdIsPastItsFirstLevel) {
    ASSERT_FALSE(stepsOf(kIdleBuilders).empty());
    server->change(userId, [](Call& call) {
        for (const auto& [key, building] : call.player.records("building").fields()) {
            const Value kind = call.findRow("Building", "id", building["building_id"]);
            if (kind && kind["location"] == "stronghold")
                call.player.set("building", std::string(key), {{"level", 3}});
        }
        ASSERT_EQ(strongholdLevel(call, call.player), 3);
    });
    EXPECT_TRUE(stepsOf(kIdleBuilders).empty());
    for (const int slice : {kIdleBuilders, kIdleBuildersUntimed})
        EXPECT_EQ(answer("tutorial/start_slice", {{"slice_id", slice}})["error"].text(), "error_request_failed")
            << "slice " << slice;
}

/// The tour's lesson on the world map has the player hunt a beast in its own realm: played through, it spares the
/// player the hunting grounds' second hunt, as a hunt on the real map does; skipped, it does not. Within the session
/// whose lessons were served before that hunt, the player's gate holds the hunt back and lets the card alone come.
TEST_F(TutorialRules, TheToursHuntSparesThePlayerTheHuntingGroundsSecondHunt) {
    const auto served = [&](int sliceId) {
        for (const Value& slice : answer("tutorial/get_session_data", {{"category", 2}})["data"]["slices"].items())
            if (slice["slice_id"].integer() == sliceId)
                return slice;
        return Value();
    };
    const auto gate = [&] {
        bool on = false;
        server->change(userId, [&](Call& call) {
            on = call.player.record("GameFeatureCohort", "Global")["BeastHuntTaught"].truthy();
        });
        return on;
    };
    const Value hunt = served(207);
    EXPECT_EQ(hunt["steps"].at(0)["action_params"].text(), "tile_finder[false]");
    EXPECT_NE(hunt["trigger"]["lua"].text().find("not isGameFeatureActive('BeastHuntTaught')"), std::string::npos);
    for (const int cardId : {231, 232}) {
        const Value card = served(cardId);
        EXPECT_EQ(card["steps"].at(0)["action_params"].text(), "tile_finder[true]");
        EXPECT_NE(card["trigger"]["lua"].text().find(" and isGameFeatureActive('BeastHuntTaught')"), std::string::npos);
    }

    // The city on the map after them: with the wolf while the hunt is still to learn, and without it once the hunting
    // grounds have said the hunt holds no more, which a session served before the tour's hunt knows by the gate.
    const auto stepIds = [](const Value& slice) {
        std::vector<int> ids;
        for (const Value& each : slice["steps"].items())
            ids.push_back(each["step_id"].integer());
        return ids;
    };
    EXPECT_EQ(stepIds(served(211)), (std::vector<int>{2901, 2902}));
    EXPECT_NE(served(211)["trigger"]["lua"].text().find("not isGameFeatureActive('BeastHuntTaught')"),
              std::string::npos);
    const Value cityAlone = served(233);
    EXPECT_EQ(stepIds(cityAlone), (std::vector<int>{2901})) << "the wolf follows the word that the hunt is over";
    EXPECT_EQ(cityAlone["slice_type"].integer(), 20);
    EXPECT_NE(cityAlone["trigger"]["lua"].text().find(" and isGameFeatureActive('BeastHuntTaught')"),
              std::string::npos);

    playThrough(1006, true);
    EXPECT_FALSE(gate()) << "a skipped tour taken for a hunt";
    EXPECT_EQ(served(207)["steps"].at(0)["action_params"].text(), "tile_finder[false]");
    playThrough(1006);
    EXPECT_TRUE(gate());
    EXPECT_EQ(served(207)["steps"].at(0)["action_params"].text(), "tile_finder[true]")
        << "the hunting grounds replay the tour's hunt";
    EXPECT_FALSE(served(231).isPresent() || served(232).isPresent()) << "the card served twice over";
    EXPECT_EQ(stepIds(served(211)), (std::vector<int>{2901})) << "the wolf after a hunt played in the tour";
    EXPECT_FALSE(served(233).isPresent());
}

/// The builders' timer that follows the new building's Build and the masons' card comes in a slice of its own, which
/// the kingdom starts only while its work goes on and while no lesson has shown that timer, also one played since
/// the session that holds it began.
TEST_F(TutorialRules, ATimerLessonStartsOnlyWhileItsWorkGoesOnAndNoLessonHasShownTheTimer) {
    const auto start = [&](int sliceId) {
        return answer("tutorial/start_slice", {{"slice_id", sliceId}})["error"].text();
    };
    EXPECT_NE(start(kNewBuildingTimer), "") << "the timer of no new building";
    EXPECT_NE(start(kMasonsTimer), "") << "the masons' timer before they came";
    int barracks = 0;
    server->change(userId, [&](Call& call) {
        barracks = call.findRow("Building", "uid", "building_c_urban_barracks")["id"].integer();
    });
    ASSERT_EQ(answer("city/build", {{"slot_id", 11}, {"building_id", barracks}})["error"].text(), "");
    EXPECT_EQ(start(kNewBuildingTimer), "");
    server->advanceClock(3600);
    server->tick();
    EXPECT_NE(start(kNewBuildingTimer), "") << "the timer of a building that stands";

    // Served with the masons' timer, the session plays the idle builders' lesson through its timer.
    EXPECT_EQ(stepsOf(kMasons), (std::vector<int>{4000, 4001, 4003, 4002}));
    EXPECT_EQ(start(kMasons), "");
    EXPECT_EQ(start(kMasonsTimer), "");
    EXPECT_NE(start(kNewBuildingTimer), "") << "the masons' farm taken for a building of the player's own";
    playThrough(2007);
    EXPECT_NE(start(kMasonsTimer), "") << "the masons' timer once the player has learnt it";
    EXPECT_EQ(stepsOf(kMasons), (std::vector<int>{4000, 4001}));
}

/// Every lesson that the kingdom serves has an id of its own, and every lesson that a condition alone starts a type of
/// its own, whatever the player's progress: the client keeps one such lesson a type, and a second would take the
/// first one's place.
TEST_F(TutorialRules, EveryLessonServedHasAnIdOfItsOwnAndEachConditionLessonATypeOfItsOwn) {
    for (const bool timerTaught : {false, true}) {
        SCOPED_TRACE(timerTaught ? "the timer taught" : "the timer not taught");
        if (timerTaught)
            playThrough(2007);
        std::set<int> ids, types;
        for (const Value& slice : answer("tutorial/get_session_data")["data"]["slices"].items()) {
            const int id = slice["slice_id"].integer();
            EXPECT_TRUE(ids.insert(id).second) << "slice " << id;
            const Value trigger = slice["trigger"];
            if (!trigger["lua"].isPresent() || trigger["rml"].isPresent() || slice["highlight"].isPresent())
                continue;
            EXPECT_TRUE(types.insert(slice["slice_type"].integer()).second)
                << "slice " << id << " of type " << slice["slice_type"].integer();
        }
        EXPECT_GE(types.size(), 5u) << "no lesson that a condition alone starts";
    }
}

/// A lesson whose start the kingdom refused has not been played: the report of its end, which a failed start brings,
/// leaves it to be served again the next session. A lesson played is behind the player.
TEST_F(TutorialRules, ALessonWhoseStartWasRefusedIsServedAgain) {
    const auto served = [&](int sliceId) {
        for (const Value& slice : answer("tutorial/get_session_data", {{"category", 2}})["data"]["slices"].items())
            if (slice["slice_id"].integer() == sliceId)
                return true;
        return false;
    };
    const auto ended = [&](int sliceId, int type) {
        EXPECT_EQ(
            answer("tutorial/completed_slice_by_type", {{"slice_type", type}, {"slice_id", sliceId}})["error"].text(),
            "");
    };
    ASSERT_TRUE(served(kIdleBuilders));
    ended(kIdleBuilders, 10);
    EXPECT_TRUE(served(kIdleBuilders)) << "a lesson that never started counted done";
    ASSERT_EQ(answer("tutorial/start_slice", {{"slice_id", kIdleBuilders}})["error"].text(), "");
    ended(kIdleBuilders, 10);
    EXPECT_FALSE(served(kIdleBuilders));

    // The page found is a lesson like the others, started and then ended.
    constexpr int kMailSeen = 219;
    ASSERT_TRUE(served(kMailSeen));
    ASSERT_EQ(answer("tutorial/start_slice", {{"slice_id", kMailSeen}})["error"].text(), "");
    ended(kMailSeen, 37);
    EXPECT_FALSE(served(kMailSeen));
}

/// A skip of the tour reports the slice that it ended and the slices still to come each on its own, which may reach the
/// kingdom in either order: the first-time part is over once both have come.
TEST_F(TutorialRules, ASkippedTourIsOverWhicheverOfItsReportsComesFirst) {
    for (const bool skipFirst : {true, false}) {
        SCOPED_TRACE(skipFirst ? "the skip first" : "the ended slice first");
        const Value started = server->startSession({});
        session = started["session"]["key"].text();
        userId = started["session"]["user_id"].integer();
        const auto fte = [&] {
            Value note;
            server->change(userId, [&](Call& call) { note = call.player.notes()["tutorial"]; });
            return note["fte"].integer();
        };
        ASSERT_EQ(fte(), 1);
        const std::pair<std::string, Value> skip{"tutorial/completed_slices", {{"slice_ids", "2,3,4"}}};
        const std::pair<std::string, Value> ended{"tutorial/completed_slice_by_type", {{"slice_type", 1}}};
        const auto& [firstAction, firstParams] = skipFirst ? skip : ended;
        answer(firstAction, firstParams);
        EXPECT_EQ(fte(), 1) << "the first-time part ended with a slice of it still open";
        const auto& [secondAction, secondParams] = skipFirst ? ended : skip;
        answer(secondAction, secondParams);
        EXPECT_EQ(fte(), 0);
    }
}

/// A step that moves on by itself, as the camera comes to a building or a message's time runs out, does not tell the
/// player to tap: by the time the player does, the lesson has gone on, and the tap lands on whatever comes next. A
/// camera's step shows no box at all: it would stand over what the camera passes and go as the camera arrives.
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
            if (step["action_name"].text() != "highlightItem")
                EXPECT_EQ(step["rml_template"].text(), "") << step["step_id"].integer() << " shows a box on its way";
            EXPECT_FALSE(std::regex_search(text, tellsToTap)) << step["step_id"].integer() << ": " << text;
        }
    }
    EXPECT_GE(checked, 3);
}

/// A box that any tap puts away takes the tap itself: it does not ask the player to tap something under it, since that
/// tap would only put the box away.
TEST_F(TutorialRules, ABoxThatAnyTapPutsAwayAsksForNoTapOnWhatLiesUnderIt) {
    std::ifstream file(platform::findInstallDirectory() + "/content/game/text/en/tutorial.json");
    std::stringstream read;
    read << file.rdbuf();
    const std::optional<Value> texts = json::decode(read.str());
    ASSERT_TRUE(texts);
    const std::regex tellsToTap("(^|[.!?:] )[Tt]ap (?!anywhere)");
    int checked = 0;
    for (const Value& slice : answer("tutorial/get_session_data")["data"]["slices"].items()) {
        for (const Value& step : slice["steps"].items()) {
            if (!step["full_screen_clickable"].truthy() || !step["action_name"].text().empty())
                continue;
            const std::string text = (*texts)[Key(step["popup_text"].text())].text();
            ++checked;
            EXPECT_FALSE(std::regex_search(text, tellsToTap)) << step["step_id"].integer() << ": " << text;
        }
    }
    EXPECT_GE(checked, 2);
}

/// A lesson that starts on a building's level is served until it is behind the player, and then no more, in a new
/// session as in every other: the building's record changes again after a restart, a cancel or a new upgrade, and a
/// lesson served again would come again with it.
TEST_F(TutorialRules, ALessonOnABuildingsLevelIsServedNoMoreOnceItIsBehindThePlayer) {
    const auto served = [&](int sliceId, std::optional<int> category) {
        Value params = Value::map();
        if (category)
            params.set("category", *category);
        for (const Value& slice : answer("tutorial/get_session_data", params)["data"]["slices"].items())
            if (slice["slice_id"].integer() == sliceId)
                return true;
        return false;
    };
    std::vector<std::pair<int, int>> onALevel;
    for (const Value& slice : answer("tutorial/get_session_data", {{"category", 2}})["data"]["slices"].items())
        if (slice["trigger"]["building_level"].isTable())
            onALevel.emplace_back(slice["slice_id"].integer(), slice["slice_type"].integer());
    ASSERT_FALSE(onALevel.empty());
    EXPECT_NE(std::ranges::find(onALevel, std::pair{202, 11}), onALevel.end())
        << "the stronghold's second level has its lesson";
    for (const auto& [sliceId, type] : onALevel) {
        EXPECT_TRUE(served(sliceId, 2)) << sliceId;
        EXPECT_EQ(answer("tutorial/start_slice", {{"slice_id", sliceId}})["error"].text(), "");
        EXPECT_EQ(
            answer("tutorial/completed_slice_by_type", {{"slice_type", type}, {"slice_id", sliceId}})["error"].text(),
            "");
        EXPECT_FALSE(served(sliceId, 2)) << sliceId << " is served after it was completed";
        EXPECT_FALSE(served(sliceId, std::nullopt)) << sliceId << " is served with the first-time part";
    }
    EXPECT_TRUE(served(kItems, 2)) << "a lesson still to come is served all the same";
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
    // Where no feature allows the town an extra plot, the client offers none to unlock, and there is none to point at.
    const auto allowPlots = [&](bool allowed) {
        server->change(userId, [&](Call& call) {
            call.player.set("GameFeatureCohort", "Global",
                            {{"NewBuildingPlot2Feature", allowed ? Value(call.now) : Value(false)}});
        });
    };
    allowPlots(false);
    EXPECT_FALSE(lockedPlotStep().isPresent()) << "a step points at a plot that no feature allows";
    allowPlots(true);
    ASSERT_TRUE(lockedPlotStep().isPresent());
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
    // The stronghold's work is done; at its first level still, the lesson for idle builders leads on to its second.
    server->change(userId, [](Call& call) { call.player.set("building", "1.1", {{"level", 1}}); });
    for (const int sliceId : leadToWork)
        EXPECT_EQ(start(sliceId), "") << sliceId;
}

/// A lesson whose start the kingdom may refuse shows nothing before the kingdom's word: its first step is a hold
/// without a box, so that a refused lesson never stands on the screen until the refusal comes. Tried on a new player,
/// and on one whose builders are all at work.
TEST_F(TutorialRules, EveryLessonTheKingdomMayRefuseHoldsItsFirstBoxForTheKingdomsWord) {
    std::set<int> refusable;
    for (const bool busy : {false, true}) {
        const Value started = server->startSession({});
        session = started["session"]["key"].text();
        userId = started["session"]["user_id"].integer();
        if (busy)
            server->change(userId, [](Call& call) {
                call.player.set("building", "1.1",
                                {{"action", "upgrade"}, {"starts", call.now}, {"ends", call.now + 600}});
            });
        const Value served = answer("tutorial/get_session_data", {{"category", 2}})["data"]["slices"];
        for (const Value& slice : served.items()) {
            const int id = slice["slice_id"].integer();
            if (answer("tutorial/start_slice", {{"slice_id", id}})["error"].text().empty())
                continue;
            refusable.insert(id);
            ASSERT_FALSE(slice["steps"].empty()) << "slice " << id;
            const Value first = slice["steps"].at(0);
            EXPECT_EQ(first["action_name"].text(), "prepopulatePairs") << "slice " << id << " shows its box at once";
            EXPECT_EQ(first["rml_template"].text(), "") << "slice " << id;
        }
    }
    for (const int id : {kIdleBuilders, kNewBuilding, kNewBuildingTimer, kMasonsTimer})
        EXPECT_TRUE(refusable.contains(id)) << "slice " << id << " was never refused here";
}

/// The new building's lesson shows the way to a first building: once the player has built one by the city's Build,
/// the kingdom serves it no more, and refuses the start of the one that a session holds already.
TEST_F(TutorialRules, TheNewBuildingsLessonIsBehindAPlayerWhoHasBuilt) {
    EXPECT_EQ(stepsOf(kNewBuilding), (std::vector<int>{2800, 2801, 2804, 2802, 2803}));
    const Value served = answer("tutorial/get_session_data", {{"category", 2}})["data"]["slices"];
    std::string trigger;
    for (const Value& slice : served.items())
        if (slice["slice_id"].integer() == kNewBuilding)
            trigger = slice["trigger"]["lua"].text();
    EXPECT_EQ(trigger.find("tutorialCompleted(16)"), std::string::npos) << "it waits for the hunting grounds";

    int barracks = 0;
    server->change(userId, [&](Call& call) {
        barracks = call.findRow("Building", "uid", "building_c_urban_barracks")["id"].integer();
    });
    ASSERT_GT(barracks, 0);
    ASSERT_EQ(answer("city/build", {{"slot_id", 11}, {"building_id", barracks}})["error"].text(), "");
    EXPECT_TRUE(stepsOf(kNewBuilding).empty()) << "the lesson is served to a player who has built";
    server->advanceClock(3600);
    server->tick();
    EXPECT_NE(answer("tutorial/start_slice", {{"slice_id", kNewBuilding}})["error"].text(), "")
        << "the lesson of an earlier answer starts for a player who has built";
    EXPECT_EQ(answer("tutorial/start_slice", {{"slice_id", kItems}})["error"].text(), "");
}

} // namespace
} // namespace veldrane::sandbox
