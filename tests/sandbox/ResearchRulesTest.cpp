/*
 * Drives the research actions of a running GameServer the way a client would, and checks both the
 * error text that comes back and the records that are saved. Each test sends actions under the
 * session opened by the fixture. Conditions that would take long to reach by play, such as held
 * levels, heroes or a burning wall, are written straight into the player's records through the
 * server's change call. Timed studies follow one path: start, move the server's clock, make one
 * more call, then read the records. The research ids, costs and durations expected here are those
 * of the sample content, so a change to that content can break these tests.
 */
#include "platform/app/Process.h"
#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/HeroRules.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>

namespace veldrane::sandbox {
namespace {

// The tests lean on how these three relate: Masonry is refused until Forestry is held, and
// Agriculture serves as a different study that competes for the queue. The instant plans name the
// same studies by uid, so research_t_forestry ends up in record 1001.
constexpr int kForestry = 1001;
constexpr int kAgriculture = 1002;
constexpr int kMasonry = 1003;

/// The sandbox's own rules on the sample content, with an academy in the city.
class ResearchRules : public testing::Test {
protected:
    // The order matters: the server must exist before a session can start, and the session yields
    // the user id that setAcademy needs to reach the player's records.
    ResearchRules() {
        server.emplace(state.path(), content, allRules(), "wss://127.0.0.1/realtime");
        server->controlKingdom({.botCount = 0, .paused = true});
        const Value started = server->startSession({});
        session = started["session"]["key"].text();
        userId = started["session"]["user_id"].integer();
        setAcademy(2);
    }

    // Writes the building record directly, with no construction or cost. The key ends in 30, the
    // same slot that start() sends. Level 0 leaves a record in place but counts as having no
    // academy.
    void setAcademy(int level) {
        server->change(userId, [level](Call& call) {
            call.player.set("building", "1.30", {{"building_id", 11}, {"level", level}});
        });
    }
    // Takes the parameters by value, so adding the session key never alters the caller's map and
    // one Value can be sent several times. The result is the content of the first entry in the
    // server's reply.
    Value answer(const std::string& action, Value params = Value::map()) {
        params.set("_session", session);
        return server->call(action, params).at(0)["content"];
    }
    /// The error of the call, or empty.
    std::string call(const std::string& action, Value params = Value::map()) {
        return answer(action, std::move(params))["error"].text();
    }
    Value player() { return server->savedPlayer(userId)["records"]; }
    // Record keys are text, so the numeric id is turned into a string before the lookup.
    Value research(int id) { return player()["research"][Key(std::to_string(id))]; }
    // balanceOf needs a Call, which is only at hand inside change, so the amount is carried out
    // through a captured local. The callback changes nothing.
    double balance(const std::string& uid) {
        double amount = 0;
        server->change(userId, [&](Call& call) { amount = balanceOf(call, uid); });
        return amount;
    }
    double items(int itemId) { return player()["EmpireInventory"][Key(std::to_string(itemId))]["item_count"].number(); }
    // Moves the clock and then sends a plain action, so the server has handled a request at the
    // new time before a test reads the records. That action must itself succeed.
    void later(double seconds) {
        server->advanceClock(seconds);
        EXPECT_EQ(call("city/has_defensive_reinforcement"), "");
    }
    // Level 0 means no level is sent, and the server then takes the next one: Forestry at level 0
    // starts level 1. A level that is sent has to be that next one, so asking for 2 at the outset
    // is refused.
    static Value start(int id, int level = 0) {
        Value params{{"research_id", id}, {"building_slot_id", 30}};
        if (level)
            params.set("level", level);
        return params;
    }

    // The directory and the content are declared before the server, which is built from both.
    // Members are destroyed in reverse order, so the server goes first and they outlive it.
    TemporaryDirectory state;
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    // Optional because the server is built in the constructor's body.
    std::optional<GameServer> server;
    std::string session;
    int userId = 0;
};

TEST_F(ResearchRules, AStartIsCheckedChargedAndCompletedWhenDueWithItsBonus) {
    EXPECT_EQ(call("city/start_research", start(kMasonry)), "research_error_requirements");
    EXPECT_EQ(call("city/start_research", start(kForestry, 2)), "research_error_level");

    const double wood = balance("cur_wood");
    EXPECT_EQ(call("city/start_research", start(kForestry)), "");
    // The price is 100 wood, taken at the start and not on completion.
    EXPECT_EQ(balance("cur_wood"), wood - 100);
    // With one study running, a different study meets a full queue, while the same study is
    // reported as busy.
    EXPECT_EQ(call("city/start_research", start(kAgriculture)), "research_error_queue_full");
    EXPECT_EQ(call("city/start_research", start(kForestry)), "research_error_busy");
    const Value running = research(kForestry);
    // The level is raised as soon as the study starts, so the level alone does not tell a finished
    // study from a running one. The end time does: it is set while the study runs and false
    // afterwards.
    EXPECT_EQ(running["level"].integer(), 1);
    EXPECT_GT(running["ends"].number(), running["starts"].number());

    // Sixty seconds is well past Forestry's first level, which takes 10.
    later(60);
    const Value done = research(kForestry);
    EXPECT_EQ(done["level"].integer(), 1);
    EXPECT_FALSE(done["ends"].truthy());
    EXPECT_NEAR(player()["empirebonus"]["1"]["wood_gen"].number(), 0.05, 1e-9);
    // The same request was refused at the top of the test; the finished Forestry level is what now
    // lets it through.
    EXPECT_EQ(call("city/start_research", start(kMasonry)), "");
}

/// The second warding asks for a storm blade of quality 3 and two refined iron, which stay the player's.
TEST_F(ResearchRules, GearAndMaterialsThatALevelAsksForMustBeHeld) {
    constexpr int kWarding = 4001;
    // Rewrites all three records on each use, so the cases differ only in blade quality and iron
    // count. The study is put at level 1 and idle, which makes level 2 the next to start.
    const auto give = [&](int bladeQuality, int iron) {
        server->change(userId, [=](Call& call) {
            call.player.set("research", std::to_string(kWarding), {{"level", 1}, {"starts", false}, {"ends", false}});
            call.player.set("craftitem", "1",
                            {{"slot_id", 1}, {"item_id", 4}, {"craft_type", 0}, {"quality", bladeQuality}});
            call.player.set("EmpireCraftResource", "3", {{"item_id", 3}, {"item_count", iron}});
        });
    };
    give(2, 2);
    EXPECT_EQ(call("city/start_research", start(kWarding)), "research_error_requirements") << "a blade of quality 2";
    give(3, 1);
    EXPECT_EQ(call("city/start_research", start(kWarding)), "research_error_requirements") << "one iron";
    give(3, 2);
    EXPECT_EQ(call("city/start_research", start(kWarding)), "");
    EXPECT_EQ(research(kWarding)["level"].integer(), 2);
    // Read after the start has been accepted: both pieces of iron are still there.
    EXPECT_EQ(player()["EmpireCraftResource"]["3"]["item_count"].integer(), 2);
}

/// Each level of the vanguard's muster asks for one more thing: Bram, two heroes of level 2, an embassy's room for
/// reinforcements, the drake's ember scales, and the player's drill. None is spent.
TEST_F(ResearchRules, TheMustersLevelsWaitForHeroesABonusAndSkills) {
    constexpr int kVanguard = 2009;
    // Row n holds what level n + 1 newly asks for. The text labels a failed check, and the
    // function grants the missing thing by writing its record.
    const struct {
        const char* asks;
        std::function<void(Call&)> give;
    } levels[] = {
        {"Bram", [](Call& call) { call.player.set("hero", "2", {{"level", 1}}); }},
        {"a second hero of level 2", [](Call& call) { call.player.set("hero", "2", {{"level", 2}}); }},
        {"an embassy", [](Call& call) { call.player.set("building", "1.31", {{"building_id", 30}, {"level", 1}}); }},
        {"ember scales", [](Call& call) { call.player.set("boundbeastskill", "1.301", {{"level", 1}}); }},
        {"drill", [](Call& call) { call.player.set("boundplayerskill", "204", {{"level", 1}}); }},
    };
    for (int level = 1; level <= 5; ++level) {
        const auto& [asks, give] = levels[level - 1];
        // Level 2 needs two heroes of level 2. Row one left hero 2 at level 1, so raising hero 1
        // gives just one that qualifies, and the start is still refused until this row raises hero
        // 2.
        if (level == 2) {
            server->change(userId, [](Call& call) { call.player.set("hero", "1", {{"level", 2}}); });
            EXPECT_EQ(call("city/start_research", start(kVanguard)), "research_error_requirements") << "one hero";
        }
        // The refusal comes before the grant, so the acceptance below can be put down to that one
        // record.
        EXPECT_EQ(call("city/start_research", start(kVanguard)), "research_error_requirements") << asks;
        server->change(userId, give);
        EXPECT_EQ(call("city/start_research", start(kVanguard)), "") << asks;
        // The study must finish before the next round, since a running one would make the next
        // start fail for another reason.
        later(60);
        EXPECT_EQ(research(kVanguard)["level"].integer(), level) << asks;
    }
    EXPECT_EQ(player()["hero"]["2"]["level"].integer(), 2);
    EXPECT_EQ(player()["boundplayerskill"]["204"]["level"].integer(), 1);
}

/// The muster's sixth level waits while the wall burns: a fire the kingdom put out, or one that has burnt down, lets
/// it start.
TEST_F(ResearchRules, TheMustersSixthLevelWaitsWhileTheWallBurns) {
    constexpr int kVanguard = 2009;
    // The end of the fire is stored as a point in server time, so it is counted from the call's
    // own now.
    const auto burnFor = [&](double seconds) {
        server->change(userId, [seconds](Call& call) {
            call.player.set("UserCityWall", "1", {{"fire_end_ts", call.now + seconds}});
        });
    };
    server->change(userId, [](Call& call) {
        call.player.set("research", std::to_string(kVanguard), {{"level", 5}, {"starts", false}, {"ends", false}});
    });
    // Ten minutes is far longer than this part of the test lasts, so it is the extinguishing and
    // not the passing of time that ends the fire.
    burnFor(600);
    EXPECT_EQ(call("city/start_research", start(kVanguard)), "research_error_requirements") << "burning";
    EXPECT_EQ(call("city_wall/extinguish"), "");
    EXPECT_EQ(call("city/start_research", start(kVanguard)), "") << "put out";
    later(60);
    EXPECT_EQ(research(kVanguard)["level"].integer(), 6);

    // A fire that has burnt down by itself no longer counts either.
    server->change(userId, [](Call& call) {
        // Puts the study back to level 5 so that the sixth can be asked for a second time.
        call.player.set("research", std::to_string(kVanguard), {{"level", 5}, {"starts", false}, {"ends", false}});
    });
    burnFor(30);
    EXPECT_EQ(call("city/start_research", start(kVanguard)), "research_error_requirements");
    // One second past the 30 the fire was given.
    later(31);
    EXPECT_EQ(call("city/start_research", start(kVanguard)), "") << "burnt down";
}

/// Command's second level asks for the alliance's Bulwark: it counts at the level the player's alliance has reached.
TEST_F(ResearchRules, AnAllianceStudyThatALevelAsksForCountsAtTheAlliancesLevel) {
    constexpr int kCommand = 2006;
    constexpr int kBulwark = 3002;
    server->change(userId, [](Call& call) {
        call.player.set("research", std::to_string(kCommand), {{"level", 1}, {"starts", false}, {"ends", false}});
    });
    EXPECT_EQ(call("city/start_research", start(kCommand)), "research_error_requirements") << "no alliance";
    // The player's own record of that id does not stand in for the alliance's.
    server->change(userId, [](Call& call) {
        call.player.set("research", std::to_string(kBulwark), {{"level", 1}, {"starts", false}, {"ends", false}});
    });
    EXPECT_EQ(call("city/start_research", start(kCommand)), "research_error_requirements");
    server->change(userId, [](Call& call) {
        // The alliance's study sits in a table of its own, under a key made of 7 and the study's
        // id, here 7.3002.
        call.player.set("AllianceResearch", "7." + std::to_string(kBulwark), {{"research_id", kBulwark}, {"level", 1}});
    });
    EXPECT_EQ(call("city/start_research", start(kCommand)), "");
    EXPECT_EQ(research(kCommand)["level"].integer(), 2);
}

// The request names only the linear research; the server works out which study and level come
// next, and each call buys one level at once, without a wait.
TEST_F(ResearchRules, ALinearResearchIsBoughtLevelByLevelRankByRankForItsSilver) {
    constexpr int kFireBolt = 1101;
    constexpr int kMend = 1102;
    const Value training{{"linear_research_uid", "lr_eda_training"}};
    EXPECT_NE(call("city/buy_linear_research_level", {{"linear_research_uid", "lr_nothing"}}), "");
    const double silver = balance("cur_coin");
    EXPECT_EQ(call("city/buy_linear_research_level", training), "");
    EXPECT_EQ(research(kFireBolt)["level"].integer(), 1);
    EXPECT_EQ(balance("cur_coin"), silver - 100);
    EXPECT_EQ(call("city/buy_linear_research_level", training), "research_error_requirements")
        << "the second level asks for a hero of level 3";
    EXPECT_EQ(balance("cur_coin"), silver - 100) << "nothing is charged for a refusal";

    // The level asked for is the first hero's: another hero that leads at level 5 does not count.
    server->change(userId, [](Call& call) {
        call.player.set("hero", "1", {{"is_active", 0}});
        call.player.set("hero", "2", {{"id", 2}, {"level", 5}, {"status", 0}, {"is_active", 1}});
    });
    EXPECT_EQ(call("city/buy_linear_research_level", training), "research_error_requirements");
    server->change(userId, [](Call& call) {
        // Hero 2 is removed so that only the first hero's level can meet the requirement.
        call.player.remove("hero", "2");
        call.player.set("hero", "1", {{"is_active", 1}});
        raiseHeroTo(call, 1, 5);
    });
    // The order is the point: Fire Bolt must reach level 3 before the purchases move on to Mend.
    for (const auto& [id, level] : {std::pair{kFireBolt, 2}, {kFireBolt, 3}, {kMend, 1}, {kMend, 2}, {kMend, 3}}) {
        EXPECT_EQ(call("city/buy_linear_research_level", training), "");
        EXPECT_EQ(research(id)["level"].integer(), level) << id;
    }
    // All six levels cost 1200 together: 100 for the first and 1100 for the five bought in the
    // loop.
    EXPECT_EQ(balance("cur_coin"), silver - 1200);
    EXPECT_EQ(call("city/buy_linear_research_level", training), "research_error_top_level");
}

TEST_F(ResearchRules, CancellingLowersTheLevelAndGivesHalfTheCostsBack) {
    EXPECT_EQ(call("city/cancel_research", {{"research_id", kForestry}}), "research_error_nothing_to_cancel");
    const double food = balance("cur_food");
    EXPECT_EQ(call("city/start_research", start(kForestry)), "");
    EXPECT_EQ(call("city/cancel_research", {{"research_id", kForestry}}), "");
    const Value record = research(kForestry);
    EXPECT_EQ(record["level"].integer(), 0);
    EXPECT_FALSE(record["ends"].truthy());
    // Half the price comes back, so a net loss of 50 food means 100 was charged at the start.
    EXPECT_EQ(balance("cur_food"), food - 50);
    // Goes past the time the study would have ended, to show that a cancelled one neither
    // completes later nor grants its bonus.
    later(60);
    EXPECT_EQ(research(kForestry)["level"].integer(), 0);
    EXPECT_FALSE(player()["empirebonus"]["1"]["wood_gen"].truthy());
}

/// Every way of studying asks for a finished academy: a start, research-now, an instant plan and a linear level.
TEST_F(ResearchRules, EveryWayOfStudyingWaitsForAnAcademy) {
    setAcademy(0);
    // The third entry is used again by index below, so the order of this list matters.
    const std::pair<const char*, Value> paths[] = {
        {"city/start_research", start(kForestry)},
        {"city/research_now", {{"research_id", kForestry}, {"favor_costs_json", R"({"cur_favor": 1})"}}},
        {"city/complete_instant_research",
         {{"research_order_json", R"([{"uid": "research_t_forestry", "level": 1}])"},
          {"speedups_json", R"({"101": "1"})"}}},
        {"city/buy_linear_research_level", {{"linear_research_uid", "lr_eda_training"}}},
    };
    for (const auto& [action, params] : paths)
        EXPECT_EQ(call(action, params), "research_error_no_academy") << action;
    EXPECT_EQ(research(kForestry)["level"].integer(), 0);
    setAcademy(1);
    // The same parameters that were refused above now pass, so the academy was the only thing they
    // lacked.
    EXPECT_EQ(call("city/complete_instant_research", paths[2].second), "") << "with an academy";
}

TEST_F(ResearchRules, ResearchNowChargesThePremiumPriceAndFinishesAtOnce) {
    // A premium price of 0 is refused, though the otherwise identical request with 1 goes through.
    EXPECT_EQ(call("city/research_now", {{"research_id", kForestry}, {"favor_costs_json", R"({"cur_favor": 0})"}}),
              "research_error_no_price");
    const Value done =
        answer("city/research_now", {{"research_id", kForestry}, {"favor_costs_json", R"({"cur_favor": 1})"}});
    EXPECT_EQ(done["error"].text(), "");
    EXPECT_EQ(research(kForestry)["level"].integer(), 1);
    EXPECT_FALSE(research(kForestry)["ends"].truthy());
}

TEST_F(ResearchRules, ASpeedUpShortensTheResearchAndFinishesItWhenItCoversTheRest) {
    EXPECT_EQ(call("city/start_research", start(kForestry)), "");
    const double ends = research(kForestry)["ends"].number();
    const Value params{{"speedup_type", "Research"}, {"speedup_target", kForestry}, {"item_id", 101}, {"amount", 1}};
    // Item 101 covers a minute and Forestry's first level takes 10 seconds, so a single one
    // finishes the study with no move of the clock.
    EXPECT_EQ(call("speedup_inventory/use_speedup_item", params), "");
    EXPECT_FALSE(research(kForestry)["ends"].truthy());
    EXPECT_GT(ends, 0);
    EXPECT_EQ(research(kForestry)["level"].integer(), 1);
    // Nothing is running any more, so a second speed-up has no work to shorten.
    EXPECT_EQ(call("speedup_inventory/use_speedup_item", params), "research_error_no_work");
}

TEST_F(ResearchRules, TheInstantPlanRaisesEachStepAndNeedsSpeedUpsForItsTime) {
    // Forestry 1 and 2 and Masonry 1 take 10 + 20 + 20 seconds; the 1-minute speed-up covers them.
    const Value plan{{"research_order_json",
                      R"([{"uid": "research_t_forestry", "level": 1}, {"uid": "research_t_forestry", "level": 2},
                          {"uid": "research_t_masonry", "level": 1}])"},
                     {"speedups_json", R"({"101": "1"})"},
                     {"costs_json", "{}"}};
    EXPECT_EQ(call("city/complete_instant_research",
                   {{"research_order_json", plan["research_order_json"]}, {"speedups_json", "{}"}}),
              "research_error_items");
    // Forestry is still at level 0, so a plan that opens with level 2 leaves out a step.
    const Value skipping{{"research_order_json", R"([{"uid": "research_t_forestry", "level": 2}])"},
                         {"speedups_json", R"({"101": "1"})"}};
    EXPECT_EQ(call("city/complete_instant_research", skipping), "research_error_plan");
    const Value otherTree{{"research_order_json",
                           R"([{"uid": "research_t_forestry", "level": 1}, {"uid": "research_c_drill", "level": 1}])"},
                          {"speedups_json", R"({"101": "1"})"}};
    EXPECT_EQ(call("city/complete_instant_research", otherTree), "research_error_plan");

    // The steps count in order: Masonry needs Forestry, which this same plan supplies. The plan
    // opens at Forestry 1, the level that is next only if the refused plans raised nothing.
    EXPECT_EQ(call("city/complete_instant_research", plan), "");
    EXPECT_EQ(research(kForestry)["level"].integer(), 2);
    EXPECT_EQ(research(kMasonry)["level"].integer(), 1);
    EXPECT_NEAR(player()["empirebonus"]["1"]["stone_gen"].number(), 0.05, 1e-9);
}

TEST_F(ResearchRules, ALevelThatRewardsAChestPutsItInTheInventory) {
    server->change(userId, [](Call& call) {
        // Forestry is there because Masonry asks for it, and Masonry stands at 1 so that the start
        // below is for level 2, the one with the chest.
        call.player.set("research", std::to_string(kForestry), {{"level", 1}});
        call.player.set("research", std::to_string(kMasonry), {{"level", 1}});
    });
    const double chests = items(404);
    EXPECT_EQ(call("city/start_research", start(kMasonry)), "");
    later(60);
    EXPECT_EQ(research(kMasonry)["level"].integer(), 2);
    EXPECT_EQ(items(404), chests + 1);
}

/// A boost of the empire's scope is the empire's to carry: its study speed shortens a study begun while it runs, and it
/// leaves with its time.
TEST_F(ResearchRules, AnEmpireBoostShortensTheStudiesBegunWhileItRuns) {
    constexpr int kCharter = 325;
    // Reads the record afresh on each use, and only makes sense while the study runs, as the end
    // time is cleared once it is done.
    const auto duration = [&] { return research(kForestry)["ends"].number() - research(kForestry)["starts"].number(); };
    const auto studySpeed = [&] { return player()["citybonus"]["1"]["research_speed"].number(); };
    ASSERT_EQ(call("city/start_research", start(kForestry)), "");
    const double plain = duration();
    // The speed before the boost is already above zero, so the boost is measured as a difference
    // from it.
    const double academy = studySpeed();
    EXPECT_GT(academy, 0);
    server->change(userId, [](Call& call) {
        // Sets Forestry back to level 0 and idle, so both durations are for the same level.
        call.player.set("research", std::to_string(kForestry), {{"level", 0}, {"starts", false}, {"ends", false}});
        call.player.set("EmpireInventory", std::to_string(kCharter), {{"item_id", kCharter}, {"item_count", 1}});
    });

    ASSERT_EQ(call("inventory/use_buff_item", {{"item_id", kCharter}}), "");
    EXPECT_EQ(player()["EmpireBuff"]["30"]["status"].integer(), 1);
    EXPECT_FALSE(player()["citybuff"]["1.30"].isPresent()) << "the city carries none";
    // The boost adds 0.1 to the study speed while it runs.
    EXPECT_NEAR(studySpeed(), academy + 0.1, 1e-9);
    ASSERT_EQ(call("city/start_research", start(kForestry)), "");
    EXPECT_LT(duration(), plain);

    // An hour and a minute later the boost's record is gone and the speed is back to its earlier
    // value.
    later(3600 + 60);
    EXPECT_FALSE(player()["EmpireBuff"]["30"].isPresent());
    EXPECT_NEAR(studySpeed(), academy, 1e-9);
}

} // namespace
} // namespace veldrane::sandbox
