/*
 * Puts a running sandbox into a known state through its control object, sends it calls as a game
 * client would, and compares the answers, often as encoded JSON text. Most game answers are lists
 * of messages: the first holds the reply and a second may hold pending deltas, while session start
 * and the manifest answer with a table. Players get ids from 1 in the order in which unknown
 * tokens start a session, so player 1 can be addressed after one startSession, and a call such as
 * sync/get is refused before it. The last two tests also take the sandbox down and check what it
 * loads again.
 */
#include "support/SandboxCalls.h"

// The sandbox's service: deltas, mutations, refusals, events, accounts, the manifest, metrics and broken records.

namespace veldrane {
namespace {

// Messages to the player are numbered: the first two writes take 1 and 2, the fetch takes 3 and
// the third write 4. An _ack drops the messages up to its number, so _ack 3 keeps the last delta
// coming and _ack 4 leaves the bare reply.
TEST_F(SandboxTest, DeltasNameWhatChangedAndStayUntilAcknowledged) {
    startSession();
    sandbox.setRecords(1, {{"tent", {{"1.1", {{"level", 1}, {"ends", 5}}}, {"1.2", {{"level", 1}}}}}});
    // Names level alone, yet the delta below also holds ends 5, because a write merges into the
    // record instead of replacing it. Record 1.2 is absent there: this write left it alone, and
    // _ack 1 covers the write that made it.
    sandbox.setRecords(1, {{"tent", {{"1.1", {{"level", 2}}}}}});
    const Value fetched = call("sync", "get", {{"classes", R"(["tent"])"}, {"_ack", "1"}});
    EXPECT_EQ(deltasOf(fetched.at(1)), R"({"tent":{"1.1":{"level":2,"ends":5}}})");

    // The level is already 2, so the delta names just ends, and a false in place of a whole record
    // stands for its removal.
    sandbox.setRecords(1, {{"tent", {{"1.1", {{"level", 2}, {"ends", false}}}, {"1.2", false}}}});
    for (int attempt = 0; attempt < 2; ++attempt) {
        const Value answer = call("ping", "time", {{"_ack", "3"}});
        EXPECT_EQ(answer.size(), 2u);
        EXPECT_EQ(deltasOf(answer.at(1)), R"({"tent":{"1.1":{"ends":false},"1.2":false}})");
    }
    EXPECT_EQ(call("ping", "time", {{"_ack", "4"}}).size(), 1u);
}

/// Spoilt answers from one seed are alike, and a spoilt answer is still a JSON list without a number that is not
/// finite.
TEST_F(SandboxTest, AMutationSpoilsAsManyAnswersAsAskedAndTheSameWayForTheSameSeed) {
    startSession();
    sandbox.setRecords(1, {{"tent", {{"1.1", {{"level", 2}, {"name", "Ost"}, {"tags", Value::list({1, "a"})}}}}}});
    // The write above took number 1, so the first fetch is number 2. The count rises after each
    // fetch to keep _ack in step; otherwise old messages would come again and honest answers would
    // differ.
    int acknowledged = 1;
    // Only the clock and the number of the message differ between two honest fetches.
    const auto fetch = [&] {
        const Value answer = call("sync", "get", {{"classes", R"(["tent"])"}, {"_ack", std::to_string(acknowledged)}});
        // Advancing by 0 reads the sandbox's clock without moving it.
        const double now = sandbox.advanceClock(0);
        // A std::function, because the lambda has to call itself for nested values.
        std::function<void(const Value&)> check = [&](const Value& value) {
            for (const Value& item : value.items())
                check(item);
            for (const auto& [name, field] : value.fields()) {
                EXPECT_TRUE(!field.isNumber() || std::isfinite(field.number())) << name;
                check(field);
            }
        };
        check(answer);
        for (const Value& message : answer.items()) {
            // A copied Value is another handle on the same table, so setting a field on the
            // temporary clears it in the answer itself. The number is blanked just when it is the
            // expected one, so a spoilt seq stays in the text as a difference.
            if (message["seq"] == acknowledged + 1)
                Value(message).set("seq", {});
            // The same for the time: a value within 60 seconds of the clock is blanked, while a 0,
            // for example, stays visible as spoilt.
            if (const Value content = message["content"]; std::abs(content["time"].number() - now) < 60)
                Value(content).set("time", {});
        }
        ++acknowledged;
        return json::encode(answer);
    };

    const std::string honest = fetch();
    int spoilt = 0;
    for (int seed = 1; seed <= 10; ++seed) {
        std::string first;
        for (int attempt = 0; attempt < 2; ++attempt) {
            sandbox.mutate({.seed = seed, .match = "sync/", .count = 1});
            const std::string answer = fetch();
            // The first attempt stores its answer and compares it with itself; the second, after
            // the same seed is set again, has to match the stored text.
            EXPECT_EQ(answer, attempt == 0 ? (first = answer) : first) << seed;
            EXPECT_EQ(fetch(), honest) << "only one answer is spoilt";
        }
        spoilt += first != honest;
    }
    // A mutation may leave the compared text as it was, so up to three of the ten seeds may pass
    // for honest.
    EXPECT_GE(spoilt, 7);
    sandbox.mutate({.seed = 1, .match = "moon/"});
    EXPECT_EQ(fetch(), honest);
    sandbox.reset();
}

TEST_F(SandboxTest, RefusalsSayWhatIsWrong) {
    const auto errorOf = [this](const char* controller, const char* action, HttpParams params = {}) {
        return call(controller, action, params).at(0)["content"]["error"].text();
    };
    // Has to run before startSession: afterwards the same call gets past the session check and
    // fails on classes instead.
    EXPECT_EQ(errorOf("sync", "get"), "Missing _session param");
    startSession();
    EXPECT_EQ(errorOf("moon", "land"), "The sandbox has no rule for moon/land");
    EXPECT_NE(sandbox.log().find("No rule for moon/land"), std::string::npos);
    EXPECT_EQ(errorOf("sync", "get"), "Missing classes param");
    EXPECT_EQ(errorOf("sync", "get", {{"classes", "["}}), "Malformed classes param");
}

TEST_F(SandboxTest, TheClientHearsEachEventOnceAcrossAnOutageUntilItsSessionEnds) {
    // An hour is far more than the 60 seconds of tolerance below, so the client's clock agrees
    // only if it took over the sandbox's time.
    const double later = sandbox.advanceClock(3600);
    const std::string token = startSession()["token"].text();
    logIn();
    EXPECT_TRUE(ZREnv::IsDev());
    EXPECT_NEAR(Clock::GetInstance().getServerTime(), later, 60);

    std::vector<int> heard;
    const Connection observer = RTE::addObserver("E", [&](auto&, const Value& n) { heard.push_back(n.integer()); });
    sandbox.pushEvent(1, "E", 1);
    ASSERT_TRUE(client.runUntil([&] { return heard.size() == 1; }));
    // Event 2 is pushed during the outage, so it has to be kept and delivered after it. If event 1
    // were replayed on reconnecting, heard would be 1, 1 and the match would fail.
    sandbox.refuse();
    sandbox.pushEvent(1, "E", 2);
    sandbox.refuse(false);
    ASSERT_TRUE(client.runUntil([&] { return heard.size() == 2; }));
    EXPECT_THAT(heard, ElementsAre(1, 2));

    EXPECT_FALSE(client.logged(api->getSessionKey()));
    // A second session for the same token ends the first, and the client has to notice and count
    // itself as logged out.
    startSession(token);
    EXPECT_TRUE(client.runUntil([] { return !NetSession::IsLoggedIn(); }));
}

TEST_F(SandboxTest, KeepsPreferencesAndHandsOutCredentialsForRegisteredAccounts) {
    const std::string token = startSession()["token"].text();
    const auto dataOf = [this](const char* controller, const char* action, HttpParams params = {}) {
        return call(controller, action, params).at(0)["content"]["data"];
    };
    // Read before any write, so 4 is the sandbox's own default.
    EXPECT_EQ(dataOf("push", "get_user_prefs")["notify"]["timers"], 4);
    dataOf("push", "set_user_prefs", {{"push_prefs", R"({"notify":{"timers":0}})"}});
    EXPECT_EQ(json::encode(dataOf("push", "get_user_prefs")), R"({"notify":{"timers":0}})");
    // This is valid JSON, but notify has to be a table, so a list is refused.
    EXPECT_EQ(call("push", "set_user_prefs", {{"push_prefs", R"({"notify":[]})"}}).at(0)["content"]["error"],
              "push_prefs_invalid");

    const Value set = call("settings", "set", {{"type_id", "9"}, {"settings", "false"}});
    EXPECT_EQ(deltasOf(set.at(1)), R"({"SyncedSettings":{"9":{"type_id":9,"settings":false}}})");

    // Answers 0 while there is no account; after the registration it answers with a table whose
    // token is the credential used below.
    EXPECT_EQ(dataOf("qdaccount", "is_email_confirmed"), 0);
    // The password is the one accepted just after, so the address alone causes this failure.
    EXPECT_EQ(dataOf("qelqdaccount", "register_with_email", {{"email_address", "nobody"}, {"password", "long-enough"}}),
              "failed");
    EXPECT_EQ(dataOf("qelqdaccount", "register_with_email",
                     {{"email_address", "a@example.org"}, {"password", "long-enough"}})["email_address"],
              "a@example.org");
    const std::string credential = dataOf("qdaccount", "is_email_confirmed")["token"].text();
    ASSERT_FALSE(credential.empty());
    EXPECT_EQ(dataOf("account", "get_linked_accounts")["user_data"].size(), 0u);

    // The credential names the player wherever it comes from; the installation's token alone makes a new one.
    const ApiCall withCredential{
        "game_session", "start", {{"token", ""}, {"credential_json", R"({"token":")" + credential + R"("})"}}};
    const Value started =
        json::decode(await([&](HttpHandler handler) { api->loginRequest(withCredential, handler); }).body).value();
    EXPECT_EQ(started["session"]["user_id"].integer(), 1);
    EXPECT_EQ(startSession("a stranger")["session"]["user_id"].integer(), 2);
    EXPECT_EQ(startSession(token)["session"]["user_id"].integer(), 1);
}

TEST_F(SandboxTest, TheRealTimeChannelChecksTheCertificateAndItsName) {
    const std::string url = sandbox.configuration()["ssl_server"].text();
    // Runs from the last colon up to the last slash and keeps the colon: an address ending in
    // ":8443/realtime" gives ":8443", ready to follow a host name.
    const std::string port = url.substr(url.rfind(':'), url.rfind('/') - url.rfind(':'));
    // The trusted certificate is still set, so this failure comes from the name. Were it cleared
    // first, the missing trust would fail the connection whatever the name.
    Net::connect("wss://localhost" + port + "/realtime");
    EXPECT_TRUE(client.runUntil([&] { return client.countLogged("certificate verify failed") == 1; }));
    NetworkEngine::GetInstance().settings.trustedCertificate.clear();
    Net::connect("wss://127.0.0.1" + port + "/realtime");
    EXPECT_TRUE(client.runUntil([&] { return client.countLogged("certificate verify failed") == 2; }));
}

TEST_F(SandboxTest, TheManifestFollowsTheContent) {
    files::write(content.path() + "/a.txt", "one");
    const Value before = call("asset", "manifest")["server_manifests"].at(0);
    files::write(content.path() + "/a.txt", "three");
    const Value manifest = call("asset", "manifest")["server_manifests"].at(0);
    EXPECT_NE(manifest["hash"].text(), before["hash"].text());

    const std::string url = manifest["url"].text();
    const std::string hash = sha256Hex("three");
    EXPECT_EQ(json::encode(json::decode(get(url + ".json").body).value()["files"]),
              R"([{"path":"a.txt","group":"essential","size":5,"hash":")" + hash + "\"}]");
    using namespace std::string_literals;
    // The s suffix keeps the embedded zero bytes, where a plain literal would end at the first of
    // them. The escapes are octal: \11 is 9, the length of "essential", as \5 is that of "a.txt".
    const std::string entries = "\1\0\0\0\5\0a.txt\11\0essential\5\0\0\0\0\0\0\0"s + hash;
    EXPECT_EQ(get(url + ".bin").body, "VMAN\1\0\0\0"s + entries);
    EXPECT_EQ(get(url + ".bin.patch").body, "VMPT\1\0\0\0"s + std::string(64, '0') + "\0\0\0\0"s + entries);

    // Once unescaped, the path climbs out of the content folder and back to a file that exists, so
    // the 404 means that the path is refused, not that nothing is there.
    const std::string folderName = content.path().substr(content.path().rfind('/') + 1);
    EXPECT_EQ(get(sandbox.contentUrl("") + "..%2F" + folderName + "%2Fa.txt").statusCode, 404);
}

TEST_F(SandboxTest, MetricsArePublishedAndReplayedToSubscribers) {
    // Has to come before startSession, whose answer it alters.
    sandbox.amend("game_session/start", {{"patch", "W10="}});
    const Value answer = startSession();
    EXPECT_EQ(answer["patch"].text(), "W10=");
    const Value keys = answer["kavrin_metrics"];
    MessengerOptions options{.endpoint = keys["endpoint"].text(),
                             .appKey = keys["appkey"].text(),
                             .publishChannel = "metrics",
                             .roleName = keys["role_name"].text(),
                             .roleSecret = keys["role_secret"].text()};
    const auto publisher = make<ChannelMessenger>(options);
    publisher->initialize();
    publisher->send("one");
    publisher->send("two", true);
    // Both messages must have arrived before the subscriber joins, or the one that history replays
    // could be "one".
    ASSERT_TRUE(client.runUntil([&] { return sandbox.metrics().size() == 2; }));

    options.subscribeChannel = "metrics";
    options.history = 1;
    const auto subscriber = make<ChannelMessenger>(options);
    std::vector<std::string> heard;
    // Connected before initialize, so that the replayed message cannot arrive unheard.
    const Connection listener = subscriber->messageReceived.connect([&](auto& message) { heard.push_back(message); });
    subscriber->initialize();
    subscriber->send("three");
    // The comma runs poll on each turn before the size is tested. The subscriber publishes to the
    // channel it listens to, so it hears its own "three" after the replayed "two".
    ASSERT_TRUE(client.runUntil([&] { return subscriber->poll(), heard.size() == 2; }));
    EXPECT_THAT(heard, ElementsAre("two", "three"));
}

TEST_F(SandboxRulesTest, ARecordThatTheRulesCannotReadFailsOnlyTheCallsThatNeedIt) {
    struct BrokenRecord {
        const char* what;
        Value deltas;
        /// A call that needs the record, and the error that it answers with.
        const char* action;
        HttpParams params;
        const char* error;
    };
    // Building keys join the player id and the slot: "1.30" is slot 30 of player 1. In the row of
    // ended work, ends 1 is long past, so the work is already due. A level of 1e300 fits no
    // integer type, which also tries how levels are converted.
    const BrokenRecord broken[] = {
        {"a building of no known kind",
         {{"building", {{"1.30", {{"building_id", 9999}, {"level", 1}}}}}},
         "upgrade",
         {{"slot_id", "30"}},
         "building_error_unknown"},
        {"unknown work that has ended",
         {{"building", {{"1.31", {{"building_id", 9999}, {"level", 2}, {"action", "upgrade"}, {"ends", 1}}}}}},
         "upgrade",
         {{"slot_id", "31"}},
         "building_error_unknown"},
        {"a kind of another type",
         {{"building", {{"1.32", {{"building_id", "farm"}, {"level", {{"a", 1}}}}}}}},
         "upgrade",
         {{"slot_id", "32"}},
         "building_error_empty_slot"},
        {"a level past the sheet",
         {{"building", {{"1.33", {{"building_id", 3}, {"level", 1e300}}}}}},
         "upgrade",
         {{"slot_id", "33"}},
         "building_error_top_level"},
        {"a buff of no known kind",
         {{"citybuff", {{"1.77", {{"buff_id", 4242}, {"end_time", 1e12}}}}}},
         "cancel",
         {{"slot_id", "77"}},
         "building_error_no_work"},
        {"a plot of no known slot",
         {{"ExtraBuildingSlot", {{"x", {{"type", 0}}}, {"1.999", {{"type", 0}}}}}},
         "cancel",
         {{"slot_id", "999"}},
         "building_error_no_work"},
    };
    startSession();
    for (const BrokenRecord& record : broken) {
        SCOPED_TRACE(record.what);
        // Writes merge and nothing is reset between rows, so broken records pile up and the last
        // row runs with those of all the rows in place.
        sandbox.setRecords(1, record.deltas);
        expectPlayable();
        EXPECT_EQ(outcomeOf("city", record.action, record.params), record.error);
    }

    // Calls that name what the content lacks are told so in words that the client can show.
    EXPECT_EQ(outcomeOf("city", "build", {{"slot_id", "24"}, {"building_id", "9999"}}), "building_error_unknown");
    EXPECT_EQ(outcomeOf("city", "build", {{"slot_id", "9999"}, {"building_id", "3"}}), "building_error_wrong_slot");
    // 1e300 cannot be read as an id and is malformed, while 999999 is a proper id that the store
    // lacks.
    EXPECT_EQ(outcomeOf("inventory", "purchase_item", {{"item_id", "1e300"}}), "Malformed item_id param");
    EXPECT_EQ(outcomeOf("inventory", "purchase_item", {{"item_id", "999999"}}), "store_invalid_item");
    EXPECT_EQ(outcomeOf("sync", "get", {{"classes", R"({"a": 1})"}}), "Malformed classes param");
    EXPECT_NE(sandbox.log().find("No Building with id 9999"), std::string::npos);
    EXPECT_EQ(outcomeOf("account", "create_linked_account"), "account_not_registered");
    EXPECT_EQ(outcomeOf("account", "login_linked_account"), "account_not_linked");
    EXPECT_EQ(outcomeOf("push", "set_user_prefs", {{"push_prefs", R"({"notify": []})"}}), "push_prefs_invalid");

    // Records that the player needs and has lost are made anew.
    sandbox.setRecords(1, {{"user", {{"1", false}}}, {"stats", {{"1", false}}}, {"city", {{"1", false}}}});
    EXPECT_EQ(outcomeOf("login", "login"), "response");
    EXPECT_EQ(outcomeOf("user", "accept_tou", {{"is_over_age", "1"}}), "response");
    EXPECT_EQ(outcomeOf("inventory", "purchase_item", {{"item_id", "101"}}), "not_enough_favor");
    const Value records = sandbox.savedPlayer(1)["records"];
    EXPECT_EQ(records["stats"]["1"]["login_count"].integer(), 1);
    EXPECT_TRUE(records["user"]["1"]["tou_response_ts"].isNumber());
}

/// A kill at each write of a short play, as a crash test does it: after a restart the database is whole, every player
/// and the kingdom load, and a fetch gives every record as the sandbox saved it.
TEST_F(SandboxRulesTest, AKillAtAnyWriteLeavesTheDatabaseWholeAndAFetchInStep) {
    const std::string token = startSession()["token"].text();
    sandbox.kingdom({{"paused", true}});
    // Separate steps let the loop check between two of them whether the sandbox has died.
    const std::vector<std::function<void()>> play = {
        [&] { call("city", "upgrade", {{"slot_id", "21"}}); },
        [&] { sandbox.kingdom({{"act", 0}}); },
        [&] { sandbox.setRecords(1, {{"camp", {{"1", {{"fires", 2}}}}}}); },
        [&] { startSession("a newcomer"); },
        [&] { sandbox.advanceClock(600); },
    };
    int kills = 0;
    // Round n kills at write n and plays on from the database that the last kill left. The loop
    // ends once the play finishes before reaching write n.
    for (int write = 1; write < 1000; ++write) {
        SCOPED_TRACE(write);
        sandbox.dieAtWrite(write);
        for (const auto& step : play) {
            if (!sandbox.isRunning())
                break;
            try {
                step();
            } catch (const std::exception&) {
                // The control that was under way when the sandbox died.
            }
        }
        if (sandbox.isRunning())
            break;
        ++kills;
        sandbox.restart();

        {
            // The block closes this second connection before the sandbox is used further. SQLite's
            // integrity_check answers with a single "ok" when it finds no damage.
            SqlDatabase database(sandbox.databasePath());
            ASSERT_TRUE(database.open());
            EXPECT_EQ(database.query("PRAGMA integrity_check").value().at(0).at(0), "ok");
        }
        EXPECT_EQ(sandbox.kingdom()["bots"], 30);
        // Player ids have no gaps, so the first absent one ends the loop; bots are numbered apart,
        // from kFirstBotId.
        for (int id = 1; sandbox.savedPlayer(id).isPresent(); ++id)
            EXPECT_TRUE(sandbox.savedPlayer(id)["records"]["city"]["1"]["map"].isTable()) << id;
        EXPECT_TRUE(sandbox.savedPlayer(sandbox::GameServer::kFirstBotId)["records"]["building"].isTable());

        ASSERT_EQ(startSession(token)["session"]["user_id"], 1);
        // An _ack of 0 acknowledges nothing, so messages left from the play may come beside the
        // fetch; the checks for type "sync" below keep them out of the comparison.
        const Value answer = call("sync", "get", {{"classes", kClasses}, {"_ack", "0"}});
        const Value saved = sandbox.savedPlayer(1)["records"];
        Value fetched = Value::map();
        for (const Value& message : answer.items()) {
            for (const auto& [classKey, records] : message["content"]["data"].fields()) {
                Value ofClass = fetched[classKey];
                // The assignment inside the call puts one table both into fetched and into
                // ofClass, so records set on ofClass land in fetched.
                if (message["type"] == "sync" && !ofClass.isTable())
                    fetched.set(classKey, ofClass = Value::map());
                for (const auto& [key, record] : records.fields())
                    if (record && message["type"] == "sync")
                        ofClass.set(key, record);
            }
        }
        for (const Value& classKey : json::decode(kClasses).value().items()) {
            // A class without records may be missing on one side and empty on the other; both
            // count as an empty map.
            const Value inFetch = fetched[classKey.text()].isTable() ? fetched[classKey.text()] : Value::map();
            const Value inSave = saved[classKey.text()].isTable() ? saved[classKey.text()] : Value::map();
            EXPECT_TRUE(deepEqual(inFetch, inSave)) << classKey.text() << json::encode(inFetch) << json::encode(inSave);
        }
    }
    EXPECT_GE(kills, 20);
    // The loop allows at most 999 kills, so reaching that number would mean that the play never
    // came to its end.
    EXPECT_LT(kills, 999);
}

TEST_F(SandboxRulesTest, ABrokenPlayerFileIsSetAsideAndBrokenRecordsAreLeftOut) {
    const std::string token = startSession()["token"].text();
    const std::string otherToken = startSession("another")["token"].text();
    Value first = sandbox.savedPlayer(1);
    Value(first).set("is_bot", {});
    // Players saved as files by an older sandbox are read into a new database.
    sandbox.stop();
    // The -wal and -shm files belong to SQLite's write-ahead log. With all three gone, the restart
    // finds no database and has to take the players from their files.
    for (const char* suffix : {"", "-wal", "-shm"})
        files::remove(sandbox.databasePath() + suffix);
    files::createDirectory(sandbox.playerPath(1).substr(0, sandbox.playerPath(1).rfind('/')));
    // Here building becomes a number and, below, city 2 becomes a list, where a table is expected
    // in both places.
    Value(first["records"]).set("building", 7);
    Value(first["records"]["city"]).set("1", "Ashford");
    Value(first["records"]).set("city", {{"2", Value::list({1, 2})}});
    Value(first["notes"]["resource_rates"]).set("cur_gone", {{"income", 1}, {"cap", 1}});
    files::write(sandbox.playerPath(1), json::encode(first));
    // JSON cut short, so nothing of player 2 can be read.
    files::write(sandbox.playerPath(2), "{\"records\": ");
    sandbox.restart();

    EXPECT_EQ(startSession(token)["session"]["user_id"].integer(), 1);
    expectPlayable();
    const Value records = sandbox.savedPlayer(1)["records"];
    EXPECT_FALSE(records["city"]["2"].isPresent());
    // The city that play depends on is in place again, whereas the unreadable building class is
    // just left out.
    EXPECT_TRUE(records["city"]["1"]["last_catchup_ts"].isNumber());
    EXPECT_FALSE(records["building"].isPresent());

    // The player that could not be read keeps its file; its token now names a new player with an id of its own.
    EXPECT_EQ(files::read(sandbox.playerPath(2) + ".broken"), "{\"records\": ");
    // Id 2 stays taken by the file set aside, so the newcomer gets 3.
    EXPECT_EQ(startSession(otherToken)["session"]["user_id"].integer(), 3);
    expectPlayable();
    EXPECT_NE(sandbox.log().find("Set player 2 aside"), std::string::npos);
}

} // namespace
} // namespace veldrane
