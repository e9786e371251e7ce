#include "support/AllianceRules.h"

#include <cmath>
#include <functional>

// The bots' part in their alliance: the helps that they ask for and give, and the rallies that they lead and join,
// as a player who joins them meets them.

namespace veldrane::sandbox {
namespace {

/// The helps that the player's session heard its own requests open with, by type.
std::multiset<int> askedTypes(const std::vector<Value>& asked) {
    std::multiset<int> types;
    for (const Value& help : asked)
        types.insert(help["help_type"].integer());
    return types;
}

TEST_F(AllianceRulesTest, ABotAsksItsAllianceForHelpWithTheBuildingStudyAndHealingThatItBegins) {
    const std::string move = "test/move";
    for (const char* name : {"one", "two"})
        ASSERT_EQ(errorOf(call(name, "alliance/join_or_apply_alliance_by_tag", {{"tag", "IRW"}})), "");
    const Value academy = dataOf(call("one", "test/kind", {{"uid", "building_c_urban_academy"}}));

    // Without an academy the move to study builds one first, once the stronghold allows it, and asks for help with
    // the building.
    EXPECT_EQ(errorOf(call("one", move.c_str(), {{"move", "study"}})), "building_error_requirements");
    call("one", "test/set", {{"table", "building"}, {"key", "1.1"}, {"record", json::encode({{"level", 5}})}});
    ASSERT_EQ(errorOf(call("one", move.c_str(), {{"move", "study"}})), "");
    std::string academySlot;
    for (const auto& [key, building] : records(1, "building").fields())
        if (building["building_id"] == academy)
            academySlot = std::string(key);
    ASSERT_FALSE(academySlot.empty()) << "no academy was begun";
    std::vector<Value> asked = events("one", "EVENT_ALLIANCE_HELP_OWNER_REQUEST_HELP");
    ASSERT_EQ(askedTypes(asked), (std::multiset<int>{1}));
    EXPECT_EQ("1." + asked[0]["item_id"].text(), academySlot);
    EXPECT_EQ(events("two", "EVENT_ALLIANCE_HELP_REQUESTED").size(), 1u) << "the ally hears of the ask";
    EXPECT_EQ(errorOf(call("one", move.c_str(), {{"move", "study"}})), "research_error_requirements")
        << "one academy is enough, and nothing is studied while it is built";

    // Once it stands, a study begins there, and its help is asked.
    clock = records(1, "building")[Key(academySlot)]["ends"].number() + 1;
    server->tick();
    ASSERT_EQ(errorOf(call("one", move.c_str(), {{"move", "study"}})), "");
    int studied = 0;
    for (const auto& [key, research] : records(1, "research").fields())
        if (research["ends"].number() > clock)
            studied = Value(std::string_view(key)).integer();
    ASSERT_NE(studied, 0) << "no study runs";
    asked = events("one", "EVENT_ALLIANCE_HELP_OWNER_REQUEST_HELP");
    ASSERT_EQ(askedTypes(asked), (std::multiset<int>{2}));
    EXPECT_EQ(asked[0]["item_id"], studied);

    // The wounded are healed as far as the barracks have room, and the hospital's healing is asked for.
    EXPECT_EQ(errorOf(call("one", move.c_str(), {{"move", "heal"}})), "hospital_error_count") << "no room";
    call("one", "test/set",
         {{"table", "citybonus"}, {"key", "barracks"}, {"record", json::encode({{"max_troop_count", 130}})}});
    ASSERT_EQ(errorOf(call("one", move.c_str(), {{"move", "heal"}})), "");
    EXPECT_GT(records(1, "healing")["1"]["ends"].number(), clock);
    asked = events("one", "EVENT_ALLIANCE_HELP_OWNER_REQUEST_HELP");
    ASSERT_EQ(askedTypes(asked), (std::multiset<int>{4}));
    EXPECT_EQ(asked[0]["item_id"], 2) << "the hospital's place";
    EXPECT_EQ(errorOf(call("one", move.c_str(), {{"move", "heal"}})), "hospital_error_busy");

    // A turn of asking finds nothing left to ask for; a job begun by other means is asked for on it.
    EXPECT_EQ(errorOf(call("one", move.c_str(), {{"move", "ask_for_help"}})), "alliance_help_error_not_running");
    const int slot = startUpgrade("one", 1);
    ASSERT_EQ(errorOf(call("one", move.c_str(), {{"move", "ask_for_help"}})), "");
    asked = events("one", "EVENT_ALLIANCE_HELP_OWNER_REQUEST_HELP");
    ASSERT_EQ(askedTypes(asked), (std::multiset<int>{1}));
    EXPECT_EQ(asked[0]["item_id"], slot);

    // A bot of no alliance asks no one.
    ASSERT_EQ(errorOf(call("two", "alliance/leave_alliance")), "");
    call("two", "test/set",
         {{"table", "citybonus"}, {"key", "barracks"}, {"record", json::encode({{"max_troop_count", 130}})}});
    ASSERT_EQ(errorOf(call("two", move.c_str(), {{"move", "heal"}})), "");
    EXPECT_TRUE(events("two", "EVENT_ALLIANCE_HELP_OWNER_REQUEST_HELP").empty());
}

TEST_F(AllianceRulesTest, ANewMemberOfABotsAllianceSoonSeesAnAskGivesHelpAndIsHelpedInTurn) {
    server->controlKingdom({.seed = 1, .botCount = 30, .paused = false});
    sessions["new"] = server->startSession("new")["session"]["key"].text();
    const int self = 3;
    ASSERT_EQ(errorOf(call("new", "alliance/join_or_apply_alliance_by_tag", {{"tag", "IRW"}})), "");
    const auto waitFor = [&](double seconds, const std::function<bool()>& done) {
        for (double waited = 0; waited < seconds; waited += 10) {
            if (done())
                return true;
            clock += 10;
            server->tick();
        }
        return done();
    };

    // The allies ask at a player's pace: the first within minutes of joining, and through the hour one at least
    // stands open more often than not, never a flood.
    Value offered;
    const auto offers = [&] {
        offered = dataOf(call("new", "alliance/get_alliance_help_list"))["help_requests"];
        return !offered.empty();
    };
    ASSERT_TRUE(waitFor(600, offers)) << "no ally asked for help in ten minutes";
    int minutesOffered = 0;
    std::size_t mostOffered = 0;
    for (int minute = 0; minute < 60; ++minute) {
        waitFor(60, [] { return false; });
        minutesOffered += offers();
        mostOffered = std::max(mostOffered, offered.size());
    }
    EXPECT_GE(minutesOffered, 30);
    EXPECT_LE(mostOffered, 6u);
    ASSERT_TRUE(waitFor(600, offers));
    Value help;
    for (const auto& [helpId, entry] : offered.fields())
        help = help.isPresent() ? help : entry;
    const int bot = help["user_id"].integer();
    EXPECT_GE(bot, GameServer::kFirstBotId);
    const char* table = help["help_type"] == 2 ? "research" : help["help_type"] == 4 ? "healing" : "building";
    const std::string key = help["help_type"] == 2   ? help["item_id"].text()
                            : help["help_type"] == 4 ? "1"
                                                     : "1." + help["item_id"].text();
    const double ends = server->savedPlayer(bot)["records"][table][Key(key)]["ends"].number();
    events("new", "EVENT_ALLIANCE_HELPED");

    // The player's help takes a minute off the bot's work, counts, and earns loyalty.
    const Value given = dataOf(call("new", "alliance/help_all"));
    ASSERT_GE(given["helped"].integer(), 1);
    EXPECT_EQ(server->savedPlayer(bot)["records"][table][Key(key)]["ends"].number(), std::max(clock, ends - 60));
    bool counted = false;
    for (const Value& helped : events("new", "EVENT_ALLIANCE_HELPED"))
        if (const Value data = helped["help_data"][Key(help["help_id"].text())]; data.isPresent())
            counted = data["help_count"] == help["help_count"].integer() + 1 && data["helper_user_id"] == self;
    EXPECT_TRUE(counted) << "the help was not counted";
    EXPECT_EQ(records(self, "empire")["1"]["loyalty"].number(), 10 * given["helped"].number());
    EXPECT_FALSE(dataOf(call("new", "alliance/get_alliance_help_list"))["help_requests"][Key(help["help_id"].text())])
        << "a help given is offered no more";

    // The player's own ask is answered by the bots on their turns.
    const double studyEnds = clock + 3600;
    call("new", "test/set",
         {{"table", "research"},
          {"key", "40"},
          {"record", json::encode({{"level", 2}, {"starts", clock}, {"ends", studyEnds}, {"start_time", clock}})}});
    ASSERT_EQ(errorOf(call("new", "alliance/help_request", {{"help_type", 2}, {"item_id", 40}})), "");
    ASSERT_TRUE(waitFor(1800, [&] { return records(self, "research")["40"]["ends"].number() < studyEnds; }))
        << "no ally helped in half an hour";
    EXPECT_EQ(std::fmod(studyEnds - records(self, "research")["40"]["ends"].number(), 60), 0)
        << "each help is a minute";
}

TEST_F(AllianceRulesTest, ThePlayersRallyIsJoinedByTheBotsOfItsAllianceAndABotsRallyByThePlayer) {
    server->controlKingdom({.seed = 1, .botCount = 30, .paused = true});
    sessions["new"] = server->startSession("new")["session"]["key"].text();
    const int self = 3;
    ASSERT_EQ(errorOf(call("new", "alliance/join_or_apply_alliance_by_tag", {{"tag", "IRW"}})), "");
    // Every city's shield as a new player is over.
    clock += kNewPlayerShield + 1;
    std::vector<int> allies;
    int rival = 0;
    server->change(self, [&](Call& change) {
        for (const Value& member : change.kingdom.records("alliance_member", "1."))
            if (member["user_id"].integer() != self)
                allies.push_back(member["user_id"].integer());
        for (int bot = GameServer::kFirstBotId; bot < GameServer::kFirstBotId + 30 && rival == 0; ++bot)
            if (change.kingdom.record("membership", std::to_string(bot))["alliance_id"].integer() != 1)
                rival = bot;
    });
    ASSERT_GE(allies.size(), 2u);
    ASSERT_NE(rival, 0);
    const auto warsOf = [&](const std::string& who) { return dataOf(call(who, "alliancewar/get_war_list"))["1"]; };
    const auto placesOf = [&](const Value& war) {
        return dataOf(call("new", "alliancewar/get_war_info",
                           {{"war_id", war["war_id"]}, {"attacker_id", war["alliance_id"]}}))["slots"]
            .size();
    };

    // The player's rally on a rival bot's city gathers, and the allies join it on their turns, each once.
    const Value map = server->savedPlayer(rival)["records"]["city"]["1"]["map"];
    ASSERT_EQ(errorOf(call("new", "alliancewar/declare_war",
                           {{"province_id", map["province_id"]},
                            {"chunk_id", map["chunk_id"]},
                            {"tile_id", map["tile_id"]},
                            {"rally_time_option", 3},
                            {"troops", json::encode(Value{{"1", 20}})}})),
              "");
    ASSERT_EQ(warsOf("new").size(), 1u);
    const Value led = warsOf("new").at(0);
    EXPECT_EQ(placesOf(led), 1u) << "the leader's own";
    server->takeBotTurn(allies[0], "join_rally");
    EXPECT_EQ(placesOf(led), 2u) << "an ally joined";
    server->takeBotTurn(allies[0], "join_rally");
    EXPECT_EQ(placesOf(led), 2u) << "an ally joins once";
    server->takeBotTurn(allies[1], "join_rally");
    EXPECT_EQ(placesOf(led), 3u);
    ASSERT_EQ(errorOf(call("new", "alliancewar/cancel_war",
                           {{"alliance_id", led["alliance_id"]}, {"war_id", led["war_id"]}})),
              "");

    // An ally's rally reaches the player, who joins it.
    events("new", "EVENT_WAR_RALLY_BEGAN");
    for (std::size_t ally = 0; ally < allies.size() && warsOf("new").empty(); ++ally)
        server->takeBotTurn(allies[ally], "rally");
    ASSERT_EQ(warsOf("new").size(), 1u) << "no ally led a rally";
    EXPECT_EQ(events("new", "EVENT_WAR_RALLY_BEGAN").size(), 1u) << "the player hears of it";
    const Value theirs = warsOf("new").at(0);
    ASSERT_EQ(errorOf(call("new", "alliancewar/join_war",
                           {{"war_id", theirs["war_id"]},
                            {"alliance_id", theirs["alliance_id"]},
                            {"troops", json::encode(Value{{"1", 10}})}})),
              "");
    EXPECT_EQ(placesOf(theirs), 2u);
    EXPECT_EQ(events("new", "EVENT_MARCH_RESULT").back()["army_type"], "rally");
}

} // namespace
} // namespace veldrane::sandbox
