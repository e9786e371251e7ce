/*
 * Runs the sandbox game server in-process and checks what the alliance rules answer, store and
 * send when several players call them. A fixture builds a kingdom from the installed game content,
 * opens two sessions and adds a few test actions that write records or run a bot's move on demand.
 * Each test sends actions through the session helper, reads the first message as the answer and
 * the later ones as events, and compares them with the saved records of the players, looked up by
 * user id. Time is a plain number that the tests move forward; work that falls due, such as
 * marches arriving or repairs ending, is then carried out by a tick of the server. Later steps in
 * a test build on the state and the clock that earlier steps left, so their order matters.
 */
#include "base/Json.h"
#include "platform/app/Process.h"
#include "platform/device/Digest.h"
#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/HostilePolicy.h"
#include "sandbox/rules/Inventory.h"
#include "sandbox/rules/Marches.h"
#include "sandbox/rules/WorldLayout.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>

namespace veldrane::sandbox {
namespace {

/// Two players of the sample kingdom, without bots, calling the alliance's rules.
class AllianceRulesTest : public testing::Test {
protected:
    // The rules are taken first, then the test actions are added, and the server is built from the
    // finished set after that. The server sits in an optional because it can't be constructed
    // until this body has filled the rules. Sessions come last, since they need a running kingdom.
    AllianceRulesTest() {
        rules = allRules();
        // Does nothing itself. A call to it still counts as a turn of the player, so the tests use
        // it to collect waiting events and to let the work that hangs on a player's turn take
        // place.
        rules.actions["test/noop"] = [](Call&) { return Value(); };
        // Writes a record straight into one of the calling player's tables, past every game rule
        // and cost. The record arrives as JSON text, which is why callers wrap it in json::encode.
        // The tests use it to reach states that would take long play, such as a running research
        // or a spent daily allowance.
        rules.actions["test/set"] = [](Call& call) {
            call.player.set(call.text("table"), call.text("key"), call.json("record"));
            return Value();
        };
        rules.actions["test/kind"] = [](Call& call) { return call.row("Building", "uid", call.text("uid"))["id"]; };
        // Answers the numeric id of a buff from its text uid, so that a test can store a city buff
        // record without fixing the sheet's number in its own code.
        rules.actions["test/buff"] = [](Call& call) { return call.row("Buff", "uid", call.text("uid"))["id"]; };
        rules.actions["test/balance"] = [](Call& call) { return Value(balanceOf(call, call.text("uid"))); };
        // The caller takes a bot's turn of that move.
        rules.actions["test/move"] = [this](Call& call) {
            // Walks the bot moves and runs those whose name matches the parameter, acting as the
            // calling player. Errors raised inside a move come back as the answer's error, which
            // is how the rally tests see their refusals. A name that matches no move runs nothing
            // and answers without an error, so the effect of a move has to be checked separately.
            for (const Rules::BotMove& move : rules.botMoves) {
                if (move.name == call.text("move")) {
                    // The dice are built anew with the same argument for each run, so no state of
                    // theirs carries over from one move to the next.
                    Dice dice(3);
                    move.move(call, dice);
                }
            }
            return Value();
        };
        server.emplace(state.path(), content, rules, "wss://127.0.0.1/realtime");
        // The server asks the fixture for the time through this callback, so a change to the clock
        // member is seen at the next call or tick. Nothing else in the fixture moves time on, and
        // two calls without a change between them happen at the same second.
        server->useClock([this] { return clock; });
        // With no bots, the players are the ones whose sessions the tests start. The kingdom still
        // has alliances of its own: the tag IRW, which many tests join, is not founded by any of
        // them.
        server->controlKingdom({.seed = 1, .botCount = 0, .paused = true});
        // The order of these names matters. The tests address the first session's records as user
        // 1 and the second's as user 2, and the sessions they start later follow on as 3, 4 and so
        // forth in the order of their start.
        for (const char* name : {"one", "two"})
            sessions[name] = server->startSession(name)["session"]["key"].text();
    }

    // Params is taken by value because the session key is added to it; a caller's constant map can
    // be sent several times unchanged. The name must already have a session in the map, so further
    // players need startSession first. The result is a list of messages, with the action's own
    // answer at index 0.
    Value call(const std::string& who, const std::string& action, Value params = Value::map()) {
        params.set("_session", sessions[who]);
        return server->call(action, params);
    }
    // Reads the error of the answer itself, which is an empty text when the action succeeded. Some
    // refusals travel inside the data instead, as a full rally's does, and those have to be read
    // through dataOf.
    std::string errorOf(const Value& messages) const { return messages.at(0)["content"]["error"].text(); }
    Value dataOf(const Value& messages) const { return messages.at(0)["content"]["data"]; }
    /// A building's record names its kind by the sheet's id, as the city's own build leaves it.
    Value embassyId() { return dataOf(call("two", "test/kind", {{"uid", "building_c_urban_embassy"}})); }

    /// The events that the player's session has been sent since it last called, by name.
    std::vector<Value> events(const std::string& who, const std::string& name) {
        // Any call brings the waiting events along, so the empty action is enough to fetch them.
        // Message 0 is that action's answer, hence the loop from 1. The tests don't take an event
        // as gone once it has been read: the count of ended rallies goes from 1 to 2 over two
        // reads, and repeated reads of one name usually look at the last entry.
        const Value messages = call(who, "test/noop");
        std::vector<Value> found;
        for (std::size_t i = 1; i < messages.size(); ++i)
            if (messages.at(i)["type"] == "event" && messages.at(i)["content"]["name"] == name)
                found.push_back(messages.at(i)["content"]["data"]);
        return found;
    }

    // Reads the saved state by user id and without a session, so looking at a player's tables does
    // not count as a turn of that player. That lets a test see what one member's action changed in
    // another member's records before the other has called again.
    Value records(int userId, const char* classKey) { return server->savedPlayer(userId)["records"][classKey]; }

    /// Gives the player a rally-time bonus of that share of the gathering, as a research of it would.
    void shortenRallies(const std::string& who, double share) {
        // ASSERT macros return from the function they stand in, which is why this helper is void,
        // and a failure here ends the helper but not the calling test. The share is a fraction of
        // the gathering time: 0.5 takes half of it off, 1 takes off all of it.
        ASSERT_EQ(errorOf(call(who, "test/set",
                               {{"table", "citybonus"},
                                {"key", "rally"},
                                {"record", json::encode(Value{{"time_reduction_rally", share}})}})),
                  "");
    }

    /// Starts the upgrade of one of the player's idle buildings and answers its slot.
    int startUpgrade(const std::string& who, int userId) {
        // Building keys have the form city, dot, slot, so cutting two characters from "1.12"
        // leaves "12", which Value then turns into the number 12. Empty plots, with a kind of 0 or
        // less, and buildings already at work are skipped. The rest are tried in turn until the
        // server accepts one, because a building may still fall short of the requirements of its
        // upgrade.
        for (const auto& [key, building] : records(userId, "building").fields()) {
            if (building["building_id"].integer() <= 0 || building["ends"])
                continue;
            const int slot = Value(std::string_view(key).substr(2)).integer();
            if (errorOf(call(who, "city/upgrade", {{"slot_id", slot}})).empty())
                return slot;
        }
        // ASSERT macros can't be used in a function that returns a value, so the failure is
        // recorded this way and the helper answers 0. The test goes on after it, with a slot that
        // names no building found here.
        ADD_FAILURE() << "no building could be upgraded";
        return 0;
    }

    // Members are destroyed in the reverse of this order: the server goes first, then the rules,
    // the content and last the directory that holds its saved state. A server declared above them
    // would outlive what it was built with.
    TemporaryDirectory state;
    // Loaded anew for each test, as the whole fixture is. The test of the province bonus changes a
    // row of the research sheet in place, and this keeps the change from reaching other tests.
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    Rules rules;
    std::optional<GameServer> server;
    std::map<std::string, std::string> sessions;
    // Seconds, as a double. Tests move it by adding to it or by setting it to a record's stored
    // end time plus one, which puts it just past the moment when something falls due.
    double clock = 1'800'000'000;
};

// Follows one membership from founding to a second join. The founder pays 300 favor, gets rank 5
// and a tag in capitals although it was typed as "owl"; the joiner finds the alliance with "Owl",
// so tags are matched without regard to case. The favor read before each step is the base for the
// sums, which keeps them independent of a new player's starting amount.
TEST_F(AllianceRulesTest, FoundingChargesBelowTheFreeLevelAndAnotherJoinsByTag) {
    const double favor = records(1, "user")["1"]["favor"].number();
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "owl"}})), "");
    EXPECT_EQ(records(1, "user")["1"]["favor"].number(), favor - 300);
    const std::vector<Value> created = events("one", "EVENT_ALLIANCE_CREATED");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0]["tag"], "OWL");
    EXPECT_EQ(created[0]["member_rank"], 5);

    EXPECT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Again"}, {"tag", "AGN"}})),
              "alliance_error_already_member");
    EXPECT_EQ(errorOf(call("two", "alliance/create_alliance", {{"name", "Other"}, {"tag", "OWL"}})),
              "alliance_error_tag_taken");
    EXPECT_EQ(errorOf(call("two", "alliance/join_or_apply_alliance_by_tag", {{"tag", "XYZ"}})),
              "alliance_error_tag_not_found");
    // Taken before the first join, and used again at the end of the test. The first join adds 200
    // favor. After leaving and joining once more the sum is still this value plus 200, so the
    // reward hangs on the player's history and not on the membership.
    const double joinersFavor = records(2, "user")["2"]["favor"].number();
    ASSERT_EQ(errorOf(call("two", "alliance/join_or_apply_alliance_by_tag", {{"tag", "Owl"}})), "");
    const std::vector<Value> joined = events("two", "EVENT_ALLIANCE_JOINED");
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_EQ(joined[0]["first_alliance"], 1);
    EXPECT_EQ(records(2, "user")["2"]["favor"].number(), joinersFavor + 200) << "the first alliance's reward is paid";
    EXPECT_EQ(joined[0]["size"], 2);
    const std::vector<Value> seen = events("one", "EVENT_ALLIANCE_MEMBER_UPDATE");
    ASSERT_FALSE(seen.empty());
    // The last update is looked at because the founder may have been sent more than one. It names
    // the kind of change and the member's user id, here 2 for the joiner.
    EXPECT_EQ(seen.back()["event"], "join");
    EXPECT_EQ(seen.back()["member_id"], 2);

    EXPECT_EQ(errorOf(call("two", "alliance/change_rank", {{"member_id", 1}, {"rank", 1}})),
              "alliance_error_rank_not_allowed");
    ASSERT_EQ(errorOf(call("one", "alliance/change_rank", {{"member_id", 2}, {"rank", 3}})), "");
    EXPECT_EQ(events("two", "EVENT_ALLIANCE_PROMOTED").at(0)["rank_index"], 3);

    ASSERT_EQ(errorOf(call("two", "alliance/leave_alliance")), "");
    EXPECT_EQ(events("two", "EVENT_ALLIANCE_LEFT").size(), 1u);
    EXPECT_EQ(errorOf(call("two", "alliance/leave_alliance")), "alliance_error_not_member");
    ASSERT_EQ(errorOf(call("two", "alliance/join_or_apply_alliance_by_tag", {{"tag", "Owl"}})), "");
    EXPECT_EQ(records(2, "user")["2"]["favor"].number(), joinersFavor + 200) << "only the first alliance pays";
}

// The alliance's power is stored as a copy in each member's own records, under the alliance's id.
// This test checks that the copy equals the sum of the members' powers, that it follows a change
// made by one member, and that a leave both removes the leaver's copy and lowers the total for
// those who stay.
TEST_F(AllianceRulesTest, EachMembersCopyOfTheAlliancesStatisticsFollowsTheMembersPowerAndGoesWithALeave) {
    const auto power = [this](int userId) { return records(userId, "empire")["1"]["power"].number(); };
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "owl"}})), "");
    ASSERT_EQ(errorOf(call("two", "alliance/join_or_apply_alliance_by_tag", {{"tag", "OWL"}})), "");
    call("one", "test/noop");
    const Value stats = records(1, "AllianceStats");
    std::vector<std::string> held;
    for (const auto& [key, record] : stats.fields())
        held.emplace_back(key);
    // The single key of the table is the alliance's id, and the rest of the test uses it to find
    // the record. A second entry here would mean that a copy of some other alliance was held too.
    ASSERT_EQ(held.size(), 1u);
    const std::string allianceId = held[0];
    EXPECT_EQ(stats[Key(allianceId)]["power"].number(), power(1) + power(2));
    EXPECT_EQ(stats[Key(allianceId)]["vassal_owned"], 0);

    // A member whose power grows, by a hundred swordsmen more, shares the alliance's new power on its next turns.
    const double troops = records(2, "city_unit")["1.1"]["unit_count"].number();
    call("two", "test/set",
         {{"table", "city_unit"}, {"key", "1.1"}, {"record", json::encode({{"unit_count", troops + 100}})}});
    // Read after the troops were written but before the player's next turn, so it is still the old
    // power: the write alone does not recount it. The two empty calls then bring it up by 100
    // units times 2 points, which gives the 200 expected below.
    const double before = power(2);
    call("two", "test/noop");
    call("two", "test/noop");
    ASSERT_EQ(power(2), before + 200) << "a swordsman's power is 2";
    // Player one has made no call since the troops were added. The new total reached its copy
    // through the other member's turns, so the sharing writes into every member's records and does
    // not wait for each to come by.
    EXPECT_EQ(records(1, "AllianceStats")[Key(allianceId)]["power"].number(), power(1) + power(2));

    ASSERT_EQ(errorOf(call("two", "alliance/leave_alliance")), "");
    call("two", "test/noop");
    call("one", "test/noop");
    EXPECT_FALSE(records(2, "AllianceStats")[Key(allianceId)].isPresent()) << "a leaver keeps no copy of it";
    EXPECT_EQ(records(1, "AllianceStats")[Key(allianceId)]["power"].number(), power(1));
}

/// Time played counts from each player's own start: the one who came first leads, whatever its id.
TEST_F(AllianceRulesTest, TimePlayedCountsFromEachPlayersOwnStart) {
    // The two first players are given 600 seconds before the third arrives, then all get 60 more.
    // The newcomer therefore shows 60 and the others 660. If the time were counted from a common
    // start, all three values would be equal.
    clock += 600;
    sessions["three"] = server->startSession("three")["session"]["key"].text();
    clock += 60;
    const Value board = dataOf(call("three", "leaderboard/get_leaderboard", {{"leaderboard_key", "online_time"}}));
    ASSERT_EQ(board["rows"].size(), 3u);
    EXPECT_EQ(board["rows"].at(2)["user_id"], board["me"]["user_id"]) << "the newest player comes last";
    EXPECT_EQ(board["me"]["value"], 60);
    EXPECT_EQ(board["rows"].at(0)["value"], 660);
    EXPECT_EQ(board["rows"].at(1)["value"], 660);
}

/// The alliances are ranked by what their members add up to, in the two categories that add up; a player's row names
/// the place the player holds in its alliance.
TEST_F(AllianceRulesTest, TheAlliancesLeaderboardAddsUpItsMembersAndNamesTheCallersAlliance) {
    // The same action serves two boards: with group 1 it ranks alliances, and without a group it
    // ranks players. Kill counts are written straight into the kingdom's statistics, 30 for the
    // first player and 50 for the second, so that the alliance sums can be told from the players'
    // own values.
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "owl"}})), "");
    ASSERT_EQ(errorOf(call("two", "alliance/create_alliance", {{"name", "Grey Wolves"}, {"tag", "wolf"}})), "");
    // As the profile counts the units that their battles killed.
    for (const auto& [userId, count] : {std::pair(1, 30), std::pair(2, 50)})
        server->change(userId, [userId, count](Call& call) {
            // Written to the kingdom's table and not to the player's, keyed by the user id as
            // text. Both have 10 troops lost, which makes the ratios asked for later come out as
            // the whole numbers 3 and 5.
            call.kingdom.set("player_stats", std::to_string(userId), {{"troops_killed", count}, {"troops_lost", 10}});
        });

    const Value board =
        dataOf(call("one", "leaderboard/get_leaderboard", {{"leaderboard_key", "total_kills"}, {"group_id", 1}}));
    std::vector<std::pair<std::string, double>> ranked;
    for (const Value& row : board["rows"].items())
        ranked.emplace_back(row["tag"].text(), row["value"].number());
    // The kingdom's own alliances follow with nothing to count.
    ASSERT_GE(ranked.size(), 2u);
    // The first two places belong to the alliances founded in this test. Those after them have
    // members without any kills, so each has to show 0; their number is not fixed here.
    for (std::size_t index = 2; index < ranked.size(); ++index)
        EXPECT_EQ(ranked[index].second, 0) << ranked[index].first;
    EXPECT_EQ(ranked[0], (std::pair<std::string, double>("WOLF", 50)));
    EXPECT_EQ(ranked[1], (std::pair<std::string, double>("OWL", 30)));
    EXPECT_EQ(board["rows"].at(1)["name"], "Night Owls");
    EXPECT_EQ(board["me"]["tag"], "OWL");
    EXPECT_EQ(board["me"]["rank"], 2);

    // The second joins the first's alliance, which now holds both members' kills.
    ASSERT_EQ(errorOf(call("two", "alliance/leave_alliance")), "");
    ASSERT_EQ(errorOf(call("two", "alliance/join_or_apply_alliance_by_tag", {{"tag", "OWL"}})), "");
    const Value joined =
        dataOf(call("two", "leaderboard/get_leaderboard", {{"leaderboard_key", "total_kills"}, {"group_id", 1}}));
    ASSERT_GE(joined["rows"].size(), 1u);
    EXPECT_EQ(joined["rows"].at(0)["tag"], "OWL");
    // The members' kills are added up at the time of asking: 30 and 50 make 80 as soon as the
    // second player has moved over. Its kills come along with it, although they were made before
    // it joined.
    EXPECT_EQ(joined["rows"].at(0)["value"], 80);
    EXPECT_EQ(joined["me"]["tag"], "OWL");

    const Value players = dataOf(call("two", "leaderboard/get_leaderboard", {{"leaderboard_key", "total_kills"}}));
    const Value ratios = dataOf(call("two", "leaderboard/get_leaderboard", {{"leaderboard_key", "kill_ratio"}}));
    ASSERT_GE(ratios["rows"].size(), 2u);
    EXPECT_EQ(ratios["rows"].at(0)["value"], 5) << "50 killed for 10 lost";
    EXPECT_EQ(ratios["rows"].at(1)["value"], 3);
    ASSERT_GE(players["rows"].size(), 2u);
    // The rows are ordered by kills, so the second player with 50 comes before the founder with
    // 30, although the founder holds the higher rank. The alliance rank in a row is thus a
    // property of the player shown and not of the row's place.
    EXPECT_EQ(players["rows"].at(0)["alliance_rank"], 1) << "the newest member holds the lowest place";
    EXPECT_EQ(players["rows"].at(1)["alliance_rank"], 5) << "the founder leads";

    struct Refused {
        const char* key;
        Value group;
    };
    // Each entry has one thing wrong. A ratio and the time played can't be added up over members,
    // so they have no alliance board; power is asked for with a group number other than the one
    // for alliances; and the last key names no board at all. All of them get the same error.
    for (const Refused& refused :
         {Refused{"kill_ratio", 1}, Refused{"online_time", 1}, Refused{"power", 2}, Refused{"wealth", 0}}) {
        SCOPED_TRACE(refused.key);
        EXPECT_EQ(errorOf(call("one", "leaderboard/get_leaderboard",
                               {{"leaderboard_key", refused.key}, {"group_id", refused.group}})),
                  "leaderboard_error_unknown");
    }
}

/// Only a rank that may kick sends a member out, and only one of a lower rank; the member is told, and the others hear
/// of it.
TEST_F(AllianceRulesTest, AMemberOfALowerRankIsKickedOnlyByARankThatMayKick) {
    // Two separate checks stand between a player and a kick: the target must be of a lower rank,
    // and the kicker's rank must carry the right. The first part of the test fails the rank
    // comparison, the last part fails the right, and the two give different errors.
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "OWL"}})), "");
    ASSERT_EQ(errorOf(call("two", "alliance/join_or_apply_alliance_by_tag", {{"tag", "OWL"}})), "");
    EXPECT_EQ(errorOf(call("two", "alliance/kick_member", {{"member_id", 1}})), "alliance_error_rank_not_allowed");
    ASSERT_EQ(errorOf(call("one", "alliance/change_rank", {{"member_id", 2}, {"rank", 3}})), "");
    // Even at rank 3 the member is told that the rank is not allowed, not that it lacks
    // permission. The comparison with the target's rank, here the leader's 5, is therefore decided
    // before the right to kick.
    EXPECT_EQ(errorOf(call("two", "alliance/kick_member", {{"member_id", 1}})), "alliance_error_rank_not_allowed");
    EXPECT_EQ(errorOf(call("one", "alliance/kick_member", {{"member_id", 1}})), "alliance_error_member_not_found")
        << "the leader leaves by the page's own button";
    EXPECT_EQ(errorOf(call("one", "alliance/kick_member", {{"member_id", 99}})), "alliance_error_member_not_found");

    ASSERT_EQ(errorOf(call("one", "alliance/kick_member", {{"member_id", 2}})), "");
    EXPECT_EQ(events("two", "EVENT_ALLIANCE_KICKED").size(), 1u);
    EXPECT_EQ(events("two", "EVENT_ALLIANCE_LEFT").size(), 0u);
    const std::vector<Value> seen = events("one", "EVENT_ALLIANCE_MEMBER_UPDATE");
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back()["event"], "kick");
    EXPECT_EQ(seen.back()["member_id"], 2);
    EXPECT_EQ(dataOf(call("one", "alliance/get_members"))["members"].size(), 1u);
    EXPECT_EQ(errorOf(call("two", "alliance/get_members")), "alliance_error_not_member");
    EXPECT_EQ(errorOf(call("one", "alliance/kick_member", {{"member_id", 2}})), "alliance_error_member_not_found");
    // A rank below the kick's may not send anyone out.
    ASSERT_EQ(errorOf(call("two", "alliance/join_or_apply_alliance_by_tag", {{"tag", "OWL"}})), "");
    ASSERT_EQ(errorOf(call("one", "alliance/change_rank", {{"member_id", 2}, {"rank", 4}})), "");
    sessions["three"] = server->startSession("three")["session"]["key"].text();
    ASSERT_EQ(errorOf(call("three", "alliance/join_or_apply_alliance_by_tag", {{"tag", "OWL"}})), "");
    ASSERT_EQ(errorOf(call("one", "alliance/change_rank", {{"member_id", 2}, {"rank", 3}})), "");
    // Now the target is a newcomer of rank 1, so the comparison with rank 3 passes and the missing
    // right is what refuses the kick. The member was lifted to rank 4 and set back to 3 just
    // before, so the rank held at the time of the call is what counts.
    EXPECT_EQ(errorOf(call("two", "alliance/kick_member", {{"member_id", 3}})), "alliance_error_no_permission");
}

/// Only the leader's rank may disband: every member is taken out and told, the one who disbanded too, and the tag is
/// free for a new alliance.
TEST_F(AllianceRulesTest, OnlyTheLeaderDisbandsAndEveryMemberIsToldAndLeftWithoutIt) {
    EXPECT_EQ(errorOf(call("one", "alliance/disband_alliance")), "alliance_error_not_member");
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "OWL"}})), "");
    ASSERT_EQ(errorOf(call("two", "alliance/join_or_apply_alliance_by_tag", {{"tag", "OWL"}})), "");
    sessions["three"] = server->startSession("three")["session"]["key"].text();
    ASSERT_EQ(errorOf(call("three", "alliance/join_or_apply_alliance_by_tag", {{"tag", "OWL"}})), "");
    ASSERT_EQ(errorOf(call("one", "alliance/change_rank", {{"member_id", 2}, {"rank", 4}})), "");
    // Rank 4 is the highest below the leader's 5 and is still refused, which leaves the right to
    // disband with rank 5 alone. The size check after it makes sure that the refusal comes before
    // anyone is taken out.
    EXPECT_EQ(errorOf(call("two", "alliance/disband_alliance")), "alliance_error_no_permission");
    EXPECT_EQ(dataOf(call("two", "alliance/get_members"))["members"].size(), 3u) << "a refused disband keeps all";

    ASSERT_EQ(errorOf(call("one", "alliance/disband_alliance")), "");
    for (const char* who : {"one", "two", "three"}) {
        SCOPED_TRACE(who);
        EXPECT_EQ(events(who, "EVENT_ALLIANCE_DISBANDED").size(), 1u);
        EXPECT_EQ(events(who, "EVENT_ALLIANCE_LEFT").size(), 0u);
        EXPECT_EQ(events(who, "EVENT_ALLIANCE_RECEIVED_OWNERSHIP").size(), 0u) << "nobody inherits it";
        EXPECT_EQ(errorOf(call(who, "alliance/get_members")), "alliance_error_not_member");
    }
    EXPECT_EQ(errorOf(call("one", "alliance/disband_alliance")), "alliance_error_not_member");
    // A second founding with the same tag would fail with the tag-taken error if any trace of the
    // old alliance still held it. That it passes also shows that a former member is free to found
    // one of its own.
    EXPECT_EQ(errorOf(call("two", "alliance/create_alliance", {{"name", "Grey Owls"}, {"tag", "OWL"}})), "")
        << "the tag is free again";
}

/// An officer invites a player of no alliance by name; the invited player's badge counts what it holds, it turns one
/// down and takes up another, which drops the rest, and the inviting alliance hears each answer.
TEST_F(AllianceRulesTest, AnInvitationIsCountedTurnedDownTakenUpAndDroppedWithAJoin) {
    // An invitation lives on the invited player's side and is counted by its badge, while the
    // alliance hears of each change through an admin update. The test looks at both after every
    // step: a count of 0 after refusals, 1 after the first invitation, 0 after declining, 2 with
    // two alliances asking, and 0 again once one is accepted.
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "OWL"}})), "");
    const std::string oneName = records(1, "empire")["1"]["name"].text();
    const std::string twoName = records(2, "empire")["1"]["name"].text();
    const auto held = [&] { return records(2, "BadgeCounts")["1"]["alliance_outgoing_invites"].number(); };
    // Answers the kind of the latest admin update that the player got, or an empty text if there
    // was none. Since earlier updates may still be in the list, only the last one tells what the
    // step just made has caused.
    const auto heard = [&](const std::string& who) {
        const std::vector<Value> updates = events(who, "EVENT_ALLIANCE_ADMIN_UPDATE");
        return updates.empty() ? std::string() : updates.back()["event"].text();
    };

    struct Refused {
        std::string who;
        std::string name;
        std::string error;
    };
    sessions["three"] = server->startSession("three")["session"]["key"].text();
    ASSERT_EQ(errorOf(call("three", "alliance/join_or_apply_alliance_by_tag", {{"tag", "OWL"}})), "");
    // The list's type is written out because nested braces alone give a range-for nothing to
    // deduce it from. The cases are in turn: a caller without an alliance, a member whose rank may
    // not invite, a name that nobody bears, the caller's own name, and a player who already is in
    // the alliance.
    for (const Refused& refused : std::initializer_list<Refused>{
             {"two", oneName, "alliance_error_not_member"},
             {"three", twoName, "alliance_error_no_permission"},
             {"one", "nobody by that name", "alliance_error_player_not_found"},
             {"one", oneName, "alliance_error_player_not_found"},
             {"one", records(3, "empire")["1"]["name"].text(), "alliance_error_already_member"},
         })
        EXPECT_EQ(errorOf(call(refused.who, "alliance/invite", {{"name", refused.name}})), refused.error)
            << refused.who << " inviting " << refused.name;
    EXPECT_EQ(held(), 0);

    std::string upper = twoName;
    // The name is sent in capitals to show that it is looked up without regard to case. The lambda
    // takes an unsigned char because std::toupper is undefined for negative values, which a plain
    // char may hold for letters outside ASCII.
    std::ranges::transform(upper, upper.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const Value sent = call("one", "alliance/invite", {{"name", upper}});
    ASSERT_EQ(errorOf(sent), "");
    EXPECT_EQ(dataOf(sent)["name"], twoName) << "the invited player's own name";
    EXPECT_EQ(held(), 1);
    EXPECT_EQ(heard("one"), "invite_sent");
    const Value invites = dataOf(call("two", "alliance/get_invites"))["invites"];
    ASSERT_EQ(invites.size(), 1u);
    EXPECT_EQ(invites.at(0)["tag"], "OWL");
    EXPECT_EQ(invites.at(0)["from_name"], oneName);
    EXPECT_EQ(invites.at(0)["size"], 2);

    // Turned down, it is gone, and the alliance hears of it.
    ASSERT_EQ(errorOf(call("two", "alliance/decline_invite", {{"alliance_id", invites.at(0)["alliance_id"]}})), "");
    EXPECT_EQ(held(), 0);
    EXPECT_EQ(heard("one"), "invite_declined");
    EXPECT_EQ(errorOf(call("two", "alliance/decline_invite", {{"alliance_id", invites.at(0)["alliance_id"]}})),
              "alliance_error_invite_not_found");
    // An invitation that was turned down can't be taken up after all. The same error answers a
    // second refusal and a late acceptance, since in both cases there is no invitation left to
    // find.
    EXPECT_EQ(errorOf(call("two", "alliance/accept_invite", {{"alliance_id", invites.at(0)["alliance_id"]}})),
              "alliance_error_invite_not_found");

    // Two alliances invite; taking up one drops the other.
    sessions["four"] = server->startSession("four")["session"]["key"].text();
    ASSERT_EQ(errorOf(call("four", "alliance/create_alliance", {{"name", "Larks"}, {"tag", "LRK"}})), "");
    ASSERT_EQ(errorOf(call("one", "alliance/invite", {{"name", twoName}})), "");
    ASSERT_EQ(errorOf(call("four", "alliance/invite", {{"name", twoName}})), "");
    EXPECT_EQ(held(), 2);
    const Value both = dataOf(call("two", "alliance/get_invites"))["invites"];
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both.at(0)["tag"], "OWL") << "in the order they came";
    ASSERT_EQ(errorOf(call("two", "alliance/accept_invite", {{"alliance_id", both.at(0)["alliance_id"]}})), "");
    EXPECT_EQ(events("two", "EVENT_ALLIANCE_JOINED").size(), 1u);
    EXPECT_EQ(heard("one"), "invite_accepted");
    EXPECT_EQ(held(), 0);
    EXPECT_EQ(dataOf(call("two", "alliance/get_invites"))["invites"].size(), 0u);
    // The second alliance never withdrew its invitation; the join removed it. Using its id, kept
    // from the list read earlier, therefore ends in the not-found error and does not move the
    // player to the other alliance.
    EXPECT_EQ(errorOf(call("two", "alliance/accept_invite", {{"alliance_id", both.at(1)["alliance_id"]}})),
              "alliance_error_invite_not_found");
    EXPECT_EQ(errorOf(call("four", "alliance/invite", {{"name", twoName}})), "alliance_error_already_member");
}

// Four players are needed here: the leader, a member of its alliance who later becomes the heir,
// the leader of another alliance whose tag is in use, and one without any alliance who looks at
// the profile. The steps build on each other, since the later ones read the name, tag and text
// that the earlier ones set.
TEST_F(AllianceRulesTest, TheLeaderRenamesForACharterDescribesAndHandsOverWhileOthersSeeTheProfile) {
    const Value founded = call("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "OWL"}});
    ASSERT_EQ(errorOf(founded), "");
    const Value allianceId = dataOf(founded)["alliance_id"];
    sessions["three"] = server->startSession("three")["session"]["key"].text();
    ASSERT_EQ(errorOf(call("three", "alliance/create_alliance", {{"name", "Red Fangs"}, {"tag", "RED"}})), "");
    ASSERT_EQ(errorOf(call("two", "alliance/join_or_apply_alliance_by_tag", {{"tag", "OWL"}})), "");
    // The charter's id, from the item sheet, as the client sends it.
    const Value itemId = 4152;
    const double favor = records(1, "user")["1"]["favor"].number();

    struct Refused {
        const char* who;
        Value params;
        const char* error;
    };
    // Each entry breaks a single condition: the caller's rank, the missing item when nothing is to
    // be bought, a tag in use, a tag with a forbidden character, a name and tag equal to the
    // present ones, and an item that does not rename. With that, the error tells which check has
    // spoken.
    const Refused refusals[] = {
        {"two",
         {{"item_id", itemId}, {"buy", "true"}, {"name", "Grey Owls"}, {"tag", "GRY"}},
         "alliance_error_no_permission"},
        {"one",
         {{"item_id", itemId}, {"name", "Grey Owls"}, {"tag", "GRY"}},
         "userinventorycontroller_not_enough_items"},
        {"one",
         {{"item_id", itemId}, {"buy", "true"}, {"name", "Grey Owls"}, {"tag", "RED"}},
         "alliance_error_tag_taken"},
        {"one",
         {{"item_id", itemId}, {"buy", "true"}, {"name", "Grey Owls"}, {"tag", "G!"}},
         "alliance_error_tag_invalid"},
        {"one",
         {{"item_id", itemId}, {"buy", "true"}, {"name", "Night Owls"}, {"tag", "OWL"}},
         "alliance_error_name_unchanged"},
        {"one", {{"item_id", 4150}, {"buy", "true"}, {"name", "Grey Owls"}, {"tag", "GRY"}}, "store_invalid_item"},
    };
    for (const Refused& refused : refusals)
        EXPECT_EQ(errorOf(call(refused.who, "alliance/rename_alliance", refused.params)), refused.error)
            << refused.params["tag"].text();
    EXPECT_EQ(records(1, "user")["1"]["favor"].number(), favor) << "a refused renaming costs nothing";

    ASSERT_EQ(errorOf(call("one", "alliance/rename_alliance",
                           {{"item_id", itemId}, {"buy", "true"}, {"name", "Grey Owls"}, {"tag", "gry"}})),
              "");
    // The player holds no charter, so asking to buy it in the same call charges 500 favor and uses
    // it at once. The base was read before the refusals, and so this sum also confirms that none
    // of them took anything.
    EXPECT_EQ(records(1, "user")["1"]["favor"].number(), favor - 500);
    const std::vector<Value> renamed = events("two", "EVENT_ALLIANCE_UPDATE");
    ASSERT_FALSE(renamed.empty());
    EXPECT_EQ(renamed.back()["tag"], "GRY");
    EXPECT_EQ(renamed.back()["name"], "Grey Owls");
    EXPECT_EQ(errorOf(call("two", "alliance/edit_description", {{"description", "We hunt at night."}})),
              "alliance_error_no_permission");
    ASSERT_EQ(errorOf(call("one", "alliance/edit_description", {{"description", "We hunt at night."}})), "");
    EXPECT_EQ(events("two", "EVENT_ALLIANCE_UPDATE").back()["description"], "We hunt at night.");

    // Anyone sees the profile, with its members; an unknown alliance has none.
    sessions["four"] = server->startSession("four")["session"]["key"].text();
    const Value profile = dataOf(call("four", "alliance/get_alliance_profile", {{"alliance_id", allianceId}}));
    EXPECT_EQ(profile["alliance"]["tag"], "GRY");
    EXPECT_EQ(profile["alliance"]["member_count"], 2);
    EXPECT_EQ(profile["alliance"]["description"], "We hunt at night.");
    EXPECT_EQ(profile["members"].size(), 2u);
    EXPECT_EQ(errorOf(call("four", "alliance/get_alliance_profile", {{"alliance_id", 99}})),
              "alliance_error_not_found");
    // The profile is open to everyone, but the statistics are for members. The same caller who has
    // just read the profile is refused here for having no alliance.
    EXPECT_EQ(errorOf(call("four", "alliance/get_alliance_stats")), "alliance_error_not_member");
    EXPECT_EQ(dataOf(call("two", "alliance/get_alliance_stats"))["stats"]["alliance_stats_member_count"], 2);

    // Only the leader hands over, and only to a member; the heir leads, and the old leader takes the heir's rank.
    EXPECT_EQ(errorOf(call("two", "alliance/transfer_leadership", {{"member_id", 1}})), "alliance_error_no_permission");
    // Player 3 leads another alliance and is therefore no member of this one. The leader naming
    // itself gets the same error, so a handover needs a member other than the caller.
    EXPECT_EQ(errorOf(call("one", "alliance/transfer_leadership", {{"member_id", 3}})),
              "alliance_error_member_not_found");
    EXPECT_EQ(errorOf(call("one", "alliance/transfer_leadership", {{"member_id", 1}})),
              "alliance_error_member_not_found");
    ASSERT_EQ(errorOf(call("one", "alliance/transfer_leadership", {{"member_id", 2}})), "");
    EXPECT_EQ(events("two", "EVENT_ALLIANCE_RECEIVED_OWNERSHIP").size(), 1u);
    std::map<int, int> ranks;
    for (const Value& member : dataOf(call("two", "alliance/get_members"))["members"].items())
        ranks[member["user_id"].integer()] = member["rank"].integer();
    // The heir joined with rank 1 and the founder held rank 5, and the two have changed places.
    // Afterwards the former leader's attempt to hand over again fails on its rank.
    EXPECT_EQ(ranks, (std::map<int, int>{{1, 1}, {2, 5}}));
    EXPECT_EQ(errorOf(call("one", "alliance/transfer_leadership", {{"member_id", 2}})), "alliance_error_no_permission");
}

/// A city's tile names its lord's alliance: a map that shows it hears when the lord joins one and when he leaves it.
TEST_F(AllianceRulesTest, TheMapsThatShowACityHearWhenItsLordJoinsOrLeavesAnAlliance) {
    const Value home = records(2, "city")["1"]["map"];
    // Looking at the part of the map that holds the second player's city makes the first player
    // one of those who are told of changes to its tiles. The chunks go as JSON text, a list of
    // maps with the province under p and the chunk under c.
    call("one", "map/get_overlay_info",
         {{"chunks", json::encode(Value::list({Value{{"p", home["province_id"]}, {"c", home["chunk_id"]}}}))}});
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "OWL"}})), "");
    const std::vector<Value> created = events("one", "EVENT_ALLIANCE_CREATED");
    ASSERT_EQ(created.size(), 1u);
    // The alliance that the second's city shows in the latest update of its tile.
    const auto shown = [&]() -> std::optional<std::int64_t> {
        std::optional<std::int64_t> alliance;
        for (const Value& update : events("one", "EVENT_TILE_UPDATED"))
            for (const Value chunk : update["chunks"].items())
                for (const Value tile : chunk["tiles"].items())
                    if (tile["tile_id"] == home["tile_id"] && chunk["c_id"] == home["chunk_id"])
                        alliance = tile["alliance_id"].integer();
        return alliance;
    };
    ASSERT_EQ(errorOf(call("two", "alliance/join_or_apply_alliance_by_tag", {{"tag", "OWL"}})), "");
    // An empty optional means that no update for the tile came at all, while 0 stands for a city
    // whose lord has no alliance. The two have to be told apart, because after the leave an update
    // carrying 0 is expected, and silence would be a failure.
    EXPECT_EQ(shown(), std::optional(created[0]["alliance_id"].integer())) << "the join is heard on the map";
    ASSERT_EQ(errorOf(call("two", "alliance/leave_alliance")), "");
    EXPECT_EQ(shown(), std::optional<std::int64_t>(0)) << "and so is the leave";
}

// Goes from a help request through the shortened upgrade to the loyalty that the helper earns and
// spends. Help type 1 is the building upgrade, and its item id is the slot of the building.
TEST_F(AllianceRulesTest, AHelpIsAskedOnceForARunningJobAndMembersShortenIt) {
    EXPECT_EQ(errorOf(call("one", "alliance/help_request", {{"help_type", 1}, {"item_id", 1}})),
              "alliance_error_not_member");
    ASSERT_EQ(errorOf(call("one", "alliance/join_or_apply_alliance_by_tag", {{"tag", "IRW"}})), "");
    ASSERT_EQ(errorOf(call("two", "alliance/join_or_apply_alliance_by_tag", {{"tag", "IRW"}})), "");
    const int slot = startUpgrade("one", 1);
    int idle = 0;
    // Finds an occupied slot where nothing is being built, for a request that has to be refused.
    // It must run after the upgrade was started, or the slot chosen here could be the one at work.
    // Where several fit, the last one stays.
    for (const auto& [key, building] : records(1, "building").fields())
        if (!building["ends"] && building["building_id"].integer() > 0)
            idle = Value(std::string_view(key).substr(2)).integer();
    EXPECT_EQ(errorOf(call("one", "alliance/help_request", {{"help_type", 1}, {"item_id", idle}})),
              "alliance_help_error_not_running");

    ASSERT_EQ(errorOf(call("one", "alliance/help_request", {{"help_type", 1}, {"item_id", slot}})), "");
    EXPECT_EQ(errorOf(call("one", "alliance/help_request", {{"help_type", 1}, {"item_id", slot}})),
              "alliance_help_error_already_requested");
    const std::vector<Value> asked = events("two", "EVENT_ALLIANCE_HELP_REQUESTED");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0]["item_id"], slot);
    EXPECT_FALSE(dataOf(call("two", "alliance/get_alliance_help_list"))["help_requests"].empty());
    // The list shows a player what it can help with, so the one who asked does not find its own
    // request there while the other member does.
    EXPECT_TRUE(dataOf(call("one", "alliance/get_alliance_help_list"))["help_requests"].empty());

    const std::string key = "1." + std::to_string(slot);
    const double ends = records(1, "building")[Key(key)]["ends"].number();
    ASSERT_EQ(dataOf(call("two", "alliance/help_all"))["helped"], 1);
    // One help takes 60 seconds off the end of the job. The end is read just before the help, and
    // the clock does not move in between, so the difference comes from the help alone.
    EXPECT_EQ(records(1, "building")[Key(key)]["ends"].number(), ends - 60);
    const std::vector<Value> helped = events("one", "EVENT_ALLIANCE_HELPED");
    ASSERT_EQ(helped.size(), 1u);
    EXPECT_EQ(helped[0]["help_data"][Key(asked[0]["help_id"].text())]["helper_user_id"], 2);
    // Helping again finds nothing to do, as the member has already given its help to the one open
    // request. The answer counts 0 and is not an error.
    EXPECT_EQ(dataOf(call("two", "alliance/help_all"))["helped"], 0);

    // The help earned the helper loyalty, which the alliance's store takes and no more.
    const auto loyalty = [this] { return records(2, "empire")["1"]["loyalty"].number(); };
    // One help has earned 10 loyalty. The store's item costs just that: two are refused as too
    // dear, one is sold, and the balance falls to 0. The refused purchase takes nothing, or the
    // single one after it could not be paid.
    ASSERT_EQ(loyalty(), 10);
    const Value storeItem = 4160;
    EXPECT_EQ(errorOf(call("two", "inventory/purchase_item", {{"item_id", storeItem}, {"item_count", 2}})),
              "not_enough_resources");
    ASSERT_EQ(errorOf(call("two", "inventory/purchase_item", {{"item_id", storeItem}})), "");
    EXPECT_EQ(loyalty(), 0);

    // Loyalty kept after leaving the alliance buys nothing there, neither bought outright nor bought to be used;
    // what the player bought as a member stays its own to use.
    ASSERT_EQ(errorOf(call("two", "alliance/leave_alliance")), "");
    call("two", "test/set", {{"table", "empire"}, {"key", "1"}, {"record", json::encode({{"loyalty", 50}})}});
    ASSERT_EQ(loyalty(), 50);
    EXPECT_EQ(errorOf(call("two", "inventory/purchase_item", {{"item_id", storeItem}})), "alliance_error_not_member");
    const std::string use = "inventory/use_resource_item_validate_bonus";
    // The item bought as a member is still in the bag and can be used without an alliance. After
    // that the bag is empty, so the next use fails for lack of the item, and using with a purchase
    // fails because the alliance store is closed to the player. The loyalty of 50 is untouched by
    // all three.
    ASSERT_EQ(errorOf(call("two", use, {{"item_id", storeItem}})), "");
    EXPECT_EQ(errorOf(call("two", use, {{"item_id", storeItem}})), "userinventorycontroller_not_enough_items");
    EXPECT_EQ(errorOf(call("two", use, {{"item_id", storeItem}, {"buy", "1"}})), "alliance_error_not_member");
    EXPECT_EQ(loyalty(), 50);
}

TEST_F(AllianceRulesTest, MembersHelpingOnTheirTurnShortenAResearchAndHealingUntilTheirHelpIsUsedUp) {
    const std::vector<std::string> members = {"two", "three", "four", "five", "six"};
    // The second player has had a session since the fixture was built, and only the others need
    // one. Starting them in this order gives them the user ids 3 to 6.
    for (const std::string& name : members)
        if (!sessions.contains(name))
            sessions[name] = server->startSession(name)["session"]["key"].text();
    for (const std::string& name : std::vector<std::string>{"one", "two", "three", "four", "five", "six"})
        ASSERT_EQ(errorOf(call(name, "alliance/join_or_apply_alliance_by_tag", {{"tag", "IRW"}})), "");
    const double ends = clock + 3600;
    // A running research stores its times twice, under two pairs of names. Both ends are written
    // here and both are checked after the help, since a shortened job whose two ends differ would
    // show one time and finish at another.
    call("one", "test/set",
         {{"table", "research"},
          {"key", "40"},
          {"record",
           json::encode(
               {{"level", 2}, {"starts", clock}, {"ends", ends}, {"start_time", clock}, {"completion_time", ends}})}});
    // Healing is keyed by its own number but asked for by its place. The record stands at place 2,
    // so a request for place 3 finds nothing running although the city does have a healing under
    // way.
    call("one", "test/set",
         {{"table", "healing"},
          {"key", "1"},
          {"record", json::encode({{"location", 2}, {"count", 5}, {"starts", clock}, {"ends", ends}})}});
    ASSERT_EQ(errorOf(call("one", "alliance/help_request", {{"help_type", 2}, {"item_id", 40}})), "");
    EXPECT_EQ(errorOf(call("one", "alliance/help_request", {{"help_type", 4}, {"item_id", 3}})),
              "alliance_help_error_not_running")
        << "the city heals at another place";
    ASSERT_EQ(errorOf(call("one", "alliance/help_request", {{"help_type", 4}, {"item_id", 2}})), "");
    events("one", "EVENT_ALLIANCE_HELPED");

    ASSERT_EQ(errorOf(call("two", "test/move", {{"move", "help_members"}})), "");
    EXPECT_EQ(records(1, "research")["40"]["ends"].number(), ends - 60);
    EXPECT_EQ(records(1, "research")["40"]["completion_time"].number(), ends - 60);
    EXPECT_EQ(records(1, "healing")["1"]["ends"].number(), ends - 60);
    // Collects the details of all help events into one map by help id, so a later event for the
    // same help replaces an earlier one. The ids join the asker, the help type and the item:
    // "1_2_40" is user 1's request of type 2 for research 40, and "1_4_2" is its healing at place
    // 2.
    Value counts = Value::map();
    for (const Value& helped : events("one", "EVENT_ALLIANCE_HELPED"))
        for (const auto& [helpId, count] : helped["help_data"].fields())
            counts.set(Key(helpId), count);
    EXPECT_EQ(counts["1_2_40"]["help_count"], 1);
    EXPECT_EQ(counts["1_2_40"]["helper_user_id"], 2);
    EXPECT_EQ(counts["1_4_2"]["help_count"], 1);

    // The first of the members has already helped, so the loop starts with the second. Together
    // with that first turn this makes five helps for each request, which moves the end by 5 times
    // 60, or 300 seconds.
    for (std::size_t turn = 1; turn < members.size(); ++turn)
        ASSERT_EQ(errorOf(call(members[turn], "test/move", {{"move", "help_members"}})), "");
    EXPECT_EQ(records(1, "research")["40"]["ends"].number(), ends - 5 * 60);
    const std::vector<Value> complete = events("one", "EVENT_ALLIANCE_HELP_OWNER_COMPLETE");
    ASSERT_EQ(complete.size(), 2u) << "five helps use each help up";
    std::set<int> types;
    for (const Value& done : complete)
        types.insert(done["help_type"].integer());
    EXPECT_EQ(types, (std::set<int>{2, 4}));
    EXPECT_EQ(events("two", "EVENT_ALLIANCE_HELP_FINISHED").size(), 2u);
}

TEST_F(AllianceRulesTest, AMemberThatBeginsAnUpgradeAsksItsAllianceForHelpAndAPlayerWithoutOneDoesNot) {
    // Each city has its stronghold alone to raise, which the move then chooses.
    for (const int userId : {1, 2})
        server->change(userId, [](Call& change) {
            for (const auto& [key, building] : change.player.records("building").fields())
                if (building["building_id"].integer() != 1)
                    change.player.set("building", key, {{"action", "upgrade"}});
        });
    ASSERT_EQ(errorOf(call("two", "test/move", {{"move", "upgrade"}})), "");
    EXPECT_TRUE(events("two", "EVENT_ALLIANCE_HELP_OWNER_REQUEST_HELP").empty()) << "no alliance to ask";

    ASSERT_EQ(errorOf(call("one", "alliance/join_or_apply_alliance_by_tag", {{"tag", "IRW"}})), "");
    ASSERT_EQ(errorOf(call("one", "test/move", {{"move", "upgrade"}})), "");
    const std::vector<Value> asked = events("one", "EVENT_ALLIANCE_HELP_OWNER_REQUEST_HELP");
    ASSERT_EQ(asked.size(), 1u) << "the upgrade asked for no help";
    EXPECT_EQ(asked[0]["help_type"], 1);
    // Asking by hand for the same slot is refused as already requested. This shows that the bot's
    // move left a real request in the alliance's list and did not merely send the event.
    EXPECT_EQ(errorOf(call("one", "alliance/help_request", {{"help_type", 1}, {"item_id", asked[0]["item_id"]}})),
              "alliance_help_error_already_requested");
}

// A rally is seen from two sides: role 1 for the attackers and role 2 for the defenders, and the
// war list is split by the same numbers. The test takes rallies through the ways they can end or
// move on, by an early attack, by the gathering running out, and by the leader calling it off.
TEST_F(AllianceRulesTest, ARallyOnARivalReachesBothSidesMarchesAtOnceOnAttackNowAndEnds) {
    ASSERT_EQ(errorOf(call("one", "alliance/join_or_apply_alliance_by_tag", {{"tag", "IRW"}})), "");
    ASSERT_EQ(errorOf(call("two", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "OWL"}})), "");
    events("two", "EVENT_ALLIANCE_CREATED");
    // No rally falls on a new player under its shield.
    EXPECT_EQ(errorOf(call("one", "test/move", {{"move", "rally"}})), "alliancewar_error_no_target");
    clock += kNewPlayerShield + 1;
    ASSERT_EQ(errorOf(call("one", "test/move", {{"move", "rally"}})), "");
    const std::vector<Value> began = events("one", "EVENT_WAR_RALLY_BEGAN");
    ASSERT_EQ(began.size(), 1u);
    EXPECT_EQ(began[0]["role"], 1);
    EXPECT_EQ(began[0]["defender"]["user_id"], 2);
    EXPECT_EQ(began[0]["attacker"]["home_province_id"], records(1, "empire")["1"]["home_province_id"])
        << "a member of the same home province may join";
    EXPECT_EQ(began[0]["shared_counts"]["alliance_war_attack"], 1);
    const std::vector<Value> defended = events("two", "EVENT_WAR_RALLY_BEGAN");
    ASSERT_EQ(defended.size(), 1u);
    EXPECT_EQ(defended[0]["role"], 2);
    EXPECT_EQ(dataOf(call("two", "alliancewar/get_war_list"))["2"].size(), 1u);
    const Value warId = began[0]["war_id"];
    const Value info =
        dataOf(call("one", "alliancewar/get_war_info", {{"war_id", warId}, {"attacker_id", began[0]["alliance_id"]}}));
    EXPECT_EQ(info["war_key"], began[0]["war_key"]);
    // One query for both sides: the war and the attacking alliance name the rally, and the
    // caller's own alliance decides which role it is answered with. A player on neither side gets
    // the same error as for a war that does not exist.
    const Value asked = {{"war_id", warId}, {"attacker_id", began[0]["alliance_id"]}};
    EXPECT_EQ(dataOf(call("two", "alliancewar/get_war_info", asked))["role"], 2);
    sessions["three"] = server->startSession("three")["session"]["key"].text();
    EXPECT_EQ(errorOf(call("three", "alliancewar/get_war_info", asked)), "alliancewar_error_war_not_found")
        << "a player on neither side learns nothing of the rally";

    // The defender asks for an attack on itself and is told that there is no such war, so the
    // lookup goes through the caller's own alliance. The same holds for the attempt to call it off
    // further down.
    EXPECT_EQ(errorOf(call("two", "alliance_war/attack_now", {{"war_id", warId}})), "alliancewar_error_war_not_found");
    // Without a bonus that shortens the gathering the rally waits for its time; with too small a one, too.
    EXPECT_EQ(errorOf(call("one", "alliance_war/attack_now", {{"war_id", warId}})), "alliancewar_attack_now_too_early");
    shortenRallies("one", 0.5);
    EXPECT_EQ(errorOf(call("one", "alliance_war/attack_now", {{"war_id", warId}})), "alliancewar_attack_now_too_early");
    EXPECT_TRUE(events("one", "EVENT_WAR_RALLY_UPDATE").empty()) << "a refused request sends no rally on its way";
    const double gathering = info["timer_end"].number() - info["timer_start"].number();
    // The bonus of 0.5 asks for half of the gathering to have passed. With a gathering of 300
    // seconds, for example, the attack is refused at second 0 and allowed at second 150. The clock
    // did not move between declaring and this line, so half of the length lands exactly on the
    // limit.
    clock += gathering / 2;
    ASSERT_EQ(errorOf(call("one", "alliance_war/attack_now", {{"war_id", warId}})), "")
        << "half the gathering is over, and the bonus takes off the other half";
    const std::vector<Value> marched = events("one", "EVENT_WAR_RALLY_UPDATE");
    ASSERT_EQ(marched.size(), 1u);
    EXPECT_EQ(marched[0]["state"], 2);
    EXPECT_GT(marched[0]["timer_length"].number(), 0) << "the rally takes its march's time to the target";
    EXPECT_EQ(errorOf(call("one", "alliance_war/attack_now", {{"war_id", warId}})),
              "alliancewar_attack_now_rally_started");

    // The kingdom's tick fights and ends it, whoever calls.
    clock += marched[0]["timer_length"].number() + 1;
    server->tick();
    EXPECT_EQ(events("two", "EVENT_WAR_RALLY_ENDED").size(), 1u);
    EXPECT_TRUE(dataOf(call("one", "alliancewar/get_war_list"))["1"].empty());

    // A player leads one rally at a time, and may lead another once it has ended. A rally whose gathering ends marches
    // on the tick.
    ASSERT_EQ(errorOf(call("one", "test/move", {{"move", "rally"}})), "");
    EXPECT_EQ(errorOf(call("one", "test/move", {{"move", "rally"}})), "alliancewar_error_already_rallying");
    const std::size_t updates = events("one", "EVENT_WAR_RALLY_UPDATE").size();
    // No attack is ordered this time. The clock passes the end of the gathering and the tick sends
    // the rally on its way; a second tick after the march's length then fights it. One tick for
    // both would not do, because the length of the march is first known from the update that the
    // departure sends.
    clock += 301;
    server->tick();
    const std::vector<Value> setOut = events("one", "EVENT_WAR_RALLY_UPDATE");
    ASSERT_EQ(setOut.size(), updates + 1);
    clock += setOut.back()["timer_length"].number() + 1;
    server->tick();
    // This counts the end of the first rally as well, which was already read above. The event list
    // is not reset by reading it, and so the second end makes the number 2.
    EXPECT_EQ(events("two", "EVENT_WAR_RALLY_ENDED").size(), 2u);
    EXPECT_TRUE(dataOf(call("one", "alliancewar/get_war_list"))["1"].empty());

    // The leader calls off a gathering rally, which no one else may do, and both sides hear that it was called off.
    ASSERT_EQ(errorOf(call("one", "test/move", {{"move", "rally"}})), "");
    // The last of the begun rallies is the one meant here, since those of the two earlier ones can
    // still be in the list.
    const std::vector<Value> third = events("one", "EVENT_WAR_RALLY_BEGAN");
    ASSERT_FALSE(third.empty());
    const Value calledOff = {{"alliance_id", third.back()["alliance_id"]}, {"war_id", third.back()["war_id"]}};
    EXPECT_EQ(errorOf(call("two", "alliancewar/cancel_war", calledOff)), "alliancewar_error_war_not_found");
    ASSERT_EQ(errorOf(call("one", "alliancewar/cancel_war", calledOff)), "");
    const std::vector<Value> ended = events("two", "EVENT_WAR_RALLY_ENDED");
    ASSERT_FALSE(ended.empty());
    EXPECT_EQ(ended.back()["war_id"], calledOff["war_id"]);
    // State 6 is what a rally carries that was called off, in contrast to state 2 of one on the
    // march. The defenders get it with the end event, which otherwise is the same as after a
    // battle.
    EXPECT_EQ(ended.back()["state"], 6);
    EXPECT_TRUE(dataOf(call("one", "alliancewar/get_war_list"))["1"].empty());
    EXPECT_EQ(errorOf(call("one", "alliancewar/cancel_war", calledOff)), "alliancewar_error_war_not_found");
    EXPECT_EQ(errorOf(call("one", "test/move", {{"move", "rally"}})), "") << "and may lead another at once";
}

// Declaring takes the tile of a city, a gathering option and the troops as JSON text that maps a
// unit's kind to its number. The first half of the test follows one member's join; the second
// fills the rally up by hand to reach the places that have to be paid for.
TEST_F(AllianceRulesTest, ADeclaredRallyGathersForItsOptionAndMembersJoinOnce) {
    // The target's shield as a new player is over.
    clock += kNewPlayerShield + 1;
    sessions["three"] = server->startSession("three")["session"]["key"].text();
    ASSERT_EQ(errorOf(call("one", "alliance/join_or_apply_alliance_by_tag", {{"tag", "IRW"}})), "");
    ASSERT_EQ(errorOf(call("three", "alliance/join_or_apply_alliance_by_tag", {{"tag", "IRW"}})), "");
    ASSERT_EQ(errorOf(call("two", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "OWL"}})), "");
    const Value map = records(2, "city")["1"]["map"];
    const Value target{{"province_id", map["province_id"]}, {"chunk_id", map["chunk_id"]}, {"tile_id", map["tile_id"]}};

    // The city of player 3, who is in the same alliance as the caller. It is refused as a target
    // by the march's own check, before any rally is created, so the declaration that follows is
    // not taken for a second one.
    Value onAlly = records(3, "city")["1"]["map"];
    onAlly.set("troops", json::encode(Value{{"1", 10}}));
    EXPECT_EQ(errorOf(call("one", "alliancewar/declare_war", onAlly)), "marchcontroller_invalid_target");
    Value declare = target;
    declare.set("rally_time_option", 6);
    declare.set("troops", json::encode(Value{{"1", 10}}));
    ASSERT_EQ(errorOf(call("one", "alliancewar/declare_war", declare)), "");
    const std::vector<Value> began = events("three", "EVENT_WAR_RALLY_BEGAN");
    ASSERT_EQ(began.size(), 1u);
    EXPECT_EQ(began[0]["timer_length"], 60) << "option 6 gathers for a minute";
    EXPECT_EQ(errorOf(call("one", "alliancewar/declare_war", declare)), "alliancewar_error_already_rallying");

    const Value join{{"war_id", began[0]["war_id"]}, {"alliance_id", began[0]["alliance_id"]}, {"troops", "{}"}};
    // An empty set of troops is refused, and the member has not used up its chance by it: the same
    // call with five troops is accepted right after.
    EXPECT_EQ(errorOf(call("three", "alliancewar/join_war", join)), "marchcontroller_not_enough_troops");
    Value withTroops = join;
    withTroops.set("troops", json::encode(Value{{"1", 5}}));
    ASSERT_EQ(errorOf(call("three", "alliancewar/join_war", withTroops)), "");
    const std::vector<Value> slots = events("one", "EVENT_WAR_RALLY_SLOT_UPDATE");
    ASSERT_EQ(slots.size(), 1u);
    EXPECT_EQ(slots[0]["user_id"], 3);
    EXPECT_EQ(slots[0]["slot_id"], 2) << "the leader holds the first place";
    EXPECT_EQ(slots[0]["status"], 1) << "on its way to the rally point";
    EXPECT_EQ(errorOf(call("three", "alliancewar/join_war", withTroops)), "alliancewar_error_already_joined");
    EXPECT_EQ(errorOf(call("two", "alliancewar/join_war", withTroops)), "alliancewar_error_war_not_found");
    EXPECT_EQ(records(3, "army")["1.1"]["type"], "rally");
    // Each new player of this sample starts with 60 units of kind 1. Five have left with the
    // march, so 55 remain in the city.
    EXPECT_EQ(records(3, "city_unit")["1.1"]["unit_count"], 55);

    // Once the five open places are taken, a member is turned away unless it pays for the next place what its cost row
    // asks; past the rally's tenth place there is none to claim, paid or free.
    const std::string warKey = began[0]["alliance_id"].text() + "." + began[0]["war_id"].text();
    // Adds places directly to the war's record until there are as many as asked, held by users
    // 103, 104 and so on who have no session. Numbering goes on from the number of places present,
    // so it relies on them being filled without gaps. With the leader and one member in, a limit
    // of 4 adds the places 3 and 4; the later limit of 10 adds 8 to 10.
    const auto fillUpTo = [&](int last) {
        server->change(1, [&](Call& call) {
            Value war = call.kingdom.record("war", Key(warKey));
            Value slots = war["slots"];
            for (int id = static_cast<int>(slots.table()->fieldCount()) + 1; id <= last; ++id)
                slots.set(Key(std::to_string(id)), {{"slot_id", id}, {"user_id", 100 + id}});
            war.set("slots", slots);
        });
    };
    // Answers how many of an item a player holds, by the item's id as text. The default of 0
    // covers a stack that has no record.
    const auto commissions = [&](int userId, const std::string& item) {
        return records(userId, "EmpireInventory")[Key(item)]["item_count"].integer(0);
    };
    fillUpTo(4);
    sessions["four"] = server->startSession("four")["session"]["key"].text();
    ASSERT_EQ(errorOf(call("four", "alliance/join_or_apply_alliance_by_tag", {{"tag", "IRW"}})), "");
    ASSERT_EQ(dataOf(call("four", "alliancewar/join_war", withTroops))["slot_id"], 5) << "the last open place";
    sessions["five"] = server->startSession("five")["session"]["key"].text();
    ASSERT_EQ(errorOf(call("five", "alliance/join_or_apply_alliance_by_tag", {{"tag", "IRW"}})), "");
    // Here the action itself succeeds and the refusal is a field of the data, not the answer's
    // error. Reading errorOf would give an empty text and look like a join.
    EXPECT_EQ(dataOf(call("five", "alliancewar/join_war", withTroops))["error"],
              "alliancewarcontrollerpopup_slot_already_claimed");
    Value reserved = withTroops;
    reserved.set("use_reserved_slot", "1");
    ASSERT_EQ(commissions(5, "3305"), 1) << "a new player holds one rally commission";
    // Paying is checked before the march is made: with one commission in the bag where two are
    // needed, neither the bag nor the troops change. One more is then given, which makes the two
    // that the sixth place takes.
    EXPECT_EQ(errorOf(call("five", "alliancewar/join_war", reserved)), "userinventorycontroller_not_enough_items")
        << "the sixth place asks for two";
    EXPECT_FALSE(records(5, "army")["1.1"].isPresent()) << "no march set out";
    server->change(5, [](Call& call) { giveItems(call, "pi_rally_commission", 1); });
    const Value claimed = dataOf(call("five", "alliancewar/join_war", reserved));
    ASSERT_EQ(claimed["slot_id"], 6) << json::encode(claimed);
    EXPECT_EQ(commissions(5, "3305"), 0) << "both commissions are spent";
    EXPECT_EQ(records(5, "army")["1.1"]["type"], "rally");
    // The seventh place asks for what the store does not sell.
    sessions["six"] = server->startSession("six")["session"]["key"].text();
    ASSERT_EQ(errorOf(call("six", "alliance/join_or_apply_alliance_by_tag", {{"tag", "IRW"}})), "");
    server->change(6, [](Call& call) { giveItems(call, "pi_mega_rally_commission", 5); });
    // Five are given and the seventh place takes three, so two are left. The cost belongs to the
    // place and not to the player, which is why this joiner's ordinary commission stays where it
    // is.
    ASSERT_EQ(dataOf(call("six", "alliancewar/join_war", reserved))["slot_id"], 7);
    EXPECT_EQ(commissions(6, "3325"), 2) << "the seventh place takes three mega commissions";
    EXPECT_EQ(commissions(6, "3305"), 1) << "and no rally commission";

    fillUpTo(10);
    sessions["seven"] = server->startSession("seven")["session"]["key"].text();
    ASSERT_EQ(errorOf(call("seven", "alliance/join_or_apply_alliance_by_tag", {{"tag", "IRW"}})), "");
    server->change(7, [](Call& call) { giveItems(call, "pi_mega_rally_commission", 10); });
    EXPECT_EQ(dataOf(call("seven", "alliancewar/join_war", reserved))["error"],
              "alliancewarcontrollerpopup_slot_already_claimed");
    // The places end at ten. The test for a free place has to come before the payment, or the
    // player would lose items for a join that can't happen.
    EXPECT_EQ(commissions(7, "3325"), 10) << "nothing is taken for a place that is not there";
    EXPECT_FALSE(records(7, "army")["1.1"].isPresent()) << "no march set out";
}

/// A reinforcement marches to an ally's city, stands there while the city has room for it, and comes home when it
/// is called back.
TEST_F(AllianceRulesTest, AReinforcementMarchesToAnAllysCityStandsThereAndIsCalledHome) {
    // Follows one march through its states, from advancing to busy in the ally's city, then
    // returning, and at last to its record being deleted. At each stage the room left in the city,
    // the troops at home and what others may see are checked against it.
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "OWL"}})), "");
    ASSERT_EQ(errorOf(call("two", "alliance/join_or_apply_alliance_by_tag", {{"tag", "OWL"}})), "");
    Value reinforce = records(2, "city")["1"]["map"];
    reinforce.set("troops", json::encode(Value{{"1", 10}}));
    // A city without an embassy takes no reinforcements, and a player's own city is no ally's.
    EXPECT_EQ(errorOf(call("one", "alliance_war/send_reinforcements", reinforce)), "alliancewar_reinforce_full");
    Value home = records(1, "city")["1"]["map"];
    home.set("troops", json::encode(Value{{"1", 10}}));
    EXPECT_EQ(errorOf(call("one", "alliance_war/send_reinforcements", home)), "marchcontroller_invalid_target");

    // An embassy of the kind that the city builds gives the city room.
    ASSERT_EQ(errorOf(call("two", "test/set",
                           {{"table", "building"},
                            {"key", "1.30"},
                            {"record", json::encode(Value{{"building_id", embassyId()}, {"level", 1}})}})),
              "");
    // The embassy is written into the building table directly, at a free slot. At level 1 it gives
    // room for 1000 troops, where the same city without it had none and refused the march as full.
    EXPECT_EQ(dataOf(call("one", "city/get_reinforcement_availability", {{"user_id", 2}})).number(), 1000);
    events("two", "EVENT_ALLIANCE_MARCH_REINFORCED");
    const double idle = records(1, "city_unit")["1.1"]["unit_count"].number();
    const Value sent = call("one", "alliance_war/send_reinforcements", reinforce);
    ASSERT_EQ(errorOf(sent), "");
    // The action answers the bare number of the army, while the army table is keyed by city and
    // number, so "1." is put in front. The recall item takes this full key as well.
    const std::string key = "1." + dataOf(sent).text();
    EXPECT_EQ(records(1, "army")[key]["type"], "reinforce");
    EXPECT_EQ(records(1, "army")[key]["state"], "advancing");
    EXPECT_EQ(records(1, "city_unit")["1.1"]["unit_count"].number(), idle - 10) << "the troops have left";
    EXPECT_TRUE(events("two", "EVENT_ALLIANCE_MARCH_REINFORCED").empty()) << "nothing stands there yet";
    // The 10 troops are counted from the moment they set out. If they were counted on arrival,
    // several marches on the road could together exceed the 1000 and find no room.
    EXPECT_EQ(dataOf(call("one", "city/get_reinforcement_availability", {{"user_id", 2}})).number(), 990)
        << "the troops on their way count against the room";

    // One second past the stored arrival, so that the tick is certain to find the march due. The
    // stored time is read instead of assumed, because the length of the march depends on where the
    // two cities lie.
    clock = records(1, "army")[key]["dest_time"].number() + 1;
    server->tick();
    EXPECT_EQ(records(1, "army")[key]["state"], "busy");
    const std::vector<Value> heard = events("two", "EVENT_ALLIANCE_MARCH_REINFORCED");
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0]["remaining_counts"]["troop"].number(), 990);
    EXPECT_EQ(dataOf(call("one", "city/get_reinforcement_availability", {{"user_id", 2}})).number(), 990);
    clock += 3600;
    server->tick();
    EXPECT_EQ(records(1, "army")[key]["state"], "busy") << "it stands until it is called home";

    // The city's lord and the lord's alliance-mates are told what stands there; a stranger is not.
    Value city = records(2, "city")["1"]["map"];
    const auto standing = [&](const std::string& who) {
        return call(who, "alliance/get_tile_reinforcement_troops", city);
    };
    for (const char* who : {"two", "one"}) {
        const Value answer = dataOf(standing(who));
        EXPECT_EQ(answer["troops"]["1"].number(), 10) << who;
        EXPECT_EQ(answer["hero_name"], "") << who;
    }
    sessions["three"] = server->startSession("three")["session"]["key"].text();
    EXPECT_EQ(errorOf(standing("three")), "marchcontroller_invalid_target");

    ASSERT_EQ(errorOf(call("one", "inventory/use_march_recall", {{"army_id", key}, {"item_id", 902}, {"buy", "true"}})),
              "");
    EXPECT_EQ(records(1, "army")[key]["state"], "returning");
    // Called home, the troops no longer stand in the ally's city from this moment on, although the
    // march needs its time back. Only when it has arrived are the 10 added to the sender's own
    // units and the army record removed.
    EXPECT_TRUE(dataOf(standing("two"))["troops"].empty()) << "the troops called home stand there no longer";
    clock = records(1, "army")[key]["dest_time"].number() + 1;
    server->tick();
    EXPECT_FALSE(records(1, "army")[key].isPresent());
    EXPECT_EQ(records(1, "city_unit")["1.1"]["unit_count"].number(), idle);
}

/// A reinforcement whose city is no ally's by the time it arrives turns back.
TEST_F(AllianceRulesTest, AReinforcementTurnsBackFromACityThatIsNoLongerAnAllys) {
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "OWL"}})), "");
    ASSERT_EQ(errorOf(call("two", "alliance/join_or_apply_alliance_by_tag", {{"tag", "OWL"}})), "");
    ASSERT_EQ(errorOf(call("two", "test/set",
                           {{"table", "building"},
                            {"key", "1.30"},
                            {"record", json::encode(Value{{"building_id", embassyId()}, {"level", 1}})}})),
              "");
    Value reinforce = records(2, "city")["1"]["map"];
    reinforce.set("troops", json::encode(Value{{"1", 10}}));
    const Value sent = call("one", "alliance_war/send_reinforcements", reinforce);
    ASSERT_EQ(errorOf(sent), "");
    const std::string key = "1." + dataOf(sent).text();
    // The leave falls between departure and arrival. Nothing turns the march at that time; the
    // tick at its arrival looks again whether the city is an ally's and then sends it back.
    ASSERT_EQ(errorOf(call("two", "alliance/leave_alliance")), "");
    clock = records(1, "army")[key]["dest_time"].number() + 1;
    server->tick();
    EXPECT_EQ(records(1, "army")[key]["state"], "returning");
}

/// The places of a defence are the reinforcements of the city that a rival's rally is after, each under its march's
/// key: the defending alliance hears of one that sets out, stands there, turns home or is gone, and the rally's own
/// places stay the attackers'.
TEST_F(AllianceRulesTest, ADefencesPlacesAreTheReinforcementsOfTheCityThatARallyIsAfter) {
    // Three alliances' worth of views meet here: two allies on the defending side, one attacker.
    // The same war has two separate sets of places, the rally's for the attackers and the standing
    // reinforcements for the defenders, and the test makes sure that neither side is shown the
    // other's.
    clock += kNewPlayerShield + 1;
    sessions["three"] = server->startSession("three")["session"]["key"].text();
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "OWL"}})), "");
    ASSERT_EQ(errorOf(call("two", "alliance/join_or_apply_alliance_by_tag", {{"tag", "OWL"}})), "");
    ASSERT_EQ(errorOf(call("three", "alliance/create_alliance", {{"name", "Ash Riders"}, {"tag", "ASH"}})), "");
    ASSERT_EQ(errorOf(call("two", "test/set",
                           {{"table", "building"},
                            {"key", "1.30"},
                            {"record", json::encode(Value{{"building_id", embassyId()}, {"level", 1}})}})),
              "");
    const Value city = records(2, "city")["1"]["map"];
    Value declare{{"province_id", city["province_id"]}, {"chunk_id", city["chunk_id"]}, {"tile_id", city["tile_id"]}};
    declare.set("rally_time_option", 3);
    declare.set("troops", json::encode(Value{{"1", 10}}));
    ASSERT_EQ(errorOf(call("three", "alliancewar/declare_war", declare)), "");
    const std::vector<Value> began = events("one", "EVENT_WAR_RALLY_BEGAN");
    ASSERT_EQ(began.size(), 1u);
    EXPECT_EQ(began[0]["role"], 2);
    EXPECT_TRUE(began[0]["slots"].empty()) << "the rally's leader holds no place of the defence";
    const Value asked{{"war_id", began[0]["war_id"]}, {"attacker_id", began[0]["alliance_id"]}};
    EXPECT_EQ(dataOf(call("three", "alliancewar/get_war_info", asked))["slots"].size(), 1u) << "the leader's own";
    events("two", "EVENT_WAR_RALLY_SLOT_UPDATE");
    events("three", "EVENT_WAR_RALLY_SLOT_UPDATE");

    // Sends reinforcements and answers the key that the march's own record carries, which is the
    // name of its place in the defence. It returns a value, so it has to use EXPECT where a void
    // function could use ASSERT.
    const auto sendTroops = [&](double count) {
        Value reinforce = city;
        reinforce.set("troops", json::encode(Value{{"1", count}}));
        const Value sent = call("one", "alliance_war/send_reinforcements", reinforce);
        EXPECT_EQ(errorOf(sent), "");
        return records(1, "army")["1." + dataOf(sent).text()]["key"].text();
    };
    const std::string first = sendTroops(10);
    ASSERT_NE(first.find('.'), std::string::npos) << "a reinforcement's place is named by its march's key";
    std::vector<Value> heard = events("two", "EVENT_WAR_RALLY_SLOT_UPDATE");
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0]["war_key"], began[0]["war_key"]);
    EXPECT_EQ(heard[0]["slot_id"], first);
    EXPECT_EQ(heard[0]["status"], 1) << "on its way";
    EXPECT_EQ(heard[0]["user_id"], 1);
    EXPECT_EQ(heard[0]["total_rallied_troop_count"].number(), 10);
    EXPECT_GT(heard[0]["timer"].number(), 0);
    EXPECT_TRUE(events("three", "EVENT_WAR_RALLY_SLOT_UPDATE").empty()) << "the attackers do not hear of it";
    const std::string second = sendTroops(1);
    heard = events("two", "EVENT_WAR_RALLY_SLOT_UPDATE");
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back()["slot_id"], second);
    // The count in an event is that of its own march: 10 for the first and 1 for the second, not
    // 11. The update is sent for the place and does not sum up the defence.
    EXPECT_EQ(heard.back()["total_rallied_troop_count"].number(), 1);

    // Both stand in the city: the defence's record and its events name them ready.
    for (const auto& [key, army] : records(1, "army").fields())
        clock = std::max(clock, army["dest_time"].number() + 1);
    server->tick();
    // Later events overwrite earlier ones for the same place, so the map ends up with the latest
    // status of each. The two events with status 1 from the departures are thereby replaced by
    // those with status 2.
    std::map<std::string, int> statuses;
    for (const Value& slot : events("two", "EVENT_WAR_RALLY_SLOT_UPDATE"))
        statuses[slot["slot_id"].text()] = slot["status"].integer();
    EXPECT_EQ(statuses, (std::map<std::string, int>{{first, 2}, {second, 2}})) << "both stand ready";
    const Value defence = dataOf(call("two", "alliancewar/get_war_info", asked));
    EXPECT_EQ(defence["role"], 2);
    ASSERT_EQ(defence["slots"].size(), 2u);
    std::set<std::string> places;
    for (const Value& slot : defence["slots"].items())
        places.insert(slot["slot_id"].text());
    EXPECT_EQ(places, (std::set<std::string>{first, second}));
    EXPECT_EQ(dataOf(call("three", "alliancewar/get_war_info", asked))["slots"].size(), 1u)
        << "the attackers still see only the rally's places";

    // The first is called home: its place is cleared; the other stands on.
    const auto armyOf = [](const std::string& key) { return "1." + key.substr(key.rfind('.') + 1); };
    ASSERT_EQ(errorOf(call("one", "inventory/use_march_recall",
                           {{"army_id", armyOf(first)}, {"item_id", 902}, {"buy", "true"}})),
              "");
    // The place is cleared when the march is called home and not when it gets there. The list that
    // follows holds the other march alone.
    std::vector<Value> cleared = events("two", "EVENT_WAR_RALLY_SLOT_CLEAR");
    ASSERT_EQ(cleared.size(), 1u);
    EXPECT_EQ(cleared[0]["slot_id"], first);
    EXPECT_EQ(cleared[0]["war_key"], began[0]["war_key"]);
    ASSERT_EQ(dataOf(call("two", "alliancewar/get_war_info", asked))["slots"].size(), 1u);
    EXPECT_EQ(dataOf(call("two", "alliancewar/get_war_info", asked))["slots"].at(0)["slot_id"], second);
    clock = records(1, "army")[armyOf(first)]["dest_time"].number() + 1;
    server->tick();
    // By now the first march has arrived home and its record is gone. Should that send another
    // clear event, it may only concern the place already cleared; the second reinforcement must
    // not lose its place through the end of the first.
    for (const Value& again : events("two", "EVENT_WAR_RALLY_SLOT_CLEAR"))
        EXPECT_EQ(again["slot_id"], first) << "the other stands on";
    ASSERT_EQ(dataOf(call("two", "alliancewar/get_war_info", asked))["slots"].size(), 1u);

    // A reinforcement that is gone without turning home, as one that falls to the last troop, leaves its place too.
    server->change(1, [&](Call& call) { endMarch(call.kingdom, call.player, call.kingdom.record("march", second)); });
    cleared = events("two", "EVENT_WAR_RALLY_SLOT_CLEAR");
    ASSERT_FALSE(cleared.empty());
    EXPECT_EQ(cleared.back()["slot_id"], second);
    EXPECT_TRUE(dataOf(call("two", "alliancewar/get_war_info", asked))["slots"].empty());
}

// Takes one rally from its declaration to the troops being home again, and checks the numbers at
// each handover. The leader sends 20 and the member 30 units of kind 1, both from cities that hold
// 60, so 40 and 30 stay behind and 50 march on the target.
TEST_F(AllianceRulesTest, ARallyFormsAtTheLeadersCityWaitsForItsMembersAndFightsWithAllTheirTroops) {
    // The target's shield as a new player is over.
    clock += kNewPlayerShield + 1;
    sessions["three"] = server->startSession("three")["session"]["key"].text();
    ASSERT_EQ(errorOf(call("one", "alliance/join_or_apply_alliance_by_tag", {{"tag", "IRW"}})), "");
    ASSERT_EQ(errorOf(call("three", "alliance/join_or_apply_alliance_by_tag", {{"tag", "IRW"}})), "");
    const Value map = records(2, "city")["1"]["map"];
    Value declare{{"province_id", map["province_id"]},
                  {"chunk_id", map["chunk_id"]},
                  {"tile_id", map["tile_id"]},
                  {"rally_time_option", 1},
                  {"troops", json::encode(Value{{"1", 20}})}};
    ASSERT_EQ(errorOf(call("one", "alliancewar/declare_war", declare)), "");

    // The leader's formation hears of its march, which forms at its city without a timed leg and takes no march slot.
    const std::vector<Value> sent = events("one", "EVENT_MARCH_RESULT");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0]["sent"].truthy());
    EXPECT_EQ(sent[0]["army_type"], "war");
    // The leader's march exists from the declaration on, but it has no end time while it is
    // forming, and so no tick can bring it to an arrival. The rally's departure is what gives it
    // one.
    const Value forming = records(1, "army")[Key("1." + sent[0]["army_id"].text())];
    EXPECT_EQ(forming["state"], "forming");
    EXPECT_FALSE(forming["ends"].truthy());
    EXPECT_EQ(forming["war_id"], 1);
    EXPECT_EQ(records(1, "city_unit")["1.1"]["unit_count"], 40);

    const Value war = dataOf(call("three", "alliancewar/get_war_list"))["1"].at(0);
    ASSERT_EQ(errorOf(call("three", "alliancewar/join_war",
                           {{"war_id", war["war_id"]},
                            {"alliance_id", war["alliance_id"]},
                            {"troops", json::encode(Value{{"1", 30}})}})),
              "");
    const std::vector<Value> joined = events("three", "EVENT_MARCH_RESULT");
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_EQ(joined[0]["army_type"], "rally");
    const Value toPoint = records(3, "army")[Key("1." + joined[0]["army_id"].text())];
    EXPECT_EQ(toPoint["state"], "advancing");
    EXPECT_EQ(toPoint["dest_tile_id"], records(1, "city")["1"]["map"]["tile_id"]) << "the rally point";

    // A speed-up on the way brings the member's arrival forward, and the leader's side hears of its place's new time.
    clock += 2;
    const std::string armyKey = "1." + joined[0]["army_id"].text();
    ASSERT_EQ(errorOf(call("three", "speedup_inventory/use_march_speedup",
                           {{"army_id", armyKey}, {"item_id", 901}, {"buy", "true"}})),
              "");
    const Value sooner = records(3, "army")[Key(armyKey)];
    EXPECT_LT(sooner["dest_time"].number(), toPoint["dest_time"].number());
    const std::vector<Value> retimed = events("one", "EVENT_WAR_RALLY_SLOT_SPEEDUP");
    ASSERT_EQ(retimed.size(), 1u);
    EXPECT_EQ(retimed[0]["user_id"], 3);
    EXPECT_EQ(retimed[0]["war_id"], war["war_id"]);
    EXPECT_EQ(retimed[0]["timer_end"], sooner["dest_time"]);
    // The event carries both the new arrival as a point in time and the seconds left until then.
    // The clock was moved by 2 before the speed-up, so a remaining time counted from the departure
    // would be off by 2 and be noticed.
    EXPECT_EQ(retimed[0]["timer"].number(), sooner["dest_time"].number() - clock);

    // At the rally point the member's march waits, and its place is ready.
    clock = toPoint["dest_time"].number() + 1;
    server->tick();
    const std::vector<Value> ready = events("one", "EVENT_WAR_RALLY_SLOT_UPDATE");
    ASSERT_FALSE(ready.empty());
    EXPECT_EQ(ready.back()["status"], 2);
    const Value waiting = records(3, "army")[Key("1." + joined[0]["army_id"].text())];
    EXPECT_EQ(waiting["state"], "busy");
    EXPECT_FALSE(waiting["ends"].truthy());

    // It sets out with every member's troops, and fights once it arrives.
    shortenRallies("one", 1);
    ASSERT_EQ(errorOf(call("one", "alliance_war/attack_now", {{"war_id", war["war_id"]}})), "");
    const std::vector<Value> setOut = events("one", "EVENT_WAR_RALLY_UPDATE");
    ASSERT_EQ(setOut.size(), 1u);
    const Value marching = records(1, "army")[Key("1." + sent[0]["army_id"].text())];
    EXPECT_EQ(marching["state"], "advancing");
    // The leader's march carries everyone's troops, 20 of its own and the member's 30. Its arrival
    // has to equal the end that the rally's update announced, since the battle is fought on the
    // one and shown by the other.
    EXPECT_EQ(marching["troops"]["1"], 50);
    EXPECT_EQ(marching["dest_time"], setOut[0]["timer_end"]);
    // The defender's units as they stand before the battle, kept for the comparison afterwards. It
    // must be read before the tick that fights.
    const Value defenders = records(2, "city_unit");

    clock = setOut[0]["timer_end"].number() + 1;
    server->tick();
    EXPECT_EQ(events("three", "EVENT_WAR_RALLY_ENDED").size(), 1u);
    const Value leaderHome = records(1, "army")[Key("1." + sent[0]["army_id"].text())];
    const Value memberHome = records(3, "army")[Key("1." + joined[0]["army_id"].text())];
    ASSERT_EQ(leaderHome["state"], "returning");
    ASSERT_EQ(memberHome["state"], "returning");
    EXPECT_EQ(memberHome["dest_tile_id"], map["tile_id"]) << "each member goes home from the target";
    EXPECT_EQ(leaderHome["outcome"], memberHome["outcome"]);
    EXPECT_LE(leaderHome["troops"]["1"].number(), 20);
    EXPECT_LE(memberHome["troops"]["1"].number(), 30);
    const Value box = dataOf(call("one", "email/get_message_set", {{"mailbox_id", 2}, {"limit", 50}}));
    ASSERT_EQ(box["message_list"].size(), 1u);
    // The report is JSON text inside the mail's attachment, so it is decoded a second time. Text
    // that can't be decoded gives an empty value, and the comparisons that follow then fail
    // without a crash.
    const Value report =
        json::decode(box["message_list"].at(0)["attachments"].at(0)["payload"].text()).value_or(Value());
    EXPECT_EQ(report["attacker"]["troops"]["1"]["sent"], 50);
    // What survives is divided between the members in whole units. Added up again, the shares must
    // give the report's number exactly, so no unit is lost or made by rounding. Neither member may
    // get back more than it sent, which the two checks above this look after.
    EXPECT_EQ(leaderHome["troops"]["1"].number() + memberHome["troops"]["1"].number(),
              report["attacker"]["troops"]["1"]["survived"].number())
        << "the survivors are shared out whole";
    EXPECT_LT(records(2, "city_unit")["1.1"]["unit_count"].number(), defenders["1.1"]["unit_count"].number())
        << "the defender lost troops";
    // Only this one bit is compared; the other bits of the city's state may have any value.
    EXPECT_EQ(records(2, "city")["1"]["state"].integer() & 0x1000000, 0x1000000) << "its city fought a war";
    for (const char* who : {"one", "three", "two"}) {
        const Value box = dataOf(call(who, "email/get_message_set", {{"mailbox_id", 2}, {"limit", 50}}));
        EXPECT_EQ(box["message_list"].size(), 1u) << who << " has the battle's report";
    }

    // Home again, each member has its survivors back.
    clock = std::max(leaderHome["dest_time"].number(), memberHome["dest_time"].number()) + 1;
    server->tick();
    EXPECT_FALSE(records(3, "army")[Key("1." + joined[0]["army_id"].text())].isPresent());
    EXPECT_EQ(records(3, "city_unit")["1.1"]["unit_count"].number(), 30 + memberHome["troops"]["1"].number());
}

/// A member's beast goes with the member's march to the rally and on with the leader's; the leader's own beast of
/// the same kind, left at home, stays there; the member's comes home with the member.
TEST_F(AllianceRulesTest, AMembersBeastMarchesInARallyAndTheLeadersStaysAtHome) {
    // Both players unlock the same beast, so their records look alike and a mix-up would show. The
    // beast travels in the troops under kind 9, next to the ordinary units, but is kept in a table
    // of its own with a flag for being in the city and the army it is with.
    clock += kNewPlayerShield + 1;
    sessions["three"] = server->startSession("three")["session"]["key"].text();
    for (const char* who : {"one", "three"}) {
        ASSERT_EQ(errorOf(call(who, "alliance/join_or_apply_alliance_by_tag", {{"tag", "IRW"}})), "");
        ASSERT_EQ(errorOf(call(who, "beast/unlock_beast", {{"beast_id", 1}})), "");
    }
    const auto drakeOf = [&](int id) { return records(id, "beast_unit")["1.1"]; };
    const Value map = records(2, "city")["1"]["map"];
    Value declare{{"province_id", map["province_id"]},
                  {"chunk_id", map["chunk_id"]},
                  {"tile_id", map["tile_id"]},
                  {"rally_time_option", 1},
                  {"troops", json::encode(Value{{"1", 20}})}};
    ASSERT_EQ(errorOf(call("one", "alliancewar/declare_war", declare)), "");
    const std::string leaderArmy = "1." + events("one", "EVENT_MARCH_RESULT").at(0)["army_id"].text();
    const Value war = dataOf(call("three", "alliancewar/get_war_list"))["1"].at(0);
    ASSERT_EQ(errorOf(call("three", "alliancewar/join_war",
                           {{"war_id", war["war_id"]},
                            {"alliance_id", war["alliance_id"]},
                            {"troops", json::encode(Value{{"1", 30}, {"9", 1}})}})),
              "");
    const std::string memberArmy = "1." + events("three", "EVENT_MARCH_RESULT").at(0)["army_id"].text();
    EXPECT_FALSE(drakeOf(3)["is_in_city"].truthy()) << "the member's drake is on its way";
    // The beast's record holds the bare army number, so the city part is added before it is
    // compared with the army table's key.
    EXPECT_EQ("1." + drakeOf(3)["army_id"].text(), memberArmy);
    EXPECT_TRUE(drakeOf(1)["is_in_city"].truthy());

    clock = records(3, "army")[Key(memberArmy)]["dest_time"].number() + 1;
    server->tick();
    shortenRallies("one", 1);
    ASSERT_EQ(errorOf(call("one", "alliance_war/attack_now", {{"war_id", war["war_id"]}})), "");
    const Value marching = records(1, "army")[Key(leaderArmy)];
    EXPECT_EQ(marching["troops"]["9"], 1) << "the rally carries the member's drake";
    // The leader's march now contains kind 9, although the leader sent none. Its own beast must
    // not be taken for the one on the march: it stays in the city and is tied to no army.
    EXPECT_TRUE(drakeOf(1)["is_in_city"].truthy()) << "and leaves the leader's at home";
    EXPECT_FALSE(drakeOf(1)["army_id"].isPresent());

    clock = marching["dest_time"].number() + 1;
    server->tick();
    const Value memberHome = records(3, "army")[Key(memberArmy)];
    ASSERT_EQ(memberHome["state"], "returning");
    clock = std::max(records(1, "army")[Key(leaderArmy)]["dest_time"].number(), memberHome["dest_time"].number()) + 1;
    server->tick();
    EXPECT_FALSE(records(3, "army")[Key(memberArmy)].isPresent());
    EXPECT_TRUE(drakeOf(3)["is_in_city"].truthy()) << "the member's drake is home";
    EXPECT_TRUE(drakeOf(1)["is_in_city"].truthy());
    // On the way home kind 9 is handled apart from the ordinary units. If it were simply added to
    // the city's troops, a row for it would turn up in this table, for the leader as well as for
    // the member.
    EXPECT_FALSE(records(1, "city_unit")["1.9"].isPresent());
    EXPECT_FALSE(records(3, "city_unit")["1.9"].isPresent());
}

/// A member who leaves the alliance leaves its rallies with it: the others see its place cleared, its march turns
/// back, and the next to join takes a place of its own. A leader who leaves ends its rally.
TEST_F(AllianceRulesTest, AMemberWhoLeavesTheAllianceLeavesItsRallyAndALeaderWhoLeavesEndsIt) {
    // The places of a rally are numbered as members join, and the numbers stay with them. The test
    // has three members in the places 1 to 3, takes the middle one out and lets it join again,
    // then lets the leader go.
    clock += kNewPlayerShield + 1;
    for (const char* name : {"three", "four"})
        sessions[name] = server->startSession(name)["session"]["key"].text();
    for (const char* name : {"one", "three", "four"})
        ASSERT_EQ(errorOf(call(name, "alliance/join_or_apply_alliance_by_tag", {{"tag", "IRW"}})), "") << name;
    const Value map = records(2, "city")["1"]["map"];
    ASSERT_EQ(errorOf(call("one", "alliancewar/declare_war",
                           {{"province_id", map["province_id"]},
                            {"chunk_id", map["chunk_id"]},
                            {"tile_id", map["tile_id"]},
                            {"rally_time_option", 1},
                            {"troops", json::encode(Value{{"1", 20}})}})),
              "");
    const Value war = dataOf(call("three", "alliancewar/get_war_list"))["1"].at(0);
    const auto join = [&](const std::string& who, int troops) {
        return errorOf(call(who, "alliancewar/join_war",
                            {{"war_id", war["war_id"]},
                             {"alliance_id", war["alliance_id"]},
                             {"troops", json::encode(Value{{"1", troops}})}}));
    };
    ASSERT_EQ(join("three", 30), "");
    ASSERT_EQ(join("four", 10), "");
    events("one", "EVENT_WAR_RALLY_SLOT_UPDATE");
    // Turns the war list's places into a map from place number to user id, as the given player
    // sees them. It expects a rally to be running, since it takes the first entry of the
    // attackers' list.
    const auto placesOf = [&](const std::string& who) {
        std::map<int, int> places;
        for (const Value& slot : dataOf(call(who, "alliancewar/get_war_list"))["1"].at(0)["slots"].items())
            places[slot["slot_id"].integer()] = slot["user_id"].integer();
        return places;
    };
    EXPECT_EQ(placesOf("one"), (std::map<int, int>{{1, 1}, {2, 3}, {3, 4}}));

    clock += 2;
    const Value onTheWay = records(3, "army")["1.1"];
    ASSERT_EQ(onTheWay["state"], "advancing");
    ASSERT_EQ(errorOf(call("three", "alliance/leave_alliance")), "");
    const std::vector<Value> cleared = events("one", "EVENT_WAR_RALLY_SLOT_CLEAR");
    ASSERT_EQ(cleared.size(), 1u);
    EXPECT_EQ(cleared[0]["slot_id"], 2);
    EXPECT_EQ(cleared[0]["war_key"], war["war_key"]);
    EXPECT_EQ(placesOf("one"), (std::map<int, int>{{1, 1}, {3, 4}}));
    const Value turned = records(3, "army")["1.1"];
    EXPECT_EQ(turned["state"], "returning");
    // The member left 2 seconds after setting out, so the way back takes 2 seconds from now. A
    // march that turns back does not need the full time to the rally point.
    EXPECT_EQ(turned["dest_time"].number(), clock + 2) << "back the way it came so far";

    // Back in the alliance and home again, it joins anew in a place past the member who stayed.
    clock += 3;
    server->tick();
    ASSERT_FALSE(records(3, "army")["1.1"].isPresent());
    ASSERT_EQ(errorOf(call("three", "alliance/join_or_apply_alliance_by_tag", {{"tag", "IRW"}})), "");
    ASSERT_EQ(join("three", 30), "");
    // The place freed by the leave is not given out again: the list goes from 1, 3 to 1, 3, 4.
    // Counting the places and adding one would give 3 here and overwrite the member who stayed, so
    // the next number has to come from beyond the highest in use.
    EXPECT_EQ(placesOf("one"), (std::map<int, int>{{1, 1}, {3, 4}, {4, 3}}));

    // The leader leaves: the rally ends for every member, and one still on the way turns home at the rally point.
    const Value toPoint = records(4, "army")["1.1"];
    ASSERT_EQ(errorOf(call("one", "alliance/leave_alliance")), "");
    EXPECT_EQ(events("four", "EVENT_WAR_RALLY_ENDED").size(), 1u);
    EXPECT_TRUE(dataOf(call("four", "alliancewar/get_war_list"))["1"].empty());
    // The leader's march was still forming in its own city, so it has no way back to make and its
    // record goes at once. The other member's march is on the road; it keeps going, finds no rally
    // at the point and turns home there.
    EXPECT_FALSE(records(1, "army")["1.1"].isPresent()) << "the leader's troops never left its city";
    clock = toPoint["dest_time"].number() + 1;
    server->tick();
    EXPECT_EQ(records(4, "army")["1.1"]["state"], "returning");
}

/// A rally whose target raises a truce while the rally marches is spared its battle: the marches go home whole.
/// A rally that beats a city leaves the war's emoji over the city from the battle on; the war tells its sides which.
TEST_F(AllianceRulesTest, ARallyThatBeatsACityLeavesTheWarsEmojiOverIt) {
    clock += kNewPlayerShield + 1;
    ASSERT_EQ(errorOf(call("one", "alliance/join_or_apply_alliance_by_tag", {{"tag", "IRW"}})), "");
    // A strong rally on a city with no one left to defend it.
    server->change(1, [](Call& change) { change.player.set("city_unit", "1.1", {{"unit_count", 3000}}); });
    server->change(2, [](Call& change) {
        for (const auto& [key, units] : change.player.records("city_unit").fields())
            change.player.set("city_unit", key, {{"unit_count", 0}});
    });
    const Value map = records(2, "city")["1"]["map"];
    const WorldLayout::Place place{map["province_id"].integer(), map["chunk_id"].integer(), map["tile_id"].integer()};
    // Reads the kingdom's own record of the tile through the direct access to its state, because
    // the tile belongs to no player's tables. The user id passed to it only lends the call a
    // player.
    const auto tile = [&] {
        Value record;
        server->change(1, [&](Call& change) { record = change.kingdom.record("tile", WorldLayout::tileKey(place)); });
        return record;
    };
    ASSERT_EQ(errorOf(call("one", "alliancewar/declare_war",
                           {{"province_id", place.province},
                            {"chunk_id", place.chunk},
                            {"tile_id", place.tile},
                            {"troops", json::encode(Value{{"1", 2000}})}})),
              "");
    const Value war = dataOf(call("one", "alliancewar/get_war_list"))["1"].at(0);
    EXPECT_EQ(war["defeat_emoji"], 1) << "the sample's war emoji";
    EXPECT_FALSE(tile()["defeat_emoji"].isPresent()) << "none before the battle";
    shortenRallies("one", 1);
    ASSERT_EQ(errorOf(call("one", "alliance_war/attack_now", {{"war_id", war["war_id"]}})), "");
    const Value setOut = events("one", "EVENT_WAR_RALLY_UPDATE").at(0);
    clock = setOut["timer_end"].number() + 1;
    server->tick();
    const Value beaten = tile();
    // Each army the attacker has is checked, which here is the leader's alone. The emoji depends
    // on this result, so a lost battle is reported here and not as a missing emoji further down.
    for (const auto& [key, army] : records(1, "army").fields())
        EXPECT_NE(army["outcome"].text().find("victory"), std::string::npos) << "the rally won";
    EXPECT_EQ(beaten["defeat_emoji"], 1);
    // The emoji carries the time of the tick that fought the battle, which is one second after the
    // planned arrival. Apart from it the tile stays as it was, and the city still belongs to its
    // lord.
    EXPECT_EQ(beaten["defeat_emoji_ts"].number(), clock);
    EXPECT_EQ(beaten["user_id"], 2) << "the city is still its owner's";
    // The map's answer for the tile carries the emoji to anyone who looks.
    const Value shown = call("two", "map/get_map_tile_info",
                             {{"province_id", place.province}, {"chunk_id", place.chunk}, {"tile_id", place.tile}});
    EXPECT_EQ(shown.at(0)["content"]["data"]["defeat_emoji"], 1) << json::encode(shown);
}

TEST_F(AllianceRulesTest, ARallyOnACityThatRaisesATruceOnItsWayGoesHomeWithoutABattle) {
    clock += kNewPlayerShield + 1;
    const Value map = records(2, "city")["1"]["map"];
    Value declare{{"province_id", map["province_id"]},
                  {"chunk_id", map["chunk_id"]},
                  {"tile_id", map["tile_id"]},
                  {"troops", json::encode(Value{{"1", 10}})}};
    ASSERT_EQ(errorOf(call("one", "alliance/join_or_apply_alliance_by_tag", {{"tag", "IRW"}})), "");
    ASSERT_EQ(errorOf(call("one", "alliancewar/declare_war", declare)), "");
    const Value war = dataOf(call("one", "alliancewar/get_war_list"))["1"].at(0);
    shortenRallies("one", 1);
    ASSERT_EQ(errorOf(call("one", "alliance_war/attack_now", {{"war_id", war["war_id"]}})), "");
    const Value setOut = events("one", "EVENT_WAR_RALLY_UPDATE").at(0);
    const Value defenders = records(2, "city_unit");
    // The truce is written only after the rally has set out, so neither the declaration nor the
    // attack order could be refused for it. It lasts an hour, which covers the arrival, and it has
    // to be looked at again at that time.
    ASSERT_EQ(
        errorOf(call(
            "two", "test/set",
            {{"table", "citybuff"},
             {"key", "1.1"},
             {"record",
              json::encode(Value{{"buff_id", 1}, {"status", 1}, {"start_time", clock}, {"end_time", clock + 3600}})}})),
        "");
    clock = setOut["timer_end"].number() + 1;
    server->tick();
    for (const auto& [key, army] : records(1, "army").fields()) {
        EXPECT_EQ(army["state"], "returning");
        EXPECT_EQ(army["troops"]["1"], 10) << "no one fell";
    }
    // Compares the defender's whole unit table with the copy made before the arrival, not just one
    // kind. Together with the 10 units that return, it shows that no battle was fought, and the
    // empty mailboxes at the end confirm that no report was written.
    EXPECT_TRUE(deepEqual(records(2, "city_unit"), defenders));
    Value spared;
    server->change(1, [&](Call& change) {
        spared = change.kingdom.record(
            "tile",
            WorldLayout::tileKey({map["province_id"].integer(), map["chunk_id"].integer(), map["tile_id"].integer()}));
    });
    EXPECT_FALSE(spared["defeat_emoji"].isPresent()) << "a city that no battle beat wears no emoji";
    for (const char* who : {"one", "two"})
        EXPECT_EQ(dataOf(call(who, "email/get_message_set", {{"mailbox_id", 2}}))["message_list"].size(), 0u) << who;
}

TEST_F(AllianceRulesTest, AMembersGiftsReachTheOthersAndOpenInBatches) {
    ASSERT_EQ(errorOf(call("one", "alliance/join_or_apply_alliance_by_tag", {{"tag", "IRW"}})), "");
    ASSERT_EQ(errorOf(call("two", "alliance/join_or_apply_alliance_by_tag", {{"tag", "IRW"}})), "");
    // Three gifts are enough to try both ways of opening: one is opened by its id, and the two
    // that remain go in a batch. The giver's own list stays empty throughout.
    for (int round = 0; round < 3; ++round)
        ASSERT_EQ(errorOf(call("one", "test/move", {{"move", "send_gifts"}})), "");
    EXPECT_EQ(events("two", "EVENT_ALLIANCE_GIFT_READY").size(), 3u);
    EXPECT_TRUE(dataOf(call("one", "gift/get_alliance_gifts"))["gifts"].empty()) << "nobody gives to themselves";
    const Value gifts = dataOf(call("two", "gift/get_alliance_gifts"))["gifts"];
    ASSERT_EQ(gifts.size(), 3u);

    const Value opened =
        dataOf(call("two", "gift/open_alliance_gift_by_id",
                    {{"group_id", gifts.at(0)["alliance_id"]}, {"gift_id", gifts.at(0)["allianceawardedgift_id"]}}));
    EXPECT_EQ(opened["result"], 1);
    EXPECT_EQ(opened["gift"]["status"], 2);
    // The batch takes what is still unopened, so it reports 2 and not 3. The flag for unfinished
    // work tells a caller whether it has to ask again for more, and here it must be false as both
    // gifts were taken in one go.
    const Value first = dataOf(call("two", "gift/open_all_alliance_gifts", {{"count", 0}}));
    EXPECT_EQ(first["unfinished"], false) << "two gifts fit one batch";
    EXPECT_EQ(first["count"], 2);
    EXPECT_EQ(first["content"].size(), 2u);
    EXPECT_TRUE(dataOf(call("two", "gift/get_alliance_gifts"))["gifts"].empty());
}

// A mark names a city by user, empire and city, and a copy of it is kept in the records of every
// member of the alliance that set it. The test reads the first player's copy for the mark's key
// and then uses that key to look for the same mark in the other's.
TEST_F(AllianceRulesTest, AMarkOnARivalCityReachesEveryMemberUntilItIsRemoved) {
    std::string city;
    for (const auto& [key, record] : records(2, "city").fields())
        city = std::string(key);
    const Value target{{"marked_user_id", 2}, {"marked_empire_id", 1}, {"marked_city_id", city}};
    EXPECT_EQ(errorOf(call("one", "alliance_battle_mark/add_battle_mark", target)), "alliance_error_not_member");
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "owl"}})), "");
    EXPECT_EQ(errorOf(call("one", "alliance_battle_mark/add_battle_mark",
                           {{"marked_user_id", 2}, {"marked_empire_id", 1}, {"marked_city_id", 999}})),
              "battle_mark_error_no_city");
    ASSERT_EQ(errorOf(call("one", "alliance_battle_mark/add_battle_mark", target)), "");
    const Value marks = records(1, "AllianceBattleMark");
    std::string key;
    Value mark;
    int count = 0;
    // The key is made by the server, so it is taken from the table here. The count makes sure that
    // the refused attempts before left no mark behind.
    for (const auto& [markKey, record] : marks.fields()) {
        key = std::string(markKey);
        mark = record;
        ++count;
    }
    ASSERT_EQ(count, 1);
    EXPECT_EQ(mark["owner_user_id"], 1);
    EXPECT_EQ(mark["expiry_time"].number(), clock + 86400);

    Value comment = deepCopy(target);
    comment.set("comment", "strike them at the first light of dawn");
    // The comment sent has 38 characters and 17 are kept. It is put into a copy of the target,
    // because the plain target is sent again for the queries below.
    EXPECT_EQ(dataOf(call("one", "alliance_battle_mark/update_battle_mark_comment", comment)).text().size(), 17u);
    // The scouts tell where the target's hero is, as its owner's records stand.
    const auto heroStatus = [&] {
        return dataOf(call("one", "alliance_battle_mark/get_all_battle_mark_info"))[Key(key)]["herostatus"].text();
    };
    const auto setTwo = [&](const char* table, const char* recordKey, const Value& record) {
        call("two", "test/set", {{"table", table}, {"key", recordKey}, {"record", json::encode(record)}});
    };
    EXPECT_EQ(heroStatus(), "city");
    // The march is no more than a record naming the hero; that is enough for the status to change
    // from city to marched. The record stays in place for the rest of the test, and so the next
    // two answers also show that capture and execution take precedence over being on a march.
    setTwo("army", "1.7", {{"hero_id", 1}});
    EXPECT_EQ(heroStatus(), "marched");
    setTwo("hero", "1", {{"status", 1}});
    EXPECT_EQ(heroStatus(), "captured");
    setTwo("hero", "1", {{"status", 2}});
    EXPECT_EQ(heroStatus(), "executed");
    EXPECT_EQ(dataOf(call("one", "alliance_battle_mark/get_battle_mark_info", target))["herostatus"], "executed");
    setTwo("hero", "1", {{"status", 0}});
    // They also tell whether a truce shields the city, and only while it lasts.
    const auto shield = [&] {
        return dataOf(call("one", "alliance_battle_mark/get_battle_mark_info", target))["peaceshield"].text();
    };
    EXPECT_EQ(shield(), "inactive");
    const Value truce = dataOf(call("one", "test/buff", {{"uid", "buff_truce"}}));
    ASSERT_TRUE(truce.isNumber());
    setTwo("citybuff", "1.shield", {{"buff_id", truce}, {"status", 1}, {"end_time", clock + 3600}});
    EXPECT_EQ(shield(), "active");
    // The same record with its end one second in the past. Its status still says active, so the
    // answer must come from comparing the end with the clock and not from the stored status.
    setTwo("citybuff", "1.shield", {{"buff_id", truce}, {"status", 1}, {"end_time", clock - 1}});
    EXPECT_EQ(shield(), "inactive") << "a truce that has ended shields nothing";

    // Two joins and marks nothing of its own alliance; a lapsed mark can be neither refreshed nor removed.
    ASSERT_EQ(errorOf(call("two", "alliance/join_or_apply_alliance_by_tag", {{"tag", "OWL"}})), "");
    EXPECT_TRUE(records(2, "AllianceBattleMark")[Key(key)].isPresent()) << "a newcomer holds the alliance's marks";
    EXPECT_EQ(errorOf(call("one", "alliance_battle_mark/add_battle_mark", target)), "battle_mark_error_own_alliance");
    ASSERT_EQ(errorOf(call("one", "alliance_battle_mark/remove_battle_mark", target)), "");
    EXPECT_FALSE(records(1, "AllianceBattleMark")[Key(key)].isPresent());
    // Removed by one member, the mark is gone from both copies, although the other has made no
    // call since. A refresh then finds nothing to renew.
    EXPECT_FALSE(records(2, "AllianceBattleMark")[Key(key)].isPresent());
    EXPECT_EQ(errorOf(call("one", "alliance_battle_mark/refresh_battle_mark", target)), "battle_mark_error_not_found");
}

/// The scouts of a mark tell whether its city has moved since it was marked; with the road scouts' boost, also how far
/// and where to, and with the gate scouts' boost how long its truce lasts.
TEST_F(AllianceRulesTest, AMarksScoutsTellOfItsCitysMovesSinceItWasMarked) {
    // The scouts' answer has parts that always need no boost and parts that appear only with one.
    // Fields without their boost are absent and not empty, so the test asks whether they are
    // present before it uses the items and compares values afterwards.
    const Value target{{"marked_user_id", 2}, {"marked_empire_id", 1}, {"marked_city_id", 1}};
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "owl"}})), "");
    const auto setTwo = [&](const char* table, const char* recordKey, const Value& record) {
        call("two", "test/set", {{"table", table}, {"key", recordKey}, {"record", json::encode(record)}});
    };
    setTwo("EmpireInventory", "3401", {{"item_id", 3401}, {"item_count", 9}});
    const auto placeOfTwo = [&] {
        const Value map = records(2, "city")["1"]["map"];
        return WorldLayout::Place{map["province_id"].integer(), map["chunk_id"].integer(), map["tile_id"].integer()};
    };
    // Two moves to the first free tile of that chunk.
    const auto teleportTwo = [&](int province, int chunk) {
        // Tries the tiles of the chunk from 1 to 256. An occupied tile leads on to the next one,
        // while any other error ends the search, since it would be the same for every tile. Each
        // success uses one teleport from the bag; four moves are made in this test, and nine items
        // were given for them.
        for (int tile = 1; tile <= 256; ++tile) {
            const std::string error = errorOf(call("two", "inventory/use_target_teleport",
                                                   {{"province_id", province},
                                                    {"chunk_id", chunk},
                                                    {"tile_id", tile},
                                                    {"item_id", 3401},
                                                    {"buy", "false"}}));
            if (error.empty())
                return true;
            if (error != "error_tile_occupied")
                return false;
        }
        return false;
    };
    const auto info = [&] { return dataOf(call("one", "alliance_battle_mark/get_battle_mark_info", target)); };

    // A move before the mark is not the scouts' news.
    ASSERT_TRUE(teleportTwo(1, 6));
    ASSERT_EQ(errorOf(call("one", "alliance_battle_mark/add_battle_mark", target)), "");
    EXPECT_EQ(info()["teleported"], "inactive");
    // The place where the city stood when it was marked. It was read after the mark was set and
    // before the next move, and the expected distances below are all measured from it.
    const WorldLayout::Place marked = placeOfTwo();
    ASSERT_TRUE(teleportTwo(1, 1));
    Value told = info();
    EXPECT_EQ(told["teleported"], "active");
    EXPECT_FALSE(told["teleportrange"].isPresent()) << "how far is told only under the road scouts' boost";
    EXPECT_FALSE(told["peaceshieldduration"].isPresent());

    ASSERT_EQ(errorOf(call("one", "inventory/use_buff_item", {{"item_id", 4860}, {"buy", "false"}})), "");
    // Works out the expected answer from the city's present place on its own, to hold it against
    // the scouts' words: another province comes first, then a distance of up to 16 counts as near
    // and anything beyond as far.
    const auto expectedRange = [&] {
        const WorldLayout::Place now = placeOfTwo();
        if (now.province != marked.province)
            return "province";
        return WorldLayout::distance(WorldLayout::pointOf(marked), WorldLayout::pointOf(now)) <= 16 ? "near" : "far";
    };
    told = info();
    EXPECT_EQ(told["teleportrange"], expectedRange());
    EXPECT_EQ(told["teleportrange"], "far") << "from the east of the middle to the north-west corner";
    EXPECT_EQ(told["teleportprovince"], 1);
    // Degrees counted from north through east, so the quarter from 270 to 360 is the north-west. A
    // range is checked because the exact angle depends on which tiles were free.
    EXPECT_GE(told["bearing"].number(), 270);
    EXPECT_LE(told["bearing"].number(), 360);
    // Measured from where it was marked, not from its last stop.
    ASSERT_TRUE(teleportTwo(1, 6));
    // The helper returns a C string, so a std::string is put on the other side. Comparing two C
    // strings would compare their addresses and not their letters.
    EXPECT_EQ(expectedRange(), std::string("near"));
    EXPECT_EQ(info()["teleportrange"], "near");
    ASSERT_TRUE(teleportTwo(2, 5));
    const Value all = dataOf(call("one", "alliance_battle_mark/get_all_battle_mark_info"));
    int marks = 0;
    for (const auto& [key, entry] : all.fields()) {
        told = entry;
        ++marks;
    }
    ASSERT_EQ(marks, 1);
    EXPECT_EQ(told["teleportrange"], "province");
    EXPECT_EQ(told["teleportprovince"], 2);

    // A city marked anew is measured from where it stands then.
    ASSERT_EQ(errorOf(call("one", "alliance_battle_mark/remove_battle_mark", target)), "");
    ASSERT_EQ(errorOf(call("one", "alliance_battle_mark/add_battle_mark", target)), "");
    told = info();
    EXPECT_EQ(told["teleported"], "inactive");
    EXPECT_FALSE(told["teleportrange"].isPresent());

    // The gate scouts tell how long the truce has left.
    ASSERT_EQ(errorOf(call("one", "inventory/use_buff_item", {{"item_id", 4861}, {"buy", "false"}})), "");
    EXPECT_EQ(info()["peaceshieldduration"], "inactive");
    const Value truce = dataOf(call("one", "test/buff", {{"uid", "buff_truce"}}));
    // One hour, 20 hours and three days, each written as a new end for the same truce. The scouts
    // give a rough word and not the time itself, so the values lie well inside the steps and not
    // on their borders.
    for (const auto& [left, length] :
         {std::pair{3600.0, "low"}, std::pair{20 * 3600.0, "medium"}, std::pair{3 * 86400.0, "high"}}) {
        setTwo("citybuff", "1.shield", {{"buff_id", truce}, {"status", 1}, {"end_time", clock + left}});
        told = info();
        EXPECT_EQ(told["peaceshield"], "active") << length;
        EXPECT_EQ(told["peaceshieldduration"], length);
    }
}

TEST_F(AllianceRulesTest, AllianceBuildingsStandOnTheMapAndTheBannerClaimsTheLandAround) {
    // Answers the error of an attempt to build on a tile of province 1, chunk 5, or an empty text
    // if it worked. Tile keys are written as province, chunk and tile with dots between them.
    const auto buildAt = [&](int tile, const char* uid) {
        return errorOf(call("one", "allianceterritory/build",
                            {{"tile_key", "1.5." + std::to_string(tile)}, {"building_uid", uid}}));
    };
    EXPECT_EQ(buildAt(40, "territory_banner"), "alliance_error_not_member");
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "owl"}})), "");
    EXPECT_EQ(buildAt(40, "territory_banner"), "territory_error_no_allowance") << "before any territory research";
    ASSERT_EQ(errorOf(call("one", "allianceresearch/donate", {{"research_id", 3003}, {"uid", "cur_wood"}})), "");
    // Takes the first tile from 40 on where a banner may stand, since the map decides which ones
    // are free. The loop ends with the first success, and a refused attempt costs nothing that
    // later ones need; 0 means that none was found.
    int banner = 0;
    for (int tile = 40; tile < 200 && banner == 0; ++tile)
        if (buildAt(tile, "territory_banner").empty())
            banner = tile;
    ASSERT_NE(banner, 0);
    EXPECT_EQ(buildAt(banner + 32, "territory_banner"), "territory_error_no_allowance")
        << "one level of the research allows one banner";
    EXPECT_EQ(buildAt(banner, "territory_tower"), "territory_error_tile_taken");
    int buildings = 0;
    int owner = 0;
    for (const auto& [key, building] : records(1, "AllianceTerritoryBuilding").fields()) {
        buildings += building["definition_id"] == 1 ? 1 : 0;
        owner = building["alliance_id"].integer();
    }
    EXPECT_EQ(buildings, 1);
    ASSERT_GT(owner, 0);
    // The map data below is checked with the owner in a single byte and the byte before it at 0,
    // which only works for an id below 256. The check comes first so that a larger id is reported
    // as such.
    ASSERT_LT(owner, 256);

    const Value chunks = dataOf(call("one", "map/get_overlay_info",
                                     {{"chunks", json::encode(Value::list({Value{{"p", 1}, {"c", 5}}}))}}))["chunks"];
    ASSERT_EQ(chunks.size(), 1u);
    const std::string territory = platform::base64Decode(chunks.at(0)["territory"].text()).value_or("");
    // Eight bytes for each index from 0 to 256, so the tile's id can be used directly as the
    // index, without taking one off. The data arrives as Base64 text, and undecodable text would
    // give an empty string and fail here before any byte is read.
    ASSERT_EQ(territory.size(), 257u * 8);
    // The cast is needed where char is signed: an owner of 200 would otherwise read as -56 and not
    // match. The offset is the tile's id times 8, plus 7 for the last byte of its entry.
    EXPECT_EQ(static_cast<unsigned char>(territory[static_cast<std::size_t>(banner) * 8 + 7]), owner) << "its own tile";
    EXPECT_EQ(territory[static_cast<std::size_t>(banner) * 8 + 6], 0);
    EXPECT_EQ(territory[8 + 7], 0) << "a tile out of reach";
    bool shown = false;
    for (const Value tile : chunks.at(0)["tiles"].items())
        if (tile["id"] == banner)
            shown = tile["overlay"] == 9 && tile["territory"]["alliance_tag"] == "OWL";
    EXPECT_TRUE(shown);

    // A tower needs the banner's land; it is refused far from it and stands beside it.
    EXPECT_EQ(
        errorOf(call("one", "allianceterritory/build", {{"tile_key", "2.9.200"}, {"building_uid", "territory_tower"}})),
        "territory_error_outside_territory");
    bool beside = false;
    // The chunk is 16 tiles wide, so these four are the neighbours to both sides, above and below.
    // Once one attempt has succeeded the others are skipped by the short circuit, and just one
    // tower is built.
    for (const int tile : {banner + 1, banner - 1, banner + 16, banner - 16})
        beside = beside || buildAt(tile, "territory_tower").empty();
    EXPECT_TRUE(beside);
}

// A donation has to pass several checks: membership, a research that belongs to alliances, a cost
// that its level asks for and that is still open, and the limits of the donor. Payments are taken
// from the donor, while the progress is written to every member's copy of the research.
TEST_F(AllianceRulesTest, DonationsRaiseTheAlliancesResearchWithinTheLimitsOfRankAndCategory) {
    const auto donate = [&](const char* who, int research, const char* uid) {
        return errorOf(call(who, "allianceresearch/donate", {{"research_id", research}, {"uid", uid}}));
    };
    // Looks a research up by its number in a player's copies, whatever key it is stored under. An
    // empty value means that the player holds no such record, which the end of the test relies on
    // after the leave.
    const auto research = [&](int userId, int researchId) {
        for (const auto& [key, record] : records(userId, "AllianceResearch").fields())
            if (record["research_id"] == researchId)
                return record;
        return Value();
    };
    EXPECT_EQ(donate("one", 3001, "cur_food"), "alliance_error_not_member");
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "owl"}})), "");
    ASSERT_EQ(errorOf(call("two", "alliance/join_or_apply_alliance_by_tag", {{"tag", "OWL"}})), "");
    EXPECT_EQ(donate("one", 1001, "cur_food"), "research_error_unknown") << "a research of the city";
    EXPECT_EQ(donate("one", 3001, "cur_stone"), "alliance_research_error_not_donatable");

    // A level is reached once every one of its costs is paid, and every member holds the record.
    const double food = dataOf(call("one", "test/balance", {{"uid", "cur_food"}})).number();
    ASSERT_EQ(donate("one", 3001, "cur_food"), "");
    // The level asks for food and wood. The food alone is paid here, 1000 in one donation, so the
    // level stays 0, and the other member can't pay the same cost again. Its wood completes the
    // level, and the list of donations starts empty for the next one.
    EXPECT_EQ(dataOf(call("one", "test/balance", {{"uid", "cur_food"}})).number(), food - 1000);
    EXPECT_EQ(research(1, 3001)["level"], 0);
    EXPECT_EQ(research(2, 3001)["donations"]["cur_food"], 1000);
    EXPECT_EQ(donate("two", 3001, "cur_food"), "alliance_research_error_already_donated");
    ASSERT_EQ(donate("two", 3001, "cur_wood"), "");
    EXPECT_EQ(research(1, 3001)["level"], 1);
    EXPECT_EQ(research(2, 3001)["donations"].size(), 0u);

    // The territory research counts against its category's limit of two, not the founder's rank.
    ASSERT_EQ(donate("one", 3003, "cur_wood"), "");
    ASSERT_EQ(donate("one", 3003, "cur_wood"), "");
    EXPECT_EQ(research(2, 3003)["level"], 2);
    // Each donation to the territory research adds one to this counter, and at 2 the next is
    // refused. The donation to another research right after it still works, so the two limits are
    // counted apart.
    EXPECT_EQ(records(1, "citybuff")["1.10"]["used"], 2);
    EXPECT_EQ(donate("one", 3003, "cur_wood"), "alliance_research_error_limit_reached");
    EXPECT_EQ(donate("one", 3002, "cur_stone"), "") << "the rank's own limit is still free";

    // The founder's profile counts each donation that was taken, those to the territory research apart.
    const Value profile = dataOf(call("one", "profile/get_player_info"));
    EXPECT_EQ(profile["alliance_territory_donation_count"], 2);
    // The first level took 1500 wood and the second 3000, together 4500. The refused third
    // donation is in neither the count nor the sum.
    EXPECT_EQ(profile["alliance_territory_donation_amounts_total"], 1500 + 3000);
    EXPECT_EQ(profile["alliance_research_donation_count"], 2);
    EXPECT_GT(profile["alliance_research_donation_amounts_total"].number(), 1000);
    EXPECT_EQ(dataOf(call("two", "profile/get_player_info"))["alliance_research_donation_count"], 1);

    // A member of the lowest rank has five donations a day; the count starts again once the day is over.
    call("two", "test/set",
         {{"table", "citybuff"},
          {"key", "1.7"},
          {"record",
           json::encode(
               Value{{"buff_id", 7}, {"status", 1}, {"start_time", clock}, {"end_time", clock + 600}, {"used", 5}})}});
    EXPECT_EQ(donate("two", 3002, "cur_wood"), "alliance_research_error_limit_reached");
    // The counter stood at its limit of 5 with 600 seconds to go. One second past its end the
    // donation is accepted and the counter shows 1, so it was started anew and not merely allowed
    // to go on to 6.
    clock += 601;
    EXPECT_EQ(donate("two", 3002, "cur_wood"), "");
    EXPECT_EQ(records(2, "citybuff")["1.7"]["used"], 1);

    // A newcomer is handed the records, and one who leaves gives them back.
    ASSERT_EQ(errorOf(call("two", "alliance/leave_alliance")), "");
    EXPECT_FALSE(research(2, 3003).isPresent());
    ASSERT_EQ(errorOf(call("two", "alliance/join_or_apply_alliance_by_tag", {{"tag", "OWL"}})), "");
    EXPECT_EQ(research(2, 3003)["level"], 2);
}

// The mark is a field of the research record that every member holds a copy of, so each check is
// made in the records of someone other than the one who acted. Setting it on a second research has
// to clear the first, in all copies.
TEST_F(AllianceRulesTest, OnlyARankThatMayDisbandMarksAResearchAndTheMarkMovesFromTheOneThatHeldIt) {
    const auto mark = [&](const char* who, int research) {
        return errorOf(call(who, "allianceresearch/mark_important", {{"research_id", research}}));
    };
    const auto research = [&](int userId, int researchId) {
        for (const auto& [key, record] : records(userId, "AllianceResearch").fields())
            if (record["research_id"] == researchId)
                return record;
        return Value();
    };
    const auto marked = [&](int userId, int researchId) {
        return research(userId, researchId)["marked_important"].truthy();
    };
    EXPECT_EQ(mark("one", 3001), "alliance_error_not_member");
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "owl"}})), "");
    ASSERT_EQ(errorOf(call("two", "alliance/join_or_apply_alliance_by_tag", {{"tag", "OWL"}})), "");
    EXPECT_EQ(mark("two", 3001), "alliance_error_no_permission");
    EXPECT_EQ(mark("one", 1001), "research_error_unknown") << "a research of the city";

    // A research the alliance has no record of yet is marked at its level 0; a donation keeps the mark.
    ASSERT_EQ(mark("one", 3001), "");
    EXPECT_TRUE(marked(2, 3001));
    EXPECT_EQ(research(2, 3001)["level"], 0);
    // The donation rewrites the research's record, here for the first time since it was marked. If
    // it built the record anew from level and donations alone, the mark would be lost.
    ASSERT_EQ(errorOf(call("two", "allianceresearch/donate", {{"research_id", 3001}, {"uid", "cur_food"}})), "");
    EXPECT_TRUE(marked(1, 3001));
    ASSERT_EQ(mark("one", 3002), "");
    EXPECT_TRUE(marked(2, 3002));
    EXPECT_FALSE(marked(2, 3001)) << "one research holds the mark";
}

TEST_F(AllianceRulesTest, ALevelThatAsksForItemsTakesThemFromTheDonorsBagUntilAllItsCostsArePaid) {
    const auto donate = [&](const char* uid) {
        return errorOf(call("one", "allianceresearch/donate", {{"research_id", 3001}, {"uid", uid}}));
    };
    // Counts how many of item 303 the donor still has, and 0 if there is no stack. The tests of
    // the bag below use it to see that a refused donation takes nothing.
    const auto boosts = [&] {
        for (const auto& [key, stack] : records(1, "EmpireInventory").fields())
            if (stack["item_id"] == 303)
                return stack["item_count"].number();
        return 0.0;
    };
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "owl"}})), "");
    EXPECT_EQ(donate("pi_harvest_boost"), "alliance_research_error_not_donatable") << "the first level asks for none";
    ASSERT_EQ(donate("cur_food"), "");
    ASSERT_EQ(donate("cur_wood"), "");
    call("one", "test/set",
         {{"table", "EmpireInventory"},
          {"key", "303"},
          {"record", json::encode(Value{{"item_id", 303}, {"item_count", 1}})}});
    EXPECT_EQ(donate("pi_harvest_boost"), "userinventorycontroller_not_enough_items") << "two are asked for";
    EXPECT_EQ(boosts(), 1);
    call("one", "test/set",
         {{"table", "EmpireInventory"},
          {"key", "303"},
          {"record", json::encode(Value{{"item_id", 303}, {"item_count", 3}})}});
    // The level asks for two, and they are taken whole in one donation: three in the bag leave
    // one. With only one in the bag the donation was refused and that one kept, so there is no
    // paying in part.
    ASSERT_EQ(donate("pi_harvest_boost"), "");
    EXPECT_EQ(boosts(), 1);
    Value record;
    for (const auto& [key, kept] : records(1, "AllianceResearch").fields())
        if (kept["research_id"] == 3001)
            record = kept;
    EXPECT_EQ(record["donations"]["pi_harvest_boost"], 2);
    EXPECT_EQ(record["level"], 1) << "food and wood are still missing";
    EXPECT_EQ(donate("pi_harvest_boost"), "alliance_research_error_already_donated");
    ASSERT_EQ(donate("cur_food"), "");
    ASSERT_EQ(donate("cur_wood"), "");
    // The record was read before the last two donations, so it is looked up again. With food, wood
    // and the two items all paid, the level goes from 1 to 2 and the donations are emptied.
    for (const auto& [key, kept] : records(1, "AllianceResearch").fields())
        if (kept["research_id"] == 3001)
            record = kept;
    EXPECT_EQ(record["level"], 2);
    EXPECT_EQ(record["donations"].size(), 0u);
}

TEST_F(AllianceRulesTest, TheBonusOfTheAlliancesProvinceScalesWhatADonationPays) {
    // A level that takes a quarter of a cost in one donation.
    for (Value row : content.sheet("Research").items())
        if (row["id"] == 3001) {
            // Changes the loaded sheet in place, for this test's content alone. The server reads
            // the row when a donation is made, so the change works although the server is already
            // running. A quarter of the food cost of 1000 makes a share of 250.
            Value first = row["levels"].at(0);
            first.set("donation_percent", 0.25);
        }
    // Answers how much a donation really took, as the difference of the balance before and after.
    // This measures what was paid, where the record would tell what was credited.
    const auto pays = [&](const char* uid) {
        const double before = dataOf(call("one", "test/balance", {{"uid", uid}})).number();
        EXPECT_EQ(errorOf(call("one", "allianceresearch/donate", {{"research_id", 3001}, {"uid", uid}})), "");
        return before - dataOf(call("one", "test/balance", {{"uid", uid}})).number();
    };
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "owl"}})), "");
    bool told = false;
    for (const Value& message : call("one", "alliance/sync_alliance").items())
        if (message["type"] == "alliance")
            told = message["content"]["data"]["province_id"] == 1;
    EXPECT_TRUE(told) << "the alliance's record names the leader's home province";

    EXPECT_EQ(pays("cur_food"), 250);
    const auto setBonus = [&](double bonus) {
        call("one", "test/set",
             {{"table", "provincebonus"},
              {"key", "1"},
              {"record", json::encode(Value{{"alliance_donate_multiplier_test_bonus", bonus}})}});
    };
    setBonus(1);
    // The share of 250 is multiplied by one plus the bonus: with a bonus of 1 that is 500. After
    // the first 250 this makes 750 of 1000. A bonus of 3 would then ask for 1000, but 250 are
    // still open, and so that is what is taken.
    EXPECT_EQ(pays("cur_food"), 500) << "the province doubles the share";
    setBonus(3);
    EXPECT_EQ(pays("cur_food"), 250) << "never more than is still missing";
    setBonus(-0.5);
    // Wood is used because the food is paid by now. A bonus of -0.5 halves the share, and 63 is
    // 62.5 rounded up, which fits a wood cost of 500: a quarter is 125, and half of that is 62.5.
    EXPECT_EQ(pays("cur_wood"), 63) << "a part of the share, rounded up";
}

// Unlike the research used in other tests, this one does not finish with its last donation but
// runs for a while. The alliance has a single place for such work, so other donations wait until a
// tick past the end, or a speed-up, has freed it.
TEST_F(AllianceRulesTest, AResearchThatTakesTimeRunsAloneForTheAllianceUntilTheTickOrASpeedUpEndsIt) {
    const auto donate = [&](const char* who, int research, const char* uid) {
        return errorOf(call(who, "allianceresearch/donate", {{"research_id", research}, {"uid", uid}}));
    };
    const auto bulwark = [&](int userId) {
        for (const auto& [key, record] : records(userId, "AllianceResearch").fields())
            if (record["research_id"] == 3002)
                return record;
        return Value();
    };
    // Buys and uses a speed-up on research 3002 in one call. The default item is of the kind made
    // for the alliance's research; another can be passed to see it refused.
    const auto speedUp = [&](int item = 127) {
        return errorOf(call(
            "one", "speedup_inventory/use_speedup_item",
            {{"item_id", item}, {"buy", "true"}, {"speedup_type", "AllianceResearchV2"}, {"speedup_target", 3002}}));
    };
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "owl"}})), "");
    ASSERT_EQ(errorOf(call("two", "alliance/join_or_apply_alliance_by_tag", {{"tag", "OWL"}})), "");
    EXPECT_EQ(speedUp(), "research_error_no_work");

    // Bulwark's first level takes twenty minutes from the donation that pays its last cost.
    ASSERT_EQ(donate("one", 3002, "cur_stone"), "");
    ASSERT_EQ(donate("two", 3002, "cur_wood"), "");
    const Value started = bulwark(1);
    EXPECT_EQ(started["level"], 1) << "the level under way counts";
    EXPECT_EQ(started["starts"], clock);
    EXPECT_EQ(started["ends"], clock + 1200);
    EXPECT_EQ(started["completion_time"], clock + 1200);
    EXPECT_EQ(bulwark(2)["ends"], clock + 1200) << "every member sees it run";
    // Taken while the research runs. The record already shows level 1, but the power does not
    // include it until the work is done, as the comparison at the end shows.
    const double power = dataOf(call("one", "profile/get_player_info"))["power"].number();

    // It holds the alliance's one place: nothing more is donated until it ends.
    EXPECT_EQ(donate("one", 3002, "cur_stone"), "alliance_research_error_busy");
    // A different research is refused with a different error: the running one answers that it is
    // busy, any other that the queue is full. The same donation is accepted at the end of the
    // test, once the place is free.
    EXPECT_EQ(donate("one", 3001, "cur_food"), "research_error_queue_full");

    // A player's own speed-up does not serve the alliance's research.
    EXPECT_EQ(speedUp(103), "store_invalid_item");
    EXPECT_EQ(bulwark(1)["ends"], clock + 1200);

    // A speed-up of the alliance's own kind takes fifteen minutes off; the rest ends on the kingdom's tick.
    ASSERT_EQ(speedUp(), "");
    EXPECT_EQ(bulwark(2)["ends"], clock + 300);
    // After the speed-up 300 seconds were left. At 299 the tick must leave the research alone, and
    // two seconds later, at 301, it must end it, so the end is held to within a second or so on
    // both sides.
    clock += 299;
    server->tick();
    EXPECT_TRUE(bulwark(1)["ends"].truthy());
    clock += 2;
    server->tick();
    const Value done = bulwark(2);
    EXPECT_FALSE(done["ends"].truthy());
    EXPECT_FALSE(done["starts"].truthy());
    EXPECT_EQ(done["level"], 1);
    // A finished research has equal start and end times, while the fields for the running times
    // are empty. A length of zero is what tells a reader of the queue that the place is free.
    EXPECT_EQ(done["start_time"], done["completion_time"]) << "no place of the queue is held any more";
    EXPECT_GT(dataOf(call("one", "profile/get_player_info"))["power"].number(), power) << "the level now counts";
    EXPECT_EQ(donate("one", 3001, "cur_food"), "");
}

// A group joins whole alliances, and each member alliance's players hold copies of the group and
// of all its memberships. The test follows these copies through joining, leaving and disbanding,
// and the gifts that go from one alliance to the other in between.
TEST_F(AllianceRulesTest, AGroupOfTwoAlliancesSharesItsRecordsAndItsMembersGifts) {
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "owl"}})), "");
    ASSERT_EQ(errorOf(call("two", "alliance/create_alliance", {{"name", "Day Hawks"}, {"tag", "hwk"}})), "");
    const Value created =
        dataOf(call("one", "alliancegroup/create",
                    {{"name", "Sky Pact"}, {"tag", "sky"}, {"emblem", R"({"type":"static","id":3})"}, {"lang", "en"}}));
    const std::string group = created["group_id"].text();
    ASSERT_FALSE(group.empty());
    EXPECT_EQ(errorOf(call("one", "alliancegroup/create", {{"name", "Again"}, {"tag", "AGN"}})),
              "alliancegroup_error_already_member");
    EXPECT_EQ(records(1, "AllianceGroup")[Key(group)]["tag"], "SKY") << "written in capitals, as an alliance's";

    // The other alliance's leader brings it in, as a bot would; both then hold both memberships.
    ASSERT_EQ(errorOf(call("two", "test/move", {{"move", "join_group"}})), "");
    const Value looked = dataOf(call("two", "alliancegroup/lookup", {{"group_id", group}}));
    ASSERT_EQ(looked["members"].size(), 2u);
    EXPECT_EQ(looked["members"].at(1)["tag"], "HWK");
    int memberships = 0;
    // Counts the memberships in the first player's records that are in force, by their status of
    // 1. Both alliances must be there, the player's own included.
    for (const auto& [key, member] : records(1, "AllianceGroupMember").fields())
        memberships += member["_status"] == 1 ? 1 : 0;
    EXPECT_EQ(memberships, 2);

    ASSERT_EQ(errorOf(call("two", "test/move", {{"move", "send_group_gifts"}})), "");
    EXPECT_EQ(events("one", "EVENT_ALLIANCE_GROUP_GIFT_READY").size(), 1u);
    const Value gifts = dataOf(call("one", "gift/sync_alliance_group_gifts"))["gifts"];
    ASSERT_EQ(gifts.size(), 1u);
    EXPECT_EQ(gifts.at(0)["group_id"].text(), group);
    const Value opened = dataOf(call("one", "gift/open_alliance_group_gift_by_id",
                                     {{"group_id", group}, {"gift_id", gifts.at(0)["awarded_gift_id"]}}));
    EXPECT_EQ(opened["result"], 1);
    EXPECT_TRUE(dataOf(call("two", "gift/sync_alliance_group_gifts"))["gifts"].empty()) << "none to the giver";

    // The founding alliance can't leave its own group and has to disband it. Once the other
    // alliance has left, that is the way taken at the end of the test.
    EXPECT_EQ(errorOf(call("one", "alliancegroup/leave")), "alliancegroup_error_owner_cannot_leave");
    ASSERT_EQ(errorOf(call("two", "alliancegroup/leave")), "");
    EXPECT_FALSE(records(2, "AllianceGroup")[Key(group)].isPresent());
    EXPECT_EQ(dataOf(call("one", "alliancegroup/lookup", {{"group_id", group}}))["members"].size(), 1u);
    // A membership is keyed by the group's id and the alliance's id with a dot between them. The
    // ids come from the lookup made while both were still in, as the second alliance can't be
    // looked up in the group any more.
    const Key hawks(group + "." + looked["members"].at(1)["alliance_id"].text());
    EXPECT_FALSE(records(1, "AllianceGroupMember")[hawks].isPresent()) << "the one left behind still counted the other";
    ASSERT_EQ(errorOf(call("one", "alliancegroup/disband")), "");
    EXPECT_FALSE(records(1, "AllianceGroup")[Key(group)].isPresent());
    EXPECT_FALSE(records(1, "AllianceGroupMember")[Key(group + "." + looked["members"].at(0)["alliance_id"].text())]
                     .isPresent());
    EXPECT_EQ(errorOf(call("one", "alliancegroup/lookup", {{"group_id", group}})), "alliancegroup_error_not_found");
}

// Settings are changed through one action each, which all take the group's id and answer in the
// same way. Who may change what differs: any member alliance's leader the motto, but only the
// founding side the name and tag.
TEST_F(AllianceRulesTest, AGroupsSettingsReachEveryMemberWithinTheirBoundsAndAnOpenGroupTakesAnAskerAtOnce) {
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "owl"}})), "");
    const std::string group =
        dataOf(call("one", "alliancegroup/create", {{"name", "Sky Pact"}, {"tag", "sky"}, {"lang", "en"}}))["group_id"]
            .text();
    ASSERT_FALSE(group.empty());
    // Adds the group's id to the parameters, calls the named action and answers its error. The
    // parameters are taken by value for that, so the entries of the table below stay as they are.
    const auto set = [&](const std::string& who, const char* action, Value params) {
        params.set("group_id", group);
        return errorOf(call(who, std::string("alliancegroup/") + action, std::move(params)));
    };
    const struct {
        const char* action;
        Value params;
        const char* error;
    } refusals[] = {
        {"set_primary_language", {{"lang_code", "xx"}}, "alliancegroup_error_bad_language"},
        {"set_group_emblem_id", {{"emblem_id", 99}}, "alliancegroup_error_bad_emblem"},
        {"set_description", {{"description", std::string(301, 'a')}}, "alliancegroup_error_description_too_long"},
    };
    // Each entry holds a value outside its bounds: a language that is not offered, an emblem that
    // does not exist and a description of 301 characters. The action's name is printed with a
    // failure, since all three share one line of checking.
    for (const auto& refusal : refusals)
        EXPECT_EQ(set("one", refusal.action, refusal.params), refusal.error) << refusal.action;
    // A motto of many-byte letters is cut at a letter, never inside one.
    std::string motto;
    // The letter takes two bytes in UTF-8, so 70 of them make 140 bytes. The motto is kept to 120
    // bytes, which is 60 whole letters, and the comparison with the first 120 bytes shows that it
    // was cut at the end and otherwise left alone.
    for (int letter = 0; letter < 70; ++letter)
        motto += "é";
    ASSERT_EQ(set("one", "set_motto", {{"motto", motto}}), "");
    const std::string kept = records(1, "AllianceGroup")[Key(group)]["motto"].text();
    EXPECT_EQ(kept.size(), 120u);
    EXPECT_EQ(kept, motto.substr(0, 120));
    ASSERT_EQ(set("one", "set_description", {{"description", "Keep the pass."}}), "");
    ASSERT_EQ(set("one", "set_primary_language", {{"lang_code", "fr"}}), "");
    ASSERT_EQ(set("one", "set_group_emblem_id", {{"emblem_id", 4}}), "");
    const Value record = records(1, "AllianceGroup")[Key(group)];
    EXPECT_EQ(record["description"], "Keep the pass.");
    EXPECT_EQ(record["primary_language"], "fr");
    EXPECT_EQ(record["emblem_id"], 4);

    // Outside the group nothing may be changed; once the group is open, an alliance that asks is in at once.
    ASSERT_EQ(errorOf(call("two", "alliance/create_alliance", {{"name", "Day Hawks"}, {"tag", "hwk"}})), "");
    EXPECT_EQ(set("two", "set_motto", {{"motto", "Ours now"}}), "alliancegroup_error_not_member");
    // The search looks into names and tags without regard to case: "pact" finds the group by its
    // name and "SKY" by its tag. After joining, the same search is empty, because a caller's own
    // group is left out.
    const Value found = dataOf(call("two", "alliancegroup/search", {{"search_term", "pact"}}));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_FALSE(found.at(0)["open_recruitment"].truthy());
    ASSERT_EQ(set("one", "set_open_recruitment", {{"enabled", "true"}}), "");
    EXPECT_TRUE(
        dataOf(call("two", "alliancegroup/search", {{"search_term", "SKY"}})).at(0)["open_recruitment"].truthy());
    const Value asked = dataOf(call("two", "alliancegroup/request", {{"group_id", group}}));
    EXPECT_TRUE(asked["joined"].truthy());
    EXPECT_TRUE(records(2, "AllianceGroup")[Key(group)].isPresent());
    // An open group lets the asker in at once, so no request may be left waiting with the owner. A
    // request that stayed here could later be accepted for an alliance that is already a member.
    EXPECT_TRUE(records(1, "AllianceGroupRequest").empty());
    EXPECT_TRUE(dataOf(call("two", "alliancegroup/search", {{"search_term", "sky"}})).empty())
        << "not the caller's own";
    // A member alliance may change the motto, but only the founder the name.
    EXPECT_EQ(set("two", "set_motto", {{"motto", "Ours too"}}), "");
    EXPECT_EQ(set("two", "set_identity", {{"name", "Hawk Pact"}, {"tag", "HWP"}}), "alliancegroup_error_not_owner");
    EXPECT_EQ(records(1, "AllianceGroup")[Key(group)]["motto"], "Ours too");
}

// An invitation is kept by both sides under the same key, made of the group's and the alliance's
// ids. The test checks that both copies appear together and go together, whether the group ends or
// the invitation is accepted.
TEST_F(AllianceRulesTest, AnInvitationReachesBothSidesIsRefusedWhereItCannotHoldAndGoesWithTheGroup) {
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "owl"}})), "");
    ASSERT_EQ(errorOf(call("two", "alliance/create_alliance", {{"name", "Day Hawks"}, {"tag", "hwk"}})), "");
    const std::string group =
        dataOf(call("one", "alliancegroup/create", {{"name", "Sky Pact"}, {"tag", "sky"}}))["group_id"].text();
    const Value hawks =
        dataOf(call("one", "alliancegroup/search_for_candidates", {{"search_term", "hawk"}}))["candidates"];
    ASSERT_EQ(hawks.size(), 1u);
    const Value hawksId = hawks.at(0)["alliance_id"];
    const auto invite = [&] {
        return errorOf(call("one", "alliancegroup/invite", {{"group_id", group}, {"alliance_id", hawksId}}));
    };
    EXPECT_EQ(errorOf(call("two", "alliancegroup/accept_invite", {{"group_id", group}})),
              "alliancegroup_error_no_invite");
    ASSERT_EQ(
        errorOf(call("one", "alliancegroup/block_alliance", {{"group_id", group}, {"blocked_alliance_id", hawksId}})),
        "");
    // The block stops the group's own invitation to that alliance, not just the alliance's
    // requests. It has to be lifted before the same call goes through.
    EXPECT_EQ(invite(), "alliancegroup_error_invite_blocked");
    ASSERT_EQ(
        errorOf(call("one", "alliancegroup/unblock_alliance", {{"group_id", group}, {"blocked_alliance_id", hawksId}})),
        "");
    ASSERT_EQ(invite(), "");
    const std::string inviteKey = group + "." + hawksId.text();
    const Key key(inviteKey);
    EXPECT_EQ(records(1, "AllianceGroupInvite")[key]["alliance_tag"], "HWK");
    EXPECT_EQ(records(2, "AllianceGroupInvite")[key]["group_name"], "Sky Pact");
    EXPECT_EQ(errorOf(call("two", "alliancegroup/invite", {{"group_id", group}, {"alliance_id", hawksId}})),
              "alliancegroup_error_not_owner");

    // A group that ends takes its invitation with it.
    ASSERT_EQ(errorOf(call("one", "alliancegroup/disband")), "");
    EXPECT_FALSE(records(2, "AllianceGroupInvite")[key].isPresent());
    // The group itself is gone, and this is what the error says. Before there was any invitation
    // the same call answered that none existed, so the group is looked for ahead of the
    // invitation.
    EXPECT_EQ(errorOf(call("two", "alliancegroup/accept_invite", {{"group_id", group}})),
              "alliancegroup_error_not_found");

    // Taken, an invitation brings the alliance in, and the other invitations to it go.
    const std::string again =
        dataOf(call("one", "alliancegroup/create", {{"name", "Sky Pact"}, {"tag", "sky"}}))["group_id"].text();
    ASSERT_EQ(errorOf(call("one", "alliancegroup/invite", {{"group_id", again}, {"alliance_id", hawksId}})), "");
    ASSERT_EQ(errorOf(call("two", "alliancegroup/accept_invite", {{"group_id", again}})), "");
    EXPECT_TRUE(records(2, "AllianceGroup")[Key(again)].isPresent());
    // Accepting uses up the invitation on both sides. Asking the alliance again is then refused
    // because it is a member, and not because an old invitation is still open.
    EXPECT_TRUE(records(1, "AllianceGroupInvite").empty());
    EXPECT_TRUE(records(2, "AllianceGroupInvite").empty());
    EXPECT_EQ(errorOf(call("one", "alliancegroup/invite", {{"group_id", again}, {"alliance_id", hawksId}})),
              "alliancegroup_error_already_member");
}

// A building's durability is kept in a record that each member has a copy of, as an amount with a
// rate of change. Raids lower the amount, a repair turns the rate so that it rises, and a tick
// settles both the end of a repair and the removal of a ruin.
TEST_F(AllianceRulesTest, RaidsWearABuildingDownARepairFillsItAndANewcomerHoldsItTooUntilLeaving) {
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "owl"}})), "");
    ASSERT_EQ(errorOf(call("one", "allianceresearch/donate", {{"research_id", 3003}, {"uid", "cur_wood"}})), "");
    const auto buildAt = [&](int tile, const char* uid) {
        return errorOf(call("one", "allianceterritory/build",
                            {{"tile_key", "1.5." + std::to_string(tile)}, {"building_uid", uid}}));
    };
    int banner = 0;
    for (int tile = 40; tile < 200 && banner == 0; ++tile)
        if (buildAt(tile, "territory_banner").empty())
            banner = tile;
    ASSERT_NE(banner, 0);
    int tower = 0;
    // The tower has to stand on the banner's land, so the four tiles around the banner are tried.
    // The check for 0 comes first, so that building stops with the first tower; its tile is needed
    // for the repairs below.
    for (const int tile : {banner + 1, banner - 1, banner + 16, banner - 16})
        if (tower == 0 && buildAt(tile, "territory_tower").empty())
            tower = tile;
    ASSERT_NE(tower, 0);
    // Finds the tower in a player's copies by its definition 2, the banner being 1. An empty value
    // means that the player holds no tower, which serves for the member who left as well as for
    // the ruin that has vanished.
    const auto towerRecord = [&](int userId) {
        for (const auto& [key, building] : records(userId, "AllianceTerritoryBuilding").fields())
            if (building["definition_id"] == 2)
                return building;
        return Value();
    };
    const std::string towerKey = "1.5." + std::to_string(tower);
    EXPECT_EQ(errorOf(call("one", "allianceterritory/repair", {{"tile_key", towerKey}})),
              "territory_error_cannot_repair")
        << "still being built";
    clock += 3600;

    // A newcomer holds the alliance's buildings as the founder does.
    ASSERT_EQ(errorOf(call("two", "alliance/join_or_apply_alliance_by_tag", {{"tag", "OWL"}})), "");
    EXPECT_TRUE(towerRecord(2).isPresent());
    ASSERT_EQ(errorOf(call("two", "alliance/leave_alliance")), "");
    EXPECT_FALSE(towerRecord(2).isPresent());

    // A rival raids, once the new player's shield is over: the tower loses part of its durability; the banner cannot
    // be hurt.
    ASSERT_EQ(errorOf(call("two", "alliance/create_alliance", {{"name", "Day Hawks"}, {"tag", "hwk"}})), "");
    ASSERT_EQ(errorOf(call("two", "test/move", {{"move", "raid_territory"}})), "");
    // The raid reports no error but does no harm while the shield lasts. The amount is therefore
    // looked at, as the missing error alone would not tell the two cases apart.
    EXPECT_EQ(towerRecord(1)["drain"]["updated_amount"].number(), 1000) << "still shielded";
    clock += 4 * 86400;
    EXPECT_EQ(errorOf(call("one", "allianceterritory/repair", {{"tile_key", towerKey}})),
              "territory_error_not_damaged");
    ASSERT_EQ(errorOf(call("two", "test/move", {{"move", "raid_territory"}})), "");
    // One raid takes 400 of the 1000. The repair that follows was refused just before the raid,
    // when nothing was damaged, and a second order while it runs is refused with an error of its
    // own.
    EXPECT_EQ(towerRecord(1)["drain"]["updated_amount"].number(), 600);
    ASSERT_EQ(errorOf(call("one", "allianceterritory/repair", {{"tile_key", towerKey}})), "");
    EXPECT_EQ(towerRecord(1)["repairing"], 1);
    // The rate says how fast the amount drains away, so a negative one makes it grow. The stored
    // amount is that of the last update, and the tick after the repair's end writes the full 1000.
    EXPECT_LT(towerRecord(1)["drain"]["drain_rate"].number(), 0) << "it fills up";
    EXPECT_EQ(errorOf(call("one", "allianceterritory/repair", {{"tile_key", towerKey}})), "territory_error_repairing");

    // Once full the repair ends on the kingdom's tick; three more raids bring the tower down, and a ruin cannot be
    // repaired.
    clock += 600;
    server->tick();
    EXPECT_EQ(towerRecord(1)["repairing"], 0);
    EXPECT_EQ(towerRecord(1)["drain"]["updated_amount"].number(), 1000);
    // Three raids of 400 ask for 1200 of the 1000 there are: 600 remain after the first, 200 after
    // the second, and the third brings the tower down. From then on it has a time of destruction
    // and can't be repaired.
    for (int raid = 0; raid < 3; ++raid)
        ASSERT_EQ(errorOf(call("two", "test/move", {{"move", "raid_territory"}})), "");
    EXPECT_EQ(towerRecord(1)["repairing"], 0);
    EXPECT_GT(towerRecord(1)["destroyed_ts"].number(), 0);
    EXPECT_EQ(errorOf(call("one", "allianceterritory/repair", {{"tile_key", towerKey}})),
              "territory_error_cannot_repair");
    const Value chunks = dataOf(call("one", "map/get_overlay_info",
                                     {{"chunks", json::encode(Value::list({Value{{"p", 1}, {"c", 5}}}))}}))["chunks"];
    bool fallen = false;
    for (const Value tile : chunks.at(0)["tiles"].items())
        if (tile["id"] == tower)
            fallen = tile["territory"]["destroyed_ts"].number() > 0;
    EXPECT_TRUE(fallen) << "the map shows the ruin";

    // The ruin leaves the map in time.
    clock += 3600;
    server->tick();
    EXPECT_FALSE(towerRecord(1).isPresent());
}

// The opposite way into a group from an invitation: the alliance asks and the group's owner
// decides. The test goes through taking a request back, having it accepted, and being kept from
// asking by a block.
TEST_F(AllianceRulesTest, AnAllianceAsksToJoinAGroupWhichTakesItInMailsItAndMayBlockIt) {
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "owl"}})), "");
    ASSERT_EQ(errorOf(call("two", "alliance/create_alliance", {{"name", "Day Hawks"}, {"tag", "hwk"}})), "");
    const std::string group =
        dataOf(call("one", "alliancegroup/create", {{"name", "Sky Pact"}, {"tag", "SKY"}, {"lang", "en"}}))["group_id"]
            .text();
    ASSERT_FALSE(group.empty());
    // A group's tag is one whatever its case, as an alliance's is.
    for (const char* tag : {"SKY", "sky", "Sky"})
        EXPECT_EQ(dataOf(call("two", "alliancegroup/check_tag_availability", {{"new_tag", tag}}))["result"], false)
            << tag;
    EXPECT_EQ(errorOf(call("two", "alliancegroup/create", {{"name", "Low Sky"}, {"tag", "sky"}})),
              "alliancegroup_error_tag_taken");
    // With its current tag given as well, a group asks about its own tag, and that one does not
    // count as taken. Without it, as in the three calls above, the same letters are refused to the
    // other alliance.
    EXPECT_EQ(dataOf(call("one", "alliancegroup/check_tag_availability",
                          {{"current_tag", "SKY"}, {"new_tag", "sky"}}))["result"],
              true)
        << "the group's own tag in another case";
    // A name that the check calls taken is refused when founding too; the hawks stay a candidate below.
    EXPECT_EQ(dataOf(call("two", "alliancegroup/check_name_availability", {{"new_name", "Sky Pact"}}))["result"],
              false);
    EXPECT_EQ(errorOf(call("two", "alliancegroup/create", {{"name", "Sky Pact"}, {"tag", "SKP"}})),
              "alliancegroup_error_name_taken");
    // The whole answer is turned into text and searched for the tags, so the check does not depend
    // on how the list is built. The second alliance must still be without a group at this point to
    // be found here.
    const std::string candidates = json::encode(dataOf(call("two", "alliancegroup/search_for_candidates")));
    EXPECT_NE(candidates.find("HWK"), std::string::npos);
    EXPECT_EQ(candidates.find("OWL"), std::string::npos) << "an alliance in a group is no candidate";

    // A request taken back leaves neither side holding it; the asker names the groups it asked by their ids.
    ASSERT_EQ(errorOf(call("two", "alliancegroup/request", {{"group_id", group}})), "");
    // The ids go as JSON text in a list, one real and one that no group has. The answer is a map
    // by id, and the unknown one is simply left out of it without an error.
    const Value asked = dataOf(call("two", "alliancegroup/get_alliance_groups",
                                    {{"alliance_group_ids", json::encode(Value::list({Value(group), Value(999)}))}}));
    EXPECT_FALSE(asked["999"_k].isPresent()) << "an unknown id names nothing";
    EXPECT_EQ(asked[Key(group)]["name"], "Sky Pact");
    ASSERT_EQ(errorOf(call("two", "alliancegroup/cancel_request", {{"group_id", group}})), "");
    EXPECT_TRUE(records(1, "AllianceGroupRequest").empty());
    EXPECT_TRUE(records(2, "AllianceGroupRequest").empty());
    EXPECT_EQ(errorOf(call("two", "alliancegroup/cancel_request", {{"group_id", group}})),
              "alliancegroup_error_no_request");
    ASSERT_EQ(errorOf(call("two", "alliancegroup/request", {{"group_id", group}})), "");
    std::string hawks;
    // The asking alliance's id is read from the request in the owner's records, so it also shows
    // that the request reached the owner. The acceptance and both block actions below use this id.
    for (const auto& [key, request] : records(1, "AllianceGroupRequest").fields())
        hawks = request["candidate_id"].text();
    ASSERT_FALSE(hawks.empty()) << "the owner sees the request";
    // The asker tries to accept its own request and is refused as not being the owner. The request
    // has to survive this, because the owner accepts it in the next step.
    EXPECT_EQ(errorOf(call("two", "alliancegroup/accept_request", {{"group_id", group}, {"alliance_id", hawks}})),
              "alliancegroup_error_not_owner");
    ASSERT_EQ(errorOf(call("one", "alliancegroup/accept_request", {{"group_id", group}, {"alliance_id", hawks}})), "");
    EXPECT_TRUE(records(2, "AllianceGroup")[Key(group)].isPresent());
    EXPECT_TRUE(records(1, "AllianceGroupRequest").empty());
    const Value stats = dataOf(call("two", "alliancegroup/get_alliance_group_stats", {{"group_id", group}}));
    EXPECT_EQ(stats["alliance_count"], 2);
    EXPECT_EQ(stats["member_count"], 2);

    ASSERT_EQ(errorOf(call("one", "alliancegroup/email_all",
                           {{"group_id", group}, {"email_json", R"({"subject":"Muster","body":"At dawn"})"}})),
              "");
    // The mail is sent by the group's owner to all members and looked for in the other alliance's
    // leader's general mailbox. As with the candidates, the text is searched, so its place in the
    // list doesn't matter.
    const Value inbox = dataOf(call("two", "email/get_message_set", {{"mailbox_id", 1}}));
    EXPECT_NE(json::encode(inbox).find("Muster"), std::string::npos);

    // Out again and blocked, the alliance may not ask any more, until it is unblocked.
    ASSERT_EQ(errorOf(call("two", "alliancegroup/leave")), "");
    ASSERT_EQ(
        dataOf(call("one", "alliancegroup/search_alliance_block", {{"group_id", group}, {"name", "hwk"}}))["alliances"]
            .size(),
        1u);
    ASSERT_EQ(
        errorOf(call("one", "alliancegroup/block_alliance", {{"group_id", group}, {"blocked_alliance_id", hawks}})),
        "");
    EXPECT_EQ(dataOf(call("one", "alliancegroup/get_blocked_alliances", {{"group_id", group}}))["alliances"].size(),
              1u);
    // The alliance asked successfully before, so nothing but the block stands in the way now.
    // After it is lifted the very same request passes at the end of the test.
    EXPECT_EQ(errorOf(call("two", "alliancegroup/request", {{"group_id", group}})), "alliancegroup_error_blocked");
    ASSERT_EQ(
        errorOf(call("one", "alliancegroup/unblock_alliance", {{"group_id", group}, {"blocked_alliance_id", hawks}})),
        "");
    EXPECT_EQ(errorOf(call("two", "alliancegroup/request", {{"group_id", group}})), "");
}

} // namespace
} // namespace veldrane::sandbox
