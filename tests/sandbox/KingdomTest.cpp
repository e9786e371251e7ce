/*
 * Runs a whole GameServer inside the test process and checks it through the session calls a client
 * would make, the kingdom control, the saved player records and the database file. KingdomTest
 * pairs the server with small rules written in the tests, to check the machinery: transactions,
 * shared records, nested calls, the clock, the bots' dice and a database that can't be used.
 * KingdomRulesTest swaps in the sandbox's own rules and the sample content, to check what a made
 * kingdom holds and what those rules charge and refuse. The tests put their rules in place first,
 * then start a server on a temporary folder, log players in by name and compare answers with what
 * was saved. Starting again on the same folder stands for a restart, and a clock held by the test
 * replaces waiting.
 */
#include "base/Json.h"
#include "platform/app/Process.h"
#include "platform/storage/Files.h"
#include "platform/storage/SqlDatabase.h"
#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/HostilePolicy.h"
#include "sandbox/rules/WorldLayout.h"
#include "support/LogWatch.h"
#include "support/TemporaryDirectory.h"

#include <gmock/gmock.h>

#include <iterator>
#include <optional>
#include <regex>
#include <set>

namespace veldrane::sandbox {
namespace {

/// The game server in the test's own process, on rules that the test writes.
class KingdomTest : public testing::Test {
protected:
    // Two rules that a test can call by name: `test/noop` changes nothing, so a call to it serves
    // to collect whatever messages wait for a session, and `test/watch` subscribes the calling
    // player to a topic.
    KingdomTest() {
        rules.actions["test/noop"] = [](Call&) { return Value(); };
        rules.actions["test/watch"] = [](Call& call) {
            call.kingdom.watch(call.player.id(), call.text("topic"), true);
            return Value();
        };
    }

    // Starts the server on the state folder, or restarts it there. The old server is destroyed
    // before the new one opens the same folder, and the folder itself stays, so a second call
    // finds the kingdom that the first one left. Rules have to be in `rules` before this is
    // called.
    GameServer& start(std::optional<std::uint64_t> seed = std::nullopt, int bots = 0) {
        server.reset();
        server.emplace(state.path(), content, rules, "wss://127.0.0.1/realtime");
        // An empty control changes nothing and answers the settings, so it reads the present bot
        // count. The second control is sent just when a seed is given or the count differs: a
        // plain `start()` on a kingdom without bots leaves it as it was, while `start(7, 5)` asks
        // for a kingdom of seed 7 with five bots. Pausing keeps the bots from taking turns between
        // a test's own steps.
        if (seed || bots != server->controlKingdom({})["bots"].integer())
            server->controlKingdom({.seed = seed, .botCount = bots, .paused = true});
        return *server;
    }

    /// Starts a session for the player of that name, the same one each time, and answers the session's key.
    std::string logIn(const std::string& name) {
        // A name not seen before gets an empty token from the map and so starts a new player; the
        // token answered is kept for the next time. Since the tokens belong to the fixture and not
        // to the server, a name finds its player again after a restart. Players are numbered as
        // they first log in, and the tests count on it: the first name is player 1, the second
        // player 2.
        const Value started = server->startSession(tokens[name]);
        tokens[name] = started["token"].text();
        return started["session"]["key"].text();
    }

    /// The call's messages: its outcome first, then what the session has yet to acknowledge.
    Value call(const std::string& session, const std::string& action, Value params = Value::map()) {
        // The session's key is written into the parameters themselves. The default argument is
        // made anew for each call, so no key carries over from one call to the next.
        params.set("_session", session);
        return server->call(action, params);
    }

    // A call that went through has no error in its outcome, and this then answers an empty text.
    static std::string errorOf(const Value& messages) { return messages.at(0)["content"]["error"].text(); }

    /// The names of the events and the classes of the deltas among the messages after the outcome.
    static std::vector<std::string> heard(const Value& messages) {
        // Counting starts at 1 because message 0 is the outcome. An event adds one name, and a
        // sync message adds one for each class in its data, however many records of that class it
        // carries: data with `purse` and `city` gives "sync purse" and "sync city". The type is
        // tested inside the inner loop too, so that an event's own data fields are not taken for
        // classes.
        std::vector<std::string> names;
        for (std::size_t i = 1; i < messages.size(); ++i) {
            const Value content = messages.at(i)["content"];
            if (messages.at(i)["type"] == "event")
                names.push_back("event " + content["name"].text());
            for (const auto& [classKey, records] : content["data"].fields())
                if (messages.at(i)["type"] == "sync")
                    names.push_back("sync " + std::string(classKey));
        }
        return names;
    }

    // Members are destroyed in reverse order, so the server goes before the rules, the content and
    // the two folders declared above it. The content folder must also stand before `content`,
    // which is built from its path. Keep this order when adding members.
    TemporaryDirectory state;
    TemporaryDirectory contentFolder;
    ContentServer content{contentFolder.path()};
    Rules rules;
    // Optional, so that a test can close the server, work on its files, and then open another one
    // on the same folder.
    std::optional<GameServer> server;
    std::map<std::string, std::string> tokens;
};

TEST_F(KingdomTest, AChangeToTwoPlayersCommitsWholeAndTellsBothSessions) {
    // Writes to the caller, to another player and to a shared record, and publishes an event, all
    // in one call. The `fail` check stands last on purpose: by then every change has been made, so
    // a refusal there shows that all of them are undone. An unknown receiver is refused before
    // anything is written.
    rules.actions["test/give"] = [](Call& call) {
        Player* other = call.kingdom.player(call.integer("to"));
        require(other != nullptr, "no_such_player");
        // The value that `set` answers still belongs to the record, so the gold set on it
        // afterwards is saved without a second `set` on the player. A purse without gold counts as
        // 0, which is why the first gift leaves the giver at 0 - 5 = -5.
        Value purse = call.player.set("purse", "1", Value::map());
        purse.set("gold", purse["gold"].number() - 5);
        other->set("purse", "1", {{"gold", other->record("purse", "1")["gold"].number() + 5}});
        call.kingdom.set("ledger", "1." + std::to_string(call.player.id()), {{"given", 5}});
        call.kingdom.publish("province.1", "EVENT_GIVEN", {{"from", call.player.id()}});
        require(!call.flag("fail"), "test_failed");
        return Value();
    };
    start();
    const std::string giver = logIn("giver");
    const std::string taker = logIn("taker");
    call(taker, "test/watch", {{"topic", "province.1"}});
    // Acknowledges whatever the log-in and the watch left waiting, so that the lists heard further
    // down hold what the gifts brought and nothing older.
    call(taker, "test/noop", {{"_ack", "99"}});

    // The first call fails after its writes, the second before them. Neither may leave a trace:
    // the taker hears no delta and no event, and neither player has a purse in the saved records.
    EXPECT_EQ(errorOf(call(giver, "test/give", {{"to", "2"}, {"fail", "true"}})), "test_failed");
    EXPECT_EQ(errorOf(call(giver, "test/give", {{"to", "77"}})), "no_such_player");
    EXPECT_TRUE(heard(call(taker, "test/noop")).empty());
    EXPECT_FALSE(server->savedPlayer(1)["records"]["purse"].isPresent());
    EXPECT_FALSE(server->savedPlayer(2)["records"]["purse"].isPresent());

    const Value answer = call(giver, "test/give", {{"to", "2"}});
    // The giver hears of its own purse alone. It did not watch the province, so the event passes
    // it by, and the shared `ledger` record makes no delta for it. The taker, who watches, gets
    // its delta first and the event after it.
    EXPECT_EQ(heard(answer), std::vector<std::string>{"sync purse"});
    EXPECT_EQ(heard(call(taker, "test/noop")), (std::vector<std::string>{"sync purse", "event EVENT_GIVEN"}));
    EXPECT_EQ(server->savedPlayer(1)["records"]["purse"]["1"]["gold"], -5);
    EXPECT_EQ(server->savedPlayer(2)["records"]["purse"]["1"]["gold"], 5);

    // All of it outlasts a restart; the events are for the sessions that watched them.
    start();
    EXPECT_EQ(server->savedPlayer(2)["records"]["purse"]["1"]["gold"], 5);
    const std::string again = logIn("taker");
    EXPECT_EQ(heard(call(logIn("giver"), "test/give", {{"to", "2"}})), std::vector<std::string>{"sync purse"});
    EXPECT_EQ(heard(call(again, "test/noop")), std::vector<std::string>{"sync purse"});
}

TEST_F(KingdomTest, SharedRecordsAreFoundByPrefixInKeyOrderAndChangedInPlace) {
    // The hook fills the kingdom when it is first made. The keys are given out of order, and
    // "1.10.1" is among them because it begins with "1.1" as text: the prefix "1.1." must leave it
    // out, and the closing dot is what does so.
    rules.onNewKingdom.push_back([](Kingdom& kingdom, ContentServer&) {
        for (const char* key : {"1.2.1", "1.10.1", "1.1.2", "1.1.1", "2.1.1"})
            kingdom.set("tile", key, {{"terrain", 2}});
    });
    // Raises `seen` on each tile under the prefix, then adds one tile and removes another, and
    // lists the prefix again. The second listing must already show the changes that the same call
    // made. The loop takes each tile by value, yet `set` on it changes the stored record.
    rules.actions["test/tiles"] = [](Call& call) {
        for (Value tile : call.kingdom.records("tile", call.text("prefix")))
            tile.set("seen", tile["seen"].number() + 1);
        call.kingdom.set("tile", "1.1.3", {{"terrain", 1}});
        call.kingdom.remove("tile", "1.1.1");
        Value keys = Value::list();
        for (const Value& tile : call.kingdom.records("tile", call.text("prefix")))
            keys.push(tile["seen"].number());
        return keys;
    };
    rules.actions["test/tile"] = [](Call& call) { return call.kingdom.record("tile", call.text("key")); };
    start();
    const std::string session = logIn("one");

    // Under "1.1." the tiles 1.1.1 and 1.1.2 both go to 1. Then 1.1.3 is added without a `seen`,
    // which reads as 0, and 1.1.1 is removed, so what is left is 1.1.2 with 1 and 1.1.3 with 0.
    EXPECT_EQ(json::encode(call(session, "test/tiles", {{"prefix", "1.1."}}).at(0)["content"]["data"]), "[1,0]");
    EXPECT_EQ(json::encode(call(session, "test/tile", {{"key", "1.1.2"}}).at(0)["content"]["data"]),
              R"({"terrain":2,"seen":1})");
    EXPECT_FALSE(call(session, "test/tile", {{"key", "1.1.1"}}).at(0)["content"]["data"].isPresent());
    // Now 1.1.2 goes from 1 to 2, and 1.1.3, 1.10.1 and 1.2.1 go from 0 to 1. The action then sets
    // the terrain of 1.1.3 once more, and its `seen` stays 1: setting some fields of a record
    // keeps the others. Removing 1.1.1 a second time is no error.
    EXPECT_EQ(json::encode(call(session, "test/tiles", {{"prefix", "1."}}).at(0)["content"]["data"]), "[2,1,1,1]");
    EXPECT_EQ(call(session, "test/tile", {{"key", "2.1.1"}}).at(0)["content"]["data"]["seen"].isPresent(), false);
}

TEST_F(KingdomTest, PerformAnswersAnotherRuleAsTheCallsPlayerInTheSameTransaction) {
    // Answers the parameters just as they reached it, so that the test can see in what form
    // `perform` hands them on.
    rules.actions["test/inner"] = [](Call& call) {
        call.player.set("purse", "1", {{"gold", 1}});
        require(!call.flag("fail"), "inner_failed");
        return call.params;
    };
    rules.actions["test/outer"] = [](Call& call) {
        return call.perform("test/inner", {{"count", 3}, {"fail", call.flag("fail")}, {"list", Value::list({1})}});
    };
    rules.actions["test/unknown"] = [](Call& call) { return call.perform("moon/land"); };
    start();
    const std::string session = logIn("one");

    // Performed parameters arrive as texts, as those of a client do: the number 3 as "3", the flag
    // as "false" and the list as its JSON, "[1]". A rule can therefore read them the same way
    // whoever calls it.
    EXPECT_EQ(json::encode(call(session, "test/outer").at(0)["content"]["data"]),
              R"({"count":"3","fail":"false","list":"[1]"})");
    // A refusal inside the performed rule passes through the outer one and becomes the error of
    // the whole call. An action without a rule is refused as well, in words that name it.
    EXPECT_EQ(errorOf(call(session, "test/outer", {{"fail", "true"}})), "inner_failed");
    EXPECT_EQ(errorOf(call(session, "test/unknown")), "The sandbox has no rule for moon/land");
}

/// A held clock stands while the system's runs, moves only when told to, and once let go runs on from where it stood,
/// also after a restart.
TEST_F(KingdomTest, AHeldClockMovesOnlyWhenToldAndRunsOnFromWhereItStood) {
    double system = 1'800'000'000;
    // The clock is given to the server object and not saved with the kingdom, so a restarted
    // server has to be handed it again.
    const auto startOnClock = [&] {
        start();
        server->useClock([&] { return system; });
    };
    startOnClock();
    const double began = server->now();
    server->holdClock(true);
    system += 600;
    EXPECT_EQ(server->now(), began);
    server->advanceClock(60);
    // Holding a clock that is already held must change nothing. Were the hold to take the system's
    // time anew, the clock would jump by the 600 seconds that passed meanwhile and lose the 60 it
    // was told to advance.
    server->holdClock(true);
    EXPECT_EQ(server->now(), began + 60);
    system += 30;
    // Letting go starts the clock from where it stood, at 60 past the beginning, and skips the 630
    // seconds that the system gained during the hold. The next 5 seconds then count in full, which
    // makes 65.
    server->holdClock(false);
    EXPECT_EQ(server->now(), began + 60);
    system += 5;
    EXPECT_EQ(server->now(), began + 65);

    startOnClock();
    // By now the system's clock has gone on by 635 seconds and the kingdom's by 65. The new server
    // sees the same system time, so it can answer 65 only if the difference was saved.
    EXPECT_EQ(server->now(), began + 65);
}

TEST_F(KingdomTest, TheSameSeedAndCallsMakeTheSameBotsAndActs) {
    // Each new bot's power comes from the dice, so the seed already shows in the bots before the
    // first turn.
    rules.onNewBot.push_back(
        [](Call& call, Dice& dice) { call.player.set("stats", "1", {{"power", dice.integer(100, 10000)}}); });
    rules.actions["test/grow"] = [](Call& call) {
        Value stats = call.player.record("stats", "1");
        require(call.kingdom.isBot(call.player.id()), "not_a_bot");
        stats.set("power", stats["power"].number() + call.integer("by"));
        return Value();
    };
    // A move has a name, a weight and what it does. With weights of 3 and 1 the dice choose `grow`
    // about three times as often as `fail`, and both should turn up within the turns played.
    rules.botMoves.push_back(
        {"grow", 3, [](Call& call, Dice& dice) { call.perform("test/grow", {{"by", dice.integer(1, 9)}}); }});
    // Performs `test/grow` without the `by` that it reads, so the rule refuses. The act is still
    // listed, marked as refused, and the turns go on.
    rules.botMoves.push_back({"fail", 1, [](Call& call, Dice&) { call.perform("test/grow"); }});

    // Makes the kingdom anew from the seed, has the bots act, and answers a text to compare: who
    // acted, with which move, whether it was refused, and the stats of the first and the last of
    // the five bots. Giving the seed again starts over even on the same folder, so a second
    // `play(7)` does not go on from bots that have already grown.
    const auto play = [&](std::uint64_t seed) {
        start(seed, 5);
        Value acts;
        // Each answer lists the acts made so far and not just the newest, so it is enough to keep
        // the last one.
        for (int turn = 0; turn < 12; ++turn)
            acts = server->controlKingdom({.actNow = 0})["acts"];
        Value summary = Value::list();
        for (const Value& act : acts.items())
            summary.push({{"user_id", act["user_id"]}, {"act", act["act"]}, {"refused", act["refused"]}});
        for (const int id : {GameServer::kFirstBotId, GameServer::kFirstBotId + 4})
            summary.push(server->savedPlayer(id)["records"]["stats"]);
        return json::encode(summary);
    };
    const std::string first = play(7);
    EXPECT_NE(first.find(R"("act":"fail","refused":true)"), std::string::npos) << first;
    EXPECT_NE(first.find(R"("act":"grow","refused":false)"), std::string::npos) << first;
    EXPECT_EQ(play(7), first);
    EXPECT_NE(play(8), first);
}

TEST_F(KingdomTest, ATurnTakenByControlMakesTheMoveItNamesAndNoUnknownOne) {
    // With weights of 1000 and 0 the dice would settle on `likely`. That `rare` is played all the
    // same shows that a move named by the control goes round the dice.
    rules.botMoves.push_back({"likely", 1000, [](Call& call, Dice&) { call.player.set("stats", "1", {{"move", 1}}); }});
    rules.botMoves.push_back({"rare", 0, [](Call& call, Dice&) { call.player.set("stats", "1", {{"move", 2}}); }});
    start(7, 2);
    const int bot = GameServer::kFirstBotId + 1;
    const Value acts = server->controlKingdom({.actNow = bot, .move = "rare"})["acts"];
    EXPECT_EQ(acts.at(acts.size() - 1)["act"], "rare");
    EXPECT_EQ(acts.at(acts.size() - 1)["user_id"], bot);
    EXPECT_EQ(server->savedPlayer(bot)["records"]["stats"]["1"]["move"], 2) << "the dice would never choose it";
    EXPECT_THROW(server->controlKingdom({.actNow = bot, .move = "unheard"}), std::exception);
    EXPECT_EQ(server->controlKingdom({})["acts"].size(), acts.size()) << "the refused control takes no turn";
}

TEST_F(KingdomTest, ADatabaseThatIsNoneOrOfANewerFormIsSetAside) {
    LogWatch logs;
    logs.expect("Set the kingdom's database aside");
    const std::string path = state.path() + "/kingdom.db";
    start();
    logIn("one");
    // The server has to let go of the database before the test reads the file and changes it.
    server.reset();
    {
        // The state lies in the file, which its header marks as kept in write-ahead form.
        const std::string header = platform::files::read(path).value_or("").substr(0, 20);
        // Must stop the test when it fails, since the next lines index into these 20 bytes.
        ASSERT_EQ(header.size(), 20u);
        EXPECT_EQ(header[18], 2);
        EXPECT_EQ(header[19], 2);
        platform::SqlDatabase database(path);
        ASSERT_TRUE(database.open());
        EXPECT_EQ(database.query("SELECT count(*) FROM players WHERE id = 1").value().at(0).at(0), 1);
        // `user_version` is a number that SQLite keeps for the application, here the form of the
        // kingdom's tables. 99 stands for a form that this server does not know yet. The block
        // then closes the database, before the server opens it again.
        ASSERT_TRUE(database.query("PRAGMA user_version = 99"));
    }
    start();
    EXPECT_EQ(logs.count("made a new kingdom: its form 99 is newer than 1"), 1);
    EXPECT_TRUE(platform::files::isFile(path + ".broken"));
    EXPECT_FALSE(server->savedPlayer(1).isPresent());

    server.reset();
    // SQLite keeps its log and shared memory in files beside the database. They go as well, so
    // that nothing of the former database is left to be read together with the text written in its
    // place.
    platform::files::remove(path + "-wal");
    platform::files::remove(path + "-shm");
    platform::files::write(path, "not a database at all, but long enough to have a header of some kind");
    // The first half of the test left a file of this name. With it gone, what is read below can
    // only be the file set aside now.
    platform::files::remove(path + ".broken");
    start();
    EXPECT_EQ(platform::files::read(path + ".broken").value_or("").substr(0, 14), "not a database");
    EXPECT_EQ(logs.count("made a new kingdom: it is not a database"), 1);
    // The new kingdom numbers its players from the start again, so this new name becomes player 1.
    logIn("two");
    EXPECT_TRUE(server->savedPlayer(1).isPresent());
}

/// The sandbox's own rules, on the sample content.
class KingdomRulesTest : public KingdomTest {
protected:
    // Replaces the whole set of rules, and with it the base fixture's `test/noop` and
    // `test/watch`; a test here that needs a rule of its own adds it before `startOn`. The clock
    // begins at a fixed time, so that no result hangs on when the test is run.
    KingdomRulesTest() {
        rules = allRules();
        clock = 1'800'000'000;
    }

    // Unlike `start`, this passes a seed each time and so makes the kingdom anew. A test that
    // wants to reopen the kingdom it has must call `server.emplace` itself. The clock is set
    // before the control, so that the kingdom is made at the test's time.
    GameServer& startOn(const std::string& folder, std::uint64_t seed, int bots) {
        server.reset();
        server.emplace(folder, sampleContent, rules, "wss://127.0.0.1/realtime");
        // Reads the member at each call, so a test moves time by adding to `clock`.
        server->useClock([this] { return clock; });
        server->controlKingdom({.seed = seed, .botCount = bots, .paused = true});
        return *server;
    }

    /// Every shared record, as `class key → fields`, from the database itself.
    Value sharedRecords(const std::string& folder) {
        // Opens a second connection, which works beside a running server and shows what has been
        // committed. A failure to open is an EXPECT, because ASSERT cannot be used in a function
        // that returns a value. Class and key are joined with a space, as in "province 1" or
        // "chunk 2.9".
        platform::SqlDatabase database(folder + "/kingdom.db");
        EXPECT_TRUE(database.open());
        Value records = Value::map();
        const auto rows = database.query("SELECT class, key, fields FROM shared_records ORDER BY class, key").value();
        for (const auto& row : rows)
            records.set(row[0].text() + " " + row[1].text(), json::decode(row[2].text()).value());
        return records;
    }

    // The content that comes with the installation. The base fixture's `content` stays on its
    // empty folder and is not used by `startOn`.
    ContentServer sampleContent{platform::findInstallDirectory() + "/content/game"};
    double clock = 0;
};

// The thirty bots are settled before the two players log in, so the players must still find tiles
// near the centre of a kingdom that already has cities.
TEST_F(KingdomRulesTest, NewPlayersSettleOnTilesOfTheirOwnNearTheCentre) {
    startOn(state.path(), 1, 30);
    logIn("one");
    logIn("two");
    const Value records = sharedRecords(state.path());
    std::vector<WorldLayout::Place> places;
    for (const int id : {1, 2}) {
        const Value map = server->savedPlayer(id)["records"]["city"]["1"]["map"];
        const WorldLayout::Place place{map["province_id"].integer(), map["chunk_id"].integer(),
                                       map["tile_id"].integer()};
        places.push_back(place);
        const Value tile = records["tile " + WorldLayout::tileKey(place)];
        EXPECT_EQ(tile["user_id"], id);
        EXPECT_EQ(tile["overlay"], static_cast<int>(WorldLayout::Overlay::City));
        EXPECT_FALSE(tile["r_level"].isPresent()) << "the city was set on a resource";
        EXPECT_EQ(place.province, WorldLayout::kHomeProvince);
        // The wonder stands in the middle and covers the tiles up to `area` away. A new city must
        // lie outside it, but at most two tiles beyond its edge: were the area 3, the distances 4
        // and 5 would pass.
        const WorldLayout::Point centre{WorldLayout::kProvinceWidth / 2, WorldLayout::kProvinceHeight / 2};
        const int distance = WorldLayout::distance(WorldLayout::pointOf(place), centre);
        EXPECT_GT(distance, records["wonder 1"]["area"].integer());
        EXPECT_LE(distance, records["wonder 1"]["area"].integer() + 2);
    }
    EXPECT_NE(WorldLayout::tileKey(places[0]), WorldLayout::tileKey(places[1]));

    // Each player's city is found from the other's side where the map will look: among the tiles of its chunk.
    int cities = 0;
    // Counts the cities by adding each comparison as 0 or 1. The same loop checks that no tile but
    // the first player's own is a city held by player 1. The sum has to be the 30 bots and the 2
    // players.
    for (const auto& [key, fields] : records.fields()) {
        cities += fields["overlay"] == static_cast<int>(WorldLayout::Overlay::City);
        // The player holds a ruin of its own too, which is no city.
        EXPECT_FALSE(fields["user_id"] == 1 && fields["overlay"] == static_cast<int>(WorldLayout::Overlay::City) &&
                     std::string_view(key) != "tile " + WorldLayout::tileKey(places[0]));
    }
    EXPECT_EQ(cities, 32);
    for (const char* key : {"province 1", "province 2", "chunk 2.9", "wonder 1", "alliance 3"})
        EXPECT_TRUE(records[key].isTable()) << key;
}

TEST_F(KingdomRulesTest, BotsHaveANameACityTroopsAHeroAndPowerAndMostJoinTheThreeAlliances) {
    startOn(state.path(), 2, 30);
    const Value shared = sharedRecords(state.path());
    std::set<int> levels;
    std::set<std::string> heroNames;
    for (int bot = GameServer::kFirstBotId; bot < GameServer::kFirstBotId + 30; ++bot) {
        SCOPED_TRACE(bot);
        const Value records = server->savedPlayer(bot)["records"];
        const Value empire = records["empire"]["1"];
        EXPECT_FALSE(empire["name"].text().empty());
        EXPECT_GE(empire["avatar_id"].integer(), 1);
        EXPECT_GT(empire["power"].number(), 0);
        EXPECT_EQ(records["city"]["1"]["level"], empire["level"]);
        levels.insert(empire["level"].integer());
        // Troops are kept in one record for each kind of unit, so they are added up; a single kind
        // may well be empty.
        double troops = 0;
        for (const auto& [key, units] : records["city_unit"].fields())
            troops += units["unit_count"].number();
        EXPECT_GT(troops, 0);
        EXPECT_TRUE(records["hero"]["1"].isTable());
        // A bot's hero is never named as a new player's own.
        heroNames.insert(records["hero"]["1"]["name"].text());
    }
    // The levels and the heroes' names must differ among the bots, not merely exist: at least
    // three levels and two names among thirty.
    EXPECT_GT(levels.size(), 2u);
    EXPECT_FALSE(heroNames.contains("hero_arin_name"));
    EXPECT_GT(heroNames.size(), 1u);

    int members = 0;
    int open = 0;
    for (int id = 1; id <= 3; ++id) {
        const Value alliance = shared["alliance " + std::to_string(id)];
        open += alliance["open_to_new_players"].truthy();
        const int leader = alliance["leader_id"].integer();
        // Members are kept under the alliance and the player, as "alliance.player", and the
        // leader's own record must carry the highest rank, 5.
        EXPECT_EQ(shared["alliance_member " + std::to_string(id) + "." + std::to_string(leader)]["rank"], 5) << id;
    }
    // Membership is written twice: once under the alliance, and once under the player alone. Both
    // must name the same alliance, and as the second key has no alliance in it, a player can
    // belong to one at most.
    for (const auto& [key, fields] : shared.fields()) {
        if (!std::string_view(key).starts_with("alliance_member "))
            continue;
        ++members;
        EXPECT_EQ(shared["membership " + fields["user_id"].text()]["alliance_id"], fields["alliance_id"]);
        EXPECT_GE(fields["rank"].integer(), 1);
        EXPECT_LE(fields["rank"].integer(), 5);
    }
    EXPECT_EQ(open, 1);
    EXPECT_GT(members, 15);
}

TEST_F(KingdomRulesTest, TilesCarryTheContentsObjectsAndNoCityStandsOnBadLand) {
    startOn(state.path(), 5, 30);
    const Value records = sharedRecords(state.path());
    // Finds the first row of a sheet whose field has that value. When there is none it answers an
    // empty value, which is not a table, so callers test for that.
    const auto rowOf = [&](const char* sheet, Key field, const Value& value) {
        for (const Value& row : sampleContent.sheet(sheet).items())
            if (row[field] == value)
                return row;
        return Value();
    };
    std::map<int, int> kinds;
    std::set<int> creatureLevels;
    for (const auto& [key, tile] : records.fields()) {
        if (!std::string_view(key).starts_with("tile "))
            continue;
        const auto overlay = static_cast<WorldLayout::Overlay>(tile["overlay"].integer());
        ++kinds[static_cast<int>(overlay)];
        const Value object = rowOf("WorldMapObjects", "id", tile["object_id"]);
        if (overlay == WorldLayout::Overlay::Creature || overlay == WorldLayout::Overlay::PveCity) {
            // A tile names its map object by id, and the object names its row in the combat sheet
            // by `ref_uid`. The level on the tile must agree with that row, for creatures and for
            // cities of this kind alike. Without the object the next steps would have nothing to
            // follow, hence the ASSERT.
            ASSERT_TRUE(object.isTable()) << key;
            EXPECT_NE(object["uid"], "mapobj_pve_00003_1") << key << ": the creature lesson's own wolf stays there";
            const Value combat = rowOf("WorldMapCombatObjects", "uid", object["ref_uid"]);
            if (overlay == WorldLayout::Overlay::Creature) {
                creatureLevels.insert(tile["level"].integer());
                // Whole until the first blow: the map draws its bar from these two, and empty without them.
                EXPECT_EQ(tile["max_health"], combat["max_health"]) << key;
                EXPECT_EQ(tile["health"], combat["max_health"]) << key;
            }
            EXPECT_EQ(combat["level"], tile["level"]) << key;
        } else if (overlay == WorldLayout::Overlay::None || overlay == WorldLayout::Overlay::CustomResource) {
            EXPECT_TRUE(rowOf("ResourceTileData", "uid", tile["resource_tile_data_uid"]).isTable()) << key;
            EXPECT_GT(tile["r_level"].integer(), 0) << key;
            // A resource that a map object shows stands there as that object; one that none shows, on open land.
            EXPECT_EQ(object.isTable(), overlay == WorldLayout::Overlay::CustomResource) << key;
            if (object)
                EXPECT_EQ(object["ref_uid"], tile["resource_tile_data_uid"]) << key;
        } else if (overlay == WorldLayout::Overlay::Wonder) {
            // The map would draw the wonder as the object that the id names.
            EXPECT_FALSE(tile["object_id"].isPresent()) << key << " names " << object["uid"].text();
        } else if (overlay == WorldLayout::Overlay::City) {
            const WorldLayout::Place place{tile["province_id"].integer(), tile["chunk_id"].integer(),
                                           tile["tile_id"].integer()};
            const Value chunk = records["chunk " + WorldLayout::chunkKey(place.province, place.chunk)];
            // The chunk keeps its terrain as a text with one character for each tile. Tiles count
            // from 1 and characters from 0, so tile 1 is at index 0. `at` throws if the tile lies
            // beyond the text.
            const char land = chunk["terrain"].text().at(static_cast<std::size_t>(place.tile - 1));
            EXPECT_TRUE(land != '1' && land != '4' && land != '7') << key;
            EXPECT_FALSE(tile["r_level"].isPresent()) << key << ": a city stands on a resource";
        }
    }
    // Nobody has logged in here, so the cities are those of the thirty bots.
    EXPECT_EQ(kinds[static_cast<int>(WorldLayout::Overlay::City)], 30);
    EXPECT_EQ(kinds[static_cast<int>(WorldLayout::Overlay::Wonder)], std::ssize(WorldLayout::kMappedProvinces))
        << "one in each province with tiles";
    EXPECT_GT(creatureLevels.size(), 1u);
    // Each of these kinds must occur at least once; otherwise its branch in the loop above would
    // have checked nothing and passed.
    for (const auto overlay : {WorldLayout::Overlay::None, WorldLayout::Overlay::CustomResource,
                               WorldLayout::Overlay::Creature, WorldLayout::Overlay::PveCity})
        EXPECT_GT(kinds[static_cast<int>(overlay)], 0) << static_cast<int>(overlay);
}

/// The beasts of a kingdom laid out before they kept their health stand whole once the sandbox runs on it, so that the
/// map draws their bars full where it drew them empty until the first blow.
TEST_F(KingdomRulesTest, TheBeastsOfAnOlderKingdomStandWhole) {
    startOn(state.path(), 5, 0);
    // Closes the database, so that the test can edit the kingdom into the shape of an older one:
    // the creatures lose both health fields.
    server.reset();
    int stripped = 0;
    {
        platform::SqlDatabase database(state.path() + "/kingdom.db");
        ASSERT_TRUE(database.open());
        const auto tiles = database.query("SELECT key, fields FROM shared_records WHERE class = 'tile'").value();
        for (const auto& row : tiles) {
            Value fields = json::decode(row[1].text()).value();
            if (fields["overlay"].integer() != static_cast<int>(WorldLayout::Overlay::Creature))
                continue;
            fields.set("health", {});
            fields.set("max_health", {});
            ASSERT_TRUE(database.query("UPDATE shared_records SET fields = ? WHERE class = 'tile' AND key = ?",
                                       {json::encode(fields), row[0]}));
            ++stripped;
        }
        // The `whole_beasts` counter goes together with the health, so that nothing in the kingdom
        // says that its beasts have been made whole.
        ASSERT_TRUE(database.query("DELETE FROM shared_records WHERE class = 'counter' AND key = 'whole_beasts'", {}));
    }
    // With no creature changed, the final comparison would be 0 against 0 and prove nothing.
    ASSERT_GT(stripped, 0);
    // Opened directly and not by `startOn`, which would make a new kingdom from the seed and wipe
    // out the edited one. After one tick the beasts must be whole, and the server is closed again
    // before the database is read.
    server.emplace(state.path(), sampleContent, rules, "wss://127.0.0.1/realtime");
    server->useClock([this] { return clock; });
    server->tick();
    server.reset();
    int whole = 0;
    for (const auto& [key, tile] : sharedRecords(state.path()).fields()) {
        if (!std::string_view(key).starts_with("tile ") ||
            tile["overlay"].integer() != static_cast<int>(WorldLayout::Overlay::Creature))
            continue;
        EXPECT_GT(tile["max_health"].number(), 0) << key;
        EXPECT_EQ(tile["health"], tile["max_health"]) << key;
        ++whole;
    }
    // The same number as before, so no creature was mended by being dropped or turned into
    // something else.
    EXPECT_EQ(whole, stripped);
}

TEST_F(KingdomRulesTest, ACallThatNamesACityNotThePlayersOwnIsRefusedInWordsOfTheContent) {
    startOn(state.path(), 1, 0);
    const std::string one = logIn("one");
    logIn("two");
    // How many of item 201 the player holds, read from the saved records and not from an answer to
    // the client.
    const auto countOf = [&](int id) {
        return server->savedPlayer(id)["records"]["EmpireInventory"]["201"]["item_count"].integer();
    };
    const int before = countOf(1);
    // Player 1 names city 2, which is player 2's. Neither player's items may change. Below, the
    // same call with the caller's own city goes through and takes exactly one item, so it was the
    // city that the rule objected to.
    const Value refused = call(one, "inventory/use_resource_item_validate_bonus",
                               {{"item_id", "201"}, {"item_count", "1"}, {"city_id", "2"}});
    EXPECT_EQ(errorOf(refused), "error_not_your_city");
    const Value texts =
        json::decode(
            platform::files::read(platform::findInstallDirectory() + "/content/game/text/en/popups.json").value())
            .value();
    EXPECT_TRUE(texts["error_not_your_city"].isText());
    EXPECT_EQ(countOf(1), before);
    EXPECT_EQ(countOf(2), before);

    EXPECT_EQ(call(one, "inventory/use_resource_item_validate_bonus",
                   {{"item_id", "201"}, {"item_count", "1"}, {"city_id", "1"}})
                  .at(0)["type"],
              "response");
    EXPECT_EQ(countOf(1), before - 1);
    EXPECT_EQ(countOf(2), before);
}

/// The client shows a refusal's error as a text of the content, so every key that a rule refuses with must be one.
TEST_F(KingdomRulesTest, EveryRefusalThatTheRulesNameIsATextOfTheContent) {
    namespace files = platform::files;
    const std::string root = platform::findInstallDirectory();
    std::set<std::string> texts;
    for (const std::string& name : files::list(root + "/content/game/text/en"))
        for (const auto& [key, text] :
             json::decode(files::read(root + "/content/game/text/en/" + name).value_or("")).value_or(Value()).fields())
            texts.emplace(key);
    // Finds the key in statements such as `require(x > 0, "no_such_player");` or `throw
    // Refusal("no_such_player");`. A key is in small letters with at least one underscore, so
    // refusals worded as sentences are passed over, and so is a key that is put together at run
    // time. Excluding the semicolon keeps a match within one statement. The raw string needs its
    // `re` delimiter because the pattern itself contains a bracket followed by a quote.
    const std::regex refusal(R"re((?:require\([^;]*?,|Refusal\()\s*"([a-z][a-z0-9]*(?:_[a-z0-9]+)+)"\s*\)\s*;)re");
    int refusals = 0;
    std::vector<std::string> missing;
    for (const char* folder : {"/sandbox/rules/", "/sandbox/game/"}) {
        for (const std::string& name : files::list(root + folder)) {
            // Has to stay alive through the loop below, as the matches point into this text.
            const std::string source = files::read(root + folder + name).value_or("");
            for (auto found = std::sregex_iterator(source.begin(), source.end(), refusal);
                 found != std::sregex_iterator(); ++found, ++refusals)
                if (!texts.contains((*found)[1].str()))
                    missing.push_back(name + ": " + (*found)[1].str());
        }
    }
    // Guards the check itself: if the folders were empty or the pattern no longer fitted the
    // sources, nothing would be found and nothing could be missing.
    EXPECT_GT(refusals, 100);
    EXPECT_THAT(missing, testing::IsEmpty());
}

TEST_F(KingdomRulesTest, TheKingdomControlMakesTheKingdomAnewUnderItsClientsAndPausesTheBots) {
    startOn(state.path(), 1, 4);
    logIn("one");
    const Value before = server->savedPlayer(1)["records"];

    // Paused bots take no turn however far the clock moves; `act` has one take it all the same.
    clock += 3600;
    server->tick();
    EXPECT_EQ(server->controlKingdom({})["acts"].size(), 0u);
    const Value acted = server->controlKingdom({.actNow = GameServer::kFirstBotId + 2})["acts"];
    ASSERT_EQ(acted.size(), 1u);
    EXPECT_EQ(acted.at(0)["user_id"], GameServer::kFirstBotId + 2);
    // Player 1 is a client. Turns can be given to bots alone, so the control refuses.
    EXPECT_THROW(server->controlKingdom({.actNow = 1}), Refusal);
    server->controlKingdom({.paused = false});
    clock += 3600;
    server->tick();
    // More than one, because the act that was asked for above is still in the list; at least one
    // further act must come from the bots' own turns in the hour since.
    EXPECT_GT(server->controlKingdom({})["acts"].size(), 1u);

    // A new seed makes a new kingdom with as many bots as asked; the client keeps its records and gets a new tile.
    const Value settings = server->controlKingdom({.seed = 77, .botCount = 2});
    EXPECT_EQ(settings["seed"], "77");
    EXPECT_EQ(settings["bots"], 2);
    EXPECT_EQ(settings["acts"].size(), 0u);
    // With two bots the ids run from the first to the first plus one, so the third bot, which
    // acted a moment ago, is gone together with its kingdom.
    EXPECT_TRUE(server->savedPlayer(GameServer::kFirstBotId + 1).isPresent());
    EXPECT_FALSE(server->savedPlayer(GameServer::kFirstBotId + 2).isPresent());
    const Value after = server->savedPlayer(1)["records"];
    EXPECT_TRUE(deepEqual(after["building"], before["building"]));
    const Value map = after["city"]["1"]["map"];
    const Value tile = sharedRecords(
        state.path())["tile " + WorldLayout::tileKey({map["province_id"].integer(), map["chunk_id"].integer(),
                                                      map["tile_id"].integer()})];
    EXPECT_EQ(tile["user_id"], 1);

    // The `records` and `event` controls change any player, a bot too.
    server->change(GameServer::kFirstBotId,
                   [](Call& call) { call.player.set("stats", "1", {{"first_alliance_id", 3}}); });
    EXPECT_EQ(server->savedPlayer(GameServer::kFirstBotId)["records"]["stats"]["1"]["first_alliance_id"], 3);
    // That bot belonged to the former kingdom. Changing a player who does not exist is refused; it
    // does not make one.
    EXPECT_THROW(server->change(GameServer::kFirstBotId + 2, [](Call&) {}), Refusal);

    // It outlasts a restart.
    server.reset();
    server.emplace(state.path(), sampleContent, rules, "wss://127.0.0.1/realtime");
    EXPECT_EQ(server->controlKingdom({})["seed"], "77");
    EXPECT_EQ(server->controlKingdom({})["bots"], 2);
}

TEST_F(KingdomRulesTest, BotsActOnAClientOnlyWhereTheSettingsAllowAndNeverUnderItsShield) {
    // Lets the test ask `botMayActOn` directly, with the calling player as the one who acts, so
    // that no bot has to take a turn.
    rules.actions["test/may_act_on"] = [](Call& call) {
        const Player* target = call.kingdom.player(call.integer("user_id"));
        require(target != nullptr, "no_such_player");
        return Value(botMayActOn(call, *target));
    };
    rules.actions["test/truce"] = [](Call& call) {
        startBuff(call, "buff_truce", 3600);
        return Value();
    };
    startOn(state.path(), 1, 1);
    const std::string one = logIn("one");
    const std::string two = logIn("two");
    const auto mayActOn = [&](int id) {
        return call(one, "test/may_act_on", {{"user_id", std::to_string(id)}}).at(0)["content"]["data"].truthy();
    };
    EXPECT_TRUE(mayActOn(GameServer::kFirstBotId));
    EXPECT_FALSE(mayActOn(2)) << "a new player's shield";
    // One second past the end of the shield that both players got when they first logged in. The
    // truce below is tested the same way, with 3601 seconds against its 3600.
    clock += kNewPlayerShield + 1;
    EXPECT_TRUE(mayActOn(2));
    call(two, "test/truce");
    EXPECT_FALSE(mayActOn(2)) << "a truce";
    clock += 3601;
    EXPECT_TRUE(mayActOn(2));
    server->controlKingdom({.botsActOnPlayers = false});
    // The setting closes off clients even when no shield covers them, while a bot may still be
    // acted on.
    EXPECT_FALSE(mayActOn(2));
    EXPECT_TRUE(mayActOn(GameServer::kFirstBotId));
}

TEST_F(KingdomRulesTest, TheSandboxWorksOutThePriceOfWorkDoneAtOnceAndTakesNoneFromTheClient) {
    startOn(state.path(), 1, 0);
    const std::string one = logIn("one");
    server->change(1, [](Call& call) {
        call.player.set("building", "1.1", {{"level", 2}});
        call.player.set("building", "1.2", {{"level", 2}});
    });
    const auto saved = [&] { return server->savedPlayer(1)["records"]; };
    const double before = saved()["user"]["1"]["favor"].number();
    // Sends the upgrade together with the price that the client claims, and answers the outcome
    // alone.
    const auto upgradeFor = [&](const char* offer) {
        return call(one, "city/upgrade", {{"slot_id", "1"}, {"favor_costs_json", offer}}).at(0);
    };

    // Ten minutes of work cost what a fifteen-minute speed-up does; an offer below that is refused and changes nothing.
    EXPECT_EQ(upgradeFor(R"({"cur_favor": 1})")["content"]["error"], "building_error_no_price");
    EXPECT_EQ(saved()["user"]["1"]["favor"].number(), before);
    EXPECT_FALSE(saved()["building"]["1.1"]["action"].isPresent());
    // The offer is a ceiling and not the price: 5000 is offered and 100 is taken, as the next line
    // shows. The level rises at once, since the work was paid for.
    EXPECT_EQ(upgradeFor(R"({"cur_favor": 5000})")["type"], "response");
    EXPECT_EQ(saved()["user"]["1"]["favor"].number(), before - 100);
    EXPECT_EQ(saved()["building"]["1.1"]["level"], 3);

    // Ten swordsmen train in two minutes, the price of a five-minute speed-up, and the 400 food that the city lacks
    // come at their premium rate.
    server->change(1, [](Call& call) {
        call.player.set("building", "1.11", {{"building_id", 9}, {"level", 1}, {"unlock_time", 0}});
        // Amounts are kept multiplied by 3600, so this is 100 food. Ten swordsmen need 500, which
        // leaves the 400 to be bought.
        call.player.set("CityResource", "1.1", {{"amount", 100 * 3600}});
    });
    const auto trainFor = [&](const char* offer) {
        return call(one, "city/train_units",
                    {{"unit_id", "1"},
                     {"train_count", "10"},
                     {"location", "0"},
                     {"building_slot_id", "11"},
                     {"instant_train_costs_json", offer}})
            .at(0);
    };
    const double idle = saved()["city_unit"]["1.1"]["unit_count"].number();
    // One below the price is refused and the exact price of 41 is enough. With the 100 paid for
    // the building, 141 are gone in all.
    EXPECT_EQ(trainFor(R"({"cur_favor": 40})")["content"]["error"], "building_error_no_price");
    EXPECT_EQ(saved()["user"]["1"]["favor"].number(), before - 100);
    EXPECT_EQ(trainFor(R"({"cur_favor": 41})")["type"], "response");
    EXPECT_EQ(saved()["user"]["1"]["favor"].number(), before - 141);
    EXPECT_EQ(saved()["city_unit"]["1.1"]["unit_count"].number(), idle + 10);
}

TEST_F(KingdomRulesTest, ALevelThatAsksForItemsUsesThemUpOrBuysTheMissingOnesWithTheWork) {
    startOn(state.path(), 1, 0);
    const std::string one = logIn("one");
    // The enchanters' hall's third level asks for ten enchanters' essences, which sell at 5 gold each.
    server->change(1, [](Call& call) {
        call.player.set("building", "1.11", {{"building_id", 18}, {"level", 2}, {"unlock_time", 0}});
        // Plenty of all five resources, so that the essences are the one thing that can be
        // lacking.
        for (int resource = 1; resource <= 5; ++resource)
            call.player.set("CityResource", "1." + std::to_string(resource), {{"amount", 10'000 * 3600}});
    });
    const auto saved = [&] { return server->savedPlayer(1)["records"]; };
    const auto essences = [&] { return saved()["EmpireInventory"]["3301"]["item_count"].number(); };
    // Answers the error's text, which is empty when the upgrade was accepted.
    const auto upgrade = [&](const char* action, Value params) {
        params.set("slot_id", "11");
        return call(one, action, params).at(0)["content"]["error"].text();
    };
    const auto hold = [&](double count) {
        server->change(1, [count](Call& call) { call.player.set("EmpireInventory", "3301", {{"item_count", count}}); });
    };

    // One short of the ten. The ordinary upgrade refuses, and it must not use up the nine that are
    // there.
    hold(9);
    EXPECT_EQ(upgrade("city/upgrade", {}), "building_error_requirements");
    EXPECT_EQ(essences(), 9);
    EXPECT_FALSE(saved()["building"]["1.11"]["action"].isPresent());

    // Buying everything adds the essence that the player lacks to the price of the work, which is short enough to cost
    // the least; an offer that leaves it out is refused.
    hold(8);
    // Eight are held, so two are missing: 2 × 5 = 10 gold, and 1 more for the work makes 11. An
    // offer of 10 covers the essences but not the work, and is refused. At 11 the eight held are
    // used up as well, which leaves none.
    const double gold = saved()["user"]["1"]["favor"].number();
    EXPECT_EQ(upgrade("city/upgrade_now", {{"favor_costs_json", R"({"cur_favor": 10})"}}), "building_error_no_price");
    EXPECT_EQ(essences(), 8);
    EXPECT_EQ(upgrade("city/upgrade_now", {{"favor_costs_json", R"({"cur_favor": 11})"}}), "");
    EXPECT_EQ(saved()["user"]["1"]["favor"].number(), gold - 11);
    EXPECT_EQ(essences(), 0);
    EXPECT_EQ(saved()["building"]["1.11"]["level"], 3);

    // Work begun the ordinary way takes them when it begins.
    server->change(1, [](Call& call) { call.player.set("building", "1.11", {{"level", 2}}); });
    hold(12);
    EXPECT_EQ(upgrade("city/upgrade", {}), "");
    EXPECT_EQ(essences(), 2);
    EXPECT_EQ(saved()["building"]["1.11"]["action"], "upgrade");
}

TEST_F(KingdomRulesTest, ALevelThatAsksForAStudyWaitsUntilTheStudyIsComplete) {
    startOn(state.path(), 1, 0);
    const std::string one = logIn("one");
    // The academy's third level asks for a stronghold of level 3 and the first level of Scholarship (research 1004).
    server->change(1, [](Call& call) {
        call.player.set("building", "1.1", {{"building_id", 1}, {"level", 3}, {"unlock_time", 0}});
        call.player.set("building", "1.11", {{"building_id", 11}, {"level", 2}, {"unlock_time", 0}});
        for (int resource = 1; resource <= 5; ++resource)
            call.player.set("CityResource", "1." + std::to_string(resource), {{"amount", 10'000 * 3600}});
    });
    const auto upgrade = [&](const char* action, Value params) {
        params.set("slot_id", "11");
        return call(one, action, params).at(0)["content"]["error"].text();
    };
    const auto study = [&](Value record) {
        server->change(1, [record](Call& call) { call.player.set("research", "1004", record); });
    };
    const auto academy = [&] { return server->savedPlayer(1)["records"]["building"]["1.11"]; };

    EXPECT_EQ(upgrade("city/upgrade", {}), "building_error_research") << "never studied";
    // The record already says level 1, but its end lies far beyond the test's clock, so the study
    // is still running and must not count. The large offer shows that gold does not stand in for a
    // study either.
    study({{"level", 1}, {"starts", 1}, {"ends", 1e12}});
    EXPECT_EQ(upgrade("city/upgrade_now", {{"favor_costs_json", R"({"cur_favor": 100000})"}}),
              "building_error_research")
        << "the level still runs";
    EXPECT_EQ(academy()["level"], 2);
    EXPECT_FALSE(academy()["action"].isPresent());

    // A study that is over has neither a start nor an end, and just then does its level count.
    // Nothing else has changed since the refusals, so it is the study that lets the upgrade
    // through.
    study({{"level", 1}, {"starts", false}, {"ends", false}});
    EXPECT_EQ(upgrade("city/upgrade", {}), "");
    EXPECT_EQ(academy()["action"], "upgrade");
}

TEST_F(KingdomRulesTest, TheSameSeedAndClockMakeTheSameKingdomAndTheSameActs) {
    // Sets the clock back to the same beginning and moves it by the same steps, 96 turns of 90
    // seconds or 2 hours 24 minutes in all. What it answers holds the shared records, the acts and
    // each bot's saved records, so a difference in any of them shows.
    const auto play = [&](const std::string& folder, std::uint64_t seed) {
        clock = 1'800'000'000;
        startOn(folder, seed, 12);
        Value acts;
        for (int turn = 0; turn < 96; ++turn) {
            clock += 90;
            acts = server->controlKingdom({.actNow = 0})["acts"];
        }
        Value kingdom{{"shared", sharedRecords(folder)}, {"acts", acts}};
        for (int bot = GameServer::kFirstBotId; bot < GameServer::kFirstBotId + 12; ++bot)
            kingdom.set(std::to_string(bot), server->savedPlayer(bot));
        server.reset();
        return kingdom;
    };
    const TemporaryDirectory other;
    const Value first = play(state.path(), 3);
    // Played on another folder, so that nothing saved by the first run can make the two agree.
    EXPECT_TRUE(deepEqual(first, play(other.path(), 3)));
    EXPECT_FALSE(deepEqual(first["shared"], play(other.path(), 4)["shared"]));
    // The bots' basic acts go through the rules that answer a client.
    // An act names the last request it made: a member's upgrade ends with its alliance's help request.
    std::map<std::string, int> done;
    for (const Value& act : first["acts"].items())
        done[act["act"].text() == "upgrade" ? "city/upgrade" : act["action"].text()] += !act["refused"].truthy();
    EXPECT_GT(done["city/upgrade"], 0) << json::encode(first["acts"]);
    EXPECT_GT(done["city/train_units"], 0) << json::encode(first["acts"]);
    EXPECT_GT(done["march/gather"], 0) << json::encode(first["acts"]);
    // Counts the bots that hold `training` records, so that the acts are seen to have left
    // something in the saved state as well as in the list.
    int trained = 0;
    for (int bot = GameServer::kFirstBotId; bot < GameServer::kFirstBotId + 12; ++bot)
        trained += first[std::to_string(bot)]["records"]["training"].isTable();
    EXPECT_GT(trained, 0);
}

} // namespace
} // namespace veldrane::sandbox
