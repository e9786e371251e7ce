/*
 * Drives the network layer from request to effect against a scripted server. A request goes
 * through NetController to the server, which keeps it until a test answers it through next, or
 * answers by itself through on and always. The client handles answers on a later frame: it runs
 * the callbacks, then passes the messages that came along to event observers, message handlers and
 * synced records. Messages may also come over the real-time socket, and their sequence numbers
 * decide which are new. The tests collect what arrived in heard, in the recording hooks and in
 * lists of their own, mostly to check the order.
 */
#include "framework/net/NetController.h"

#include "base/Errors.h"
#include "base/Json.h"
#include "base/Printf.h"
#include "framework/data/User.h"
#include "framework/net/Net.h"
#include "framework/net/NetSession.h"
#include "framework/net/PromiseController.h"
#include "framework/net/RTE.h"
#include "platform/app/Clock.h"
#include "support/Records.h"
#include "support/TestClient.h"

#include <fmt/core.h>
#include <gmock/gmock.h>

namespace veldrane {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Code = platform::HttpError::Code;

// Stands in for the user interface: it keeps each change of activity, the text of each error shown
// to the player, and how often and why a session was lost.
struct RecordingHooks final : NetHooks {
    void setActivity(NetActivity activity) override { activities.push_back(activity); }
    void showError(const NetError& error) override { shown.push_back(error.error); }
    void sessionLost(bool replaced) override {
        ++sessionsLost;
        lastReplaced = replaced;
    }

    std::vector<NetActivity> activities;
    std::vector<std::string> shown;
    int sessionsLost = 0;
    bool lastReplaced = false;
};

// An owner that can be gone while the object itself still exists, as opposed to one that has been
// released.
struct FakeDocument final : Object {
    bool IsUnloaded() const { return unloaded; }
    bool unloaded = false;
};

// CONTROLLER supplies the first half of the request names, so the action "a" reaches the server as
// "hero/a".
struct HeroRequests : PromiseController<HeroRequests> {
    static constexpr const char* CONTROLLER = "hero";
};

class NetControllerTest : public testing::Test {
protected:
    /// A request to "city" whose callbacks write to `heard`.
    NetRequest traced(const std::string& action) {
        // Success writes the action's name and failure writes the error's text, so one list shows
        // which callback ran and in which order. The whole error is kept in lastError for tests
        // that check its kind and code.
        return {.controller = "city",
                .action = action,
                .callback = [this, action](const Value&) { heard.push_back(action); },
                ._onError = [this](const NetError& error) { heard.push_back(error.error), lastError = error; }};
    }

    Connection observe(const std::string& event) {
        return RTE::addObserver(event, [this](const std::string&, const Value& data) { heard.push_back(data.text()); });
    }

    // The data equals the sequence number, so an observer that writes "2" to heard has received
    // message 2.
    static std::string event(int seq) {
        return json::encode({{"type", "event"}, {"seq", seq}, {"content", {{"name", "E"}, {"data", seq}}}});
    }

    // The client comes first because members are initialized in the order of their declaration and
    // the references below reach into what it sets up.
    TestClient client;
    ScriptedServer& server = client.server();
    RecordingHooks& hooks = Runtime::install<NetHooks, RecordingHooks>();
    NetController& net = NetController::GetInstance();
    std::vector<std::string> heard;
    NetError lastError;
};

TEST_F(NetControllerTest, QueuedRequestsGoOneAtATimeBehindTheBusyIndicator) {
    const RequestMarker first = net.netRequest(traced("a"));
    net.netRequest(traced("b"));
    NetRequest past = traced("c");
    // This request does not join the queue, so the server has it while "b" still waits for the
    // answer to "a".
    past._noqueue = true;
    net.waitRequest(past);
    EXPECT_THAT(server.names(), ElementsAre("city/a", "city/c"));

    server.next("city/a").fail("no");
    // The answer is there, but it is handled only by the next frame; until then the request stays
    // pending and "b" is not sent.
    EXPECT_TRUE(net.isPending(first));
    client.frame();
    EXPECT_FALSE(net.isPending(first));
    server.next("city/b").answer();
    client.frame();
    server.next("city/c").answer();
    client.frame();

    EXPECT_THAT(heard, ElementsAre("no", "b", "c"));
    // Activity is reported when it changes: Blocking as long as queued requests are out, Waiting
    // once only "c" is left, and Idle after its answer.
    EXPECT_THAT(hooks.activities, ElementsAre(NetActivity::Blocking, NetActivity::Waiting, NetActivity::Idle));
}

TEST_F(NetControllerTest, ParametersTravelAsTextsAndSecretsOverTls) {
    Value ids = Value::list({1, 2});
    net.netRequest({.controller = "qdaccount", .action = "x", .params = {{"password", "hunter2"}}});
    net.netRequest({.controller = "city", .action = "y", .params = {{"n", 2.5}, {"no", false}, {"ids", ids}}});
    net.netRequest({.controller = "file", .action = "manifest", ._noqueue = true});
    // The parameters were turned into texts when the request was made. "city/y" is still queued
    // behind "qdaccount/x" at this point, yet it goes out with [1,2] and without the 3.
    ids.push(3);
    server.next("qdaccount/x").fail("refused");
    client.frame();

    EXPECT_TRUE(server.last("qdaccount/x").isSecure());
    EXPECT_TRUE(server.last("file/manifest").isSecure());
    EXPECT_FALSE(server.last("city/y").isSecure());
    EXPECT_EQ(json::encode(server.last("city/y").params), R"({"n":"2.5","no":"false","ids":"[1,2]"})");
    // A refused request is logged, and the log must not carry the password that it was sent with.
    EXPECT_FALSE(client.logged("hunter2"));
}

TEST_F(NetControllerTest, AnIdPast2To53ThatAnAnswerSendsGoesBackUnchanged) {
    net.netRequest({.controller = "email", .action = "a", .callback = [&](const Value& data) {
                        // The ids go back in three ways: as a 64-bit integer, as the value itself
                        // and inside a list. Read as a double, 9007199254740993, which is 2^53 +
                        // 1, would become 9007199254740992 and name another message.
                        // 18446744073709551615 does not even fit a signed 64-bit integer and still
                        // has to keep its digits, while 1.5e17 remains a floating-point number.
                        net.netRequest({.controller = "email",
                                        .action = "b",
                                        .params = {{"message_id", data["message_id"_k].integer64()},
                                                   {"thread_id", data["thread_id"_k]},
                                                   {"message_ids", data["message_ids"_k]}}});
                    }});
    server.next("email/a").respond(R"([{"type":"response","content":{"data":{"message_id":9223372036854775807,)"
                                   R"("thread_id":9007199254740993,"message_ids":[18446744073709551615,1.5e17]}}}])");
    client.frame();
    EXPECT_EQ(json::encode(server.last("email/b").params),
              R"({"message_id":"9223372036854775807","thread_id":"9007199254740993",)"
              R"("message_ids":"[18446744073709551615,1.5e+17]"})");
}

TEST_F(NetControllerTest, EveryKindOfFailureReachesTheErrorCallbackOnce) {
    const struct {
        ScriptedServer::Responder responder;
        NetError::Kind kind;
        int code;
    } cases[] = {
        {[](auto& request) { request.fail("too_poor"); }, NetError::Kind::Refused, 0},
        {[](auto& request) { request.rateLimit(); }, NetError::Kind::RateLimited, 0},
        {[](auto& request) { request.drop(Code::Timeout); }, NetError::Kind::Connection, 4422},
        {[](auto& request) { request.drop(Code::Interrupted); }, NetError::Kind::Connection, 4422},
        {[](auto& request) { request.respond("", 503); }, NetError::Kind::Server, 2503},
        {[](auto& request) { request.respond("<html>secret"); }, NetError::Kind::Server, 4477},
        {[](auto& request) { request.respond("[7]"); }, NetError::Kind::Server, 4477},
    };
    for (const auto& [responder, kind, code] : cases) {
        // Each round starts with an empty list and a fresh server, so the single error and the
        // single request counted below belong to this case alone.
        heard.clear();
        server.clear();
        server.on("city/a", responder);
        net.netRequest(traced("a"));
        // Even with a responder that answers by itself, no callback runs inside netRequest; a
        // caller can finish its own work first.
        EXPECT_THAT(heard, IsEmpty());
        // Five seconds leave time for a second attempt, so the count of 1 shows that none of these
        // failures leads to one. The server may have acted on such a request already.
        client.advance(5);

        EXPECT_THAT(heard, ElementsAre(lastError.payload["error"].text()));
        EXPECT_EQ(lastError.kind, kind);
        EXPECT_EQ(lastError.code, code);
        EXPECT_EQ(server.count("city/a"), 1);
    }
    EXPECT_EQ(hooks.shown.size(), std::size(cases));
    // The body of an answer that cannot be read stays out of the log.
    EXPECT_FALSE(client.logged("secret"));
}

TEST_F(NetControllerTest, OnlyARequestThatNeverConnectedIsSentAgain) {
    server.on("city/a", [](auto& request) { request.drop(Code::CannotConnect); });
    net.netRequest(traced("a"));
    client.advance(10);
    // One request and two further attempts make three. CannotConnect means that the server never
    // received it, so sending it again cannot carry out the action twice. The error callback runs
    // once, after the last attempt.
    EXPECT_EQ(server.count("city/a"), 3);
    EXPECT_THAT(heard, ElementsAre("error_network_failure_client"));
}

TEST_F(NetControllerTest, FlagsKeepFailuresFromThePlayer) {
    server.on("city/a", [](auto& request) { request.rateLimit(); });
    // A quiet request leaves the activity untouched, so the player sees no indicator for it.
    net.netRequest({.controller = "city", .action = "a", ._quietreq = true});
    client.frame();
    EXPECT_THAT(hooks.activities, IsEmpty());

    net.netRequest({.controller = "city", .action = "a", ._silent = true});
    NetRequest limited = traced("a");
    // This callback takes the place of the error callback: heard gets "later" and not the error's
    // text, and no error is shown to the player.
    limited._onRateLimit = [this] { heard.push_back("later"); };
    net.netRequest(limited);
    client.frames(2);
    EXPECT_THAT(heard, ElementsAre("later"));
    EXPECT_THAT(hooks.shown, IsEmpty());
}

TEST_F(NetControllerTest, AnOwnerThatIsGoneHearsNothingButTheMessagesStillApply) {
    const Connection observer = observe("E");
    const auto document = make<FakeDocument>();
    NetRequest unloaded = traced("a");
    unloaded._owner = document;
    NetRequest released = traced("b");
    // Nothing but the request refers to this object, so the owner is already gone when the answer
    // comes. The other owner still exists then and is gone because it says that it is unloaded.
    released._owner = make<Object>();
    net.netRequest(unloaded);
    net.netRequest(released);
    document->unloaded = true;

    server.next("city/a").respond(R"([{"type":"response"},)" + event(1) + "]");
    client.frame();
    server.next("city/b").fail("no");
    client.frame();
    // Neither the success of "a" nor the failure of "b" is heard. The event that came with the
    // first answer belongs to the client and not to the owner, so it still reaches its observer.
    EXPECT_THAT(heard, ElementsAre("1"));
}

TEST_F(NetControllerTest, ACallbackThatThrowsStopsNeitherTheMessagesNorTheQueue) {
    client.expectLog("broken");
    // Connected before the working observer, so the error also has to be contained between two
    // observers of one event.
    const Connection broken = RTE::addObserver("E", [](auto&, auto&) { throw ScriptError("broken observer"); });
    const Connection observer = observe("E");
    net.netRequest({.controller = "city", .action = "a", .callback = [](auto&) { throw ScriptError("broken"); }});
    net.netRequest(traced("b"));
    server.next("city/a").respond(R"([{"type":"response"},)" + event(1) + "]");
    client.frame();

    EXPECT_THAT(heard, ElementsAre("1"));
    // That "b" was sent shows that the queue went on. Its _ack of 1 tells the server that message
    // 1 was handled, although a callback and an observer threw on the way.
    EXPECT_THAT(server.next("city/b").http.params, testing::Contains(testing::Pair("_ack", "1")));
}

TEST_F(NetControllerTest, MessagesAreHandledOnceAndInOrderWhicheverWayTheyCome) {
    const Connection observer = observe("E");
    server.logIn(7);
    client.frames(2);
    EXPECT_EQ(NetSession::GetCurrent().getUserId(), 7);

    net.netRequest(traced("a"));
    // The socket brings event 1 ahead of the answer, which then repeats it along with event 2. The
    // socket in turn repeats 2 along with 3. Each is heard once, and "a" comes before "2" because
    // a callback runs before the messages of its answer. The unreadable frame is passed over.
    server.sockets.at(0)->toClient = {"[" + event(1) + "]", "junk"};
    client.frame();
    server.next("city/a").respond(R"([{"type":"response"},)" + event(1) + "," + event(2) + "]");
    client.frame();
    server.sockets.at(0)->toClient = {"[" + event(2) + "," + event(3) + "]"};
    server.sockets.at(0)->close();
    client.advance(2);

    EXPECT_THAT(heard, ElementsAre("1", "a", "2", "3"));
    // After the close the client opens a second socket by itself, and its greeting acknowledges 3,
    // the last message handled, so that the server can go on from there.
    EXPECT_THAT(server.sockets.at(1)->fromClient,
                ElementsAre(R"([{"type":"hello","content":{"session":"scripted-session","ack":3}}])"));
}

TEST_F(NetControllerTest, ALoginWithoutAChannelOpensNone) {
    // An absent address and an empty one both mean that there is no channel; the login itself
    // succeeds.
    for (const Value& url : {Value(), Value("")}) {
        server.always("login/login", {{"user_id", 7}, {"realtime_url", url}});
        NetSession::GetCurrent().login(nullptr, nullptr);
        client.advance(2);
        EXPECT_TRUE(NetSession::IsLoggedIn());
        EXPECT_TRUE(server.sockets.empty()) << json::encode(url);
    }
}

TEST_F(NetControllerTest, AMessageNumberedPastTheNextIsSkippedAndHidesNoneThatFollow) {
    const Connection observer = observe("E");
    const auto deliver = [](std::string_view seq, std::string_view data) {
        // The number passes through the JSON decoder, so it arrives with the type and size that it
        // would have in a real message.
        Net::deliver(
            {{"type", "event"}, {"seq", json::decode(seq).value()}, {"content", {{"name", "E"}, {"data", data}}}});
    };
    deliver("1", "1");
    // After message 1 the next is 2, so even 3 is skipped. If one of these were taken as the
    // latest number, the real message 2 would look old and be lost.
    for (const char* spoilt :
         {"1e300", "9007199254740994", "2147483648", "3", "1.5", "-3", "0", R"("abc")", "[2]", "true", R"({"n":2})"})
        deliver(spoilt, spoilt);
    // A number written as text is accepted. Sending 2 once more is then a repeat and is not heard.
    deliver(R"("2")", "2");
    deliver("2", "again");

    EXPECT_THAT(heard, ElementsAre("1", "2"));
    EXPECT_EQ(Net::acknowledged(), 2);
}

// The stamps sit where rounding matters: 0x1p50 - 0.125 is the last double below 2^50, and 0x1p53
// - 1 the last below 2^53. The inner loop lets 0 to 3 frames pass before the answer to vary the
// round trip. The format writes 17 significant digits, enough for the client to read back the very
// same double.
TEST_F(NetControllerTest, AServerTimeOfAbsurdSizeIsTakenWithoutAnUpsideDownRange) {
    // Near these sizes the round trip is smaller than the spacing of doubles, so the latest time can round below.
    for (const double stamp : {0x1p50 - 0.125, 0x1p50 - 0.25, 0x1p53 - 1, 1e15, 1e18, 1e300, -1e18}) {
        for (int frames = 0; frames < 4; ++frames) {
            net.netRequest(traced("a"));
            client.frames(frames);
            server.next("city/a").respond(
                fmt::format(R"([{{"type":"response","content":{{"time":{:.17g}}}}}])", stamp));
            client.frame();
            EXPECT_GE(platform::Clock::GetInstance().getServerTime(), stamp);
        }
    }
}

TEST_F(NetControllerTest, ACallbackPrecedesItsDeltasButAFetchEndsAfterThem) {
    std::vector<std::int64_t> seen;
    const auto look = [&] { seen.push_back(User::current()->favor()); };
    NetSession::GetCurrent().fetchClasses({"user"}, look, nullptr);
    EXPECT_EQ(server.next("sync/get").params["classes"].text(), R"(["user"])");
    server.next("sync/get").answer({}, {{"user", {{"1", {{"favor", 10}}}}}});
    client.frame();

    server.always("city/a", {}, {{"user", {{"1", {{"favor", 4}}}}}});
    net.netRequest({.controller = "city", .action = "a", .callback = [&](const Value&) { look(); }});
    client.frame();
    look();
    // The fetch calls back after its records are applied and sees 10. The callback of "city/a"
    // still sees 10, because it runs before the change to 4 that its own answer brings; a look
    // after the frame sees 4.
    EXPECT_THAT(seen, ElementsAre(10, 10, 4));
}

/// A pushed frame may have made a record that the server never had. The answer to a fetch holds every record of its
/// classes, so what it leaves out goes, unless the client is still waiting to hear of a change of its own to it.
TEST_F(NetControllerTest, AFetchedClassKeepsOnlyTheRecordsOfTheAnswer) {
    // Two classes are fetched together so that one of them can be missing from the answer
    // altogether.
    SyncedData::_subclass("Camp", "camp", SyncMode::SyncRequired);
    SyncedData::_subclass("Tent", "tent", SyncMode::SyncRequired);
    SyncedClass& camps = *SyncedData::FindClass("Camp");
    std::vector<std::string> changes;
    const Connection listener = camps._addListener([&](const SyncedClass::Notice& notice) {
        changes.push_back((notice.record ? "changed " : "gone ") + notice.key);
    });
    const auto fetch = [&](const Value& deltas) {
        bool applied = false;
        NetSession::GetCurrent().fetchClasses({"camp", "tent"}, [&] { applied = true; }, nullptr);
        server.next("sync/get").answer({}, deltas);
        client.frame();
        EXPECT_TRUE(applied);
    };

    syncRecords(R"({"camp": {"1": {"name": "Ost"}, "2": {"name": "invented"}, "3": {}}, "tent": {"9": {}}})");
    const Ref<SyncedData> kept = camps.Get("1");
    // A change that the client expects and the server has not confirmed. It makes record 4, which
    // the answer does not hold and which has to survive it.
    const Expectation awaited = camps._expectByKey("4", {{"name", "asked for"}});
    changes.clear();
    client.expectLog("dropping record 2, which the server no longer has");
    client.expectLog("dropping record 9, which the server no longer has");
    // The answer names only camps 1 and 3. Camp 2 goes, and so does tent 9, because the tents were
    // asked for and none came.
    fetch({{"camp", {{"1", {{"name", "Ost"}}}, {"3", {{"name", "Wend"}}}}}});
    // The record is updated in place, so references held elsewhere remain valid.
    EXPECT_EQ(camps.Get("1"), kept);
    EXPECT_FALSE(camps.Get("2"));
    EXPECT_TRUE(camps.Get("3"));
    EXPECT_TRUE(camps.Get("4"));
    EXPECT_EQ(SyncedData::FindClass("Tent")->count(), 0u);
    EXPECT_THAT(changes, ElementsAre("changed 1", "changed 3", "gone 2"));

    // An answer that brings no records at all, as one that was spoilt on its way may, takes nothing away.
    NetSession::GetCurrent().fetchClasses({"camp"}, nullptr, nullptr);
    server.next("sync/get").answer();
    client.frame();
    // Records 1, 3 and the expected 4 are all still there.
    EXPECT_EQ(camps.count(), 3u);

    // A record that the answer deletes goes as any deletion does.
    changes.clear();
    fetch({{"camp", {{"1", {{"name", "Ost"}}}, {"3", false}}}});
    EXPECT_THAT(changes, ElementsAre("changed 1", "gone 3"));
    // Taking the expectation back removes record 4, which existed through it alone, and leaves
    // only record 1.
    awaited.revert();
    EXPECT_EQ(camps.count(), 1u);
}

/// The answer to a fetch also brings the older messages that the client has not heard yet. Those name only what
/// changed, so only the last synced-data message is the whole of the fetched classes, and listeners hear of what it
/// leaves out before the class updates.
TEST_F(NetControllerTest, OnlyTheFetchsOwnMessageIsTheWholeOfItsClasses) {
    SyncedData::_subclass("Camp", "camp", SyncMode::SyncRequired);
    SyncedClass& camps = *SyncedData::FindClass("Camp");
    syncRecords(R"({"camp": {"1": {"name": "Ost", "size": 1}, "2": {"name": "invented"}}})");
    std::vector<std::string> seen;
    const Connection changes = camps._addListener([&](const SyncedClass::Notice& notice) {
        // A notice without a record stands for a removal, so the record is read only when there is
        // one.
        seen.push_back(notice.record ? notice.key + " " + notice.record->text("name"_k) : "gone " + notice.key);
    });
    const Connection updates = camps._addClassListener([&] { seen.push_back(fmt::format("{} camps", camps.count())); });

    const auto sync = [](const Value& data) { return json::encode({{"type", "sync"}, {"content", {{"data", data}}}}); };
    const auto fetch = [&](const std::string& messages) {
        NetSession::GetCurrent().fetchClasses({"camp"}, nullptr, nullptr);
        server.next("sync/get").respond(R"([{"type":"response"})" + messages + "]");
        client.frame();
    };
    client.expectLog("dropping record 2, which the server no longer has");
    // The first sync message names only the size and must not count as the whole class. The second
    // is the last of its type and does count, even though an event follows it in the answer.
    fetch("," + sync({{"camp", {{"1", {{"size", 2}}}}}}) + "," +
          sync({{"camp", {{"1", {{"name", "Ost"}, {"size", 2}}}}}}) + R"(,{"type":"event","content":{"name":"E"}})");
    // Each of the two messages changes record 1, then record 2 goes. The class listener hears
    // once, at the end, and already counts one camp.
    EXPECT_THAT(seen, ElementsAre("1 Ost", "1 Ost", "gone 2", "1 camps"));
}

/// The real-time channel may bring the fetch's own message before its answer: that message was taken as a change, and
/// the answer still takes away what it leaves out.
TEST_F(NetControllerTest, AFetchsOwnMessageThatThePushBroughtFirstStillCounts) {
    SyncedData::_subclass("Camp", "camp", SyncMode::SyncRequired);
    SyncedClass& camps = *SyncedData::FindClass("Camp");
    syncRecords(R"({"camp": {"1": {"name": "Ost"}, "2": {"name": "invented"}}})");
    const auto numbered = [](std::int64_t seq, const Value& data) {
        return Value{{"type", "sync"}, {"seq", seq}, {"content", {{"data", data}}}};
    };
    // The next number the client expects; any other would make it skip the message.
    const std::int64_t seq = Net::acknowledged() + 1;
    const Value own = numbered(seq, {{"camp", {{"1", {{"name", "Ost"}}}, {"3", {{"name", "Wend"}}}}}});

    client.expectLog("dropping record 2, which the server no longer has");
    NetSession::GetCurrent().fetchClasses({"camp"}, nullptr, nullptr);
    Net::deliver(own);
    // Taken as an ordinary change, the message says nothing about record 2, which therefore stays
    // until the answer arrives.
    EXPECT_TRUE(camps.Get("2"));
    // The same message under the same number. Its changes were applied already, but its part as
    // the whole of the class is still to come, so a repeat must not simply be thrown away.
    server.next("sync/get").respond(json::encode(Value::list({{{"type", "response"}}, own})));
    client.frame();
    EXPECT_TRUE(camps.Get("1"));
    EXPECT_FALSE(camps.Get("2"));
    EXPECT_TRUE(camps.Get("3"));
    EXPECT_EQ(Net::acknowledged(), seq);
}

/// The server may make a record just after it answered a fetch, and the real-time channel bring that change before the
/// answer: the record stays. A later fetch that leaves it out takes it away.
TEST_F(NetControllerTest, ARecordMadeAfterAFetchWasAnsweredOutlivesItsAnswer) {
    SyncedData::_subclass("Camp", "camp", SyncMode::SyncRequired);
    SyncedClass& camps = *SyncedData::FindClass("Camp");
    syncRecords(R"({"camp": {"1": {"name": "Ost"}, "2": {"name": "invented"}}})");
    const auto numbered = [](std::int64_t seq, const Value& data) {
        return Value{{"type", "sync"}, {"seq", seq}, {"content", {{"data", data}}}};
    };
    const auto answer = [&](const Value& own) {
        server.next("sync/get").respond(json::encode(Value::list({{{"type", "response"}}, own})));
        client.frame();
    };
    const std::int64_t seq = Net::acknowledged() + 1;
    // What the server held when it answered the fetch; the message after it renames record 1 and
    // makes record 4.
    const Value own = numbered(seq, {{"camp", {{"1", {{"name", "Ost"}}}}}});
    const Value later = numbered(seq + 1, {{"camp", {{"4", {{"name", "Lenz"}}}, {"1", {{"name", "Ostend"}}}}}});

    client.expectLog("dropping record 2, which the server no longer has");
    NetSession::GetCurrent().fetchClasses({"camp"}, nullptr, nullptr);
    Net::deliver(own);
    Net::deliver(later);
    // The answer arrives last but is older than the second message. Record 1 must not fall back to
    // "Ost", and record 4 must not be dropped merely because this message does not know it. Record
    // 2 goes, as no newer message speaks for it.
    answer(own);
    EXPECT_EQ(camps.Get("1")->text("name"_k), "Ostend");
    EXPECT_FALSE(camps.Get("2"));
    ASSERT_TRUE(camps.Get("4"));
    EXPECT_EQ(Net::acknowledged(), seq + 1);

    client.expectLog("dropping record 4, which the server no longer has");
    NetSession::GetCurrent().fetchClasses({"camp"}, nullptr, nullptr);
    // This message is numbered after the one that made record 4, so leaving the record out now
    // means that it is gone.
    answer(numbered(seq + 2, {{"camp", {{"1", {{"name", "Ostend"}}}}}}));
    EXPECT_TRUE(camps.Get("1"));
    EXPECT_FALSE(camps.Get("4"));
    EXPECT_EQ(camps.count(), 1u);
}

TEST_F(NetControllerTest, PromisesSettleWithTheAnswer) {
    const auto request = [](const char* action) {
        // Without _noqueue only "hero/a" would have been sent, and the other two could not be
        // answered in the same frame.
        return HeroRequests::WaitRequest(action, {}, {}, {._noqueue = true});
    };
    request("a").next([this](const Value& data) { heard.push_back(data.text()); });
    const Promise<> refused = request("b");
    const Promise<> limited = request("c");
    server.next("hero/a").answer("done");
    server.next("hero/b").fail("no");
    server.next("hero/c").rateLimit();
    client.frame();

    EXPECT_THAT(heard, ElementsAre("done"));
    // A refusal rejects with a map that holds the error, while a rate limit rejects with a plain
    // text. Code that handles a rejection has to tell the two apart.
    EXPECT_EQ(refused.reason()["error"].text(), "no");
    EXPECT_EQ(limited.reason().text(), NetObject::ERROR_RATE_LIMIT);
}

TEST_F(NetControllerTest, AMessageHasOneHandlerWhichMayRemoveItself) {
    Net::setMessageHandler("alliance", [this](const Net::Message&) { heard.push_back("replaced"); });
    // Setting a handler again replaces the earlier one, so "replaced" must not be heard.
    Net::setMessageHandler("alliance", [this](const Net::Message& message) {
        // The handler removes itself first and then still uses what it captured, so the function
        // has to stay alive until the call returns. The second message finds no handler.
        Net::setMessageHandler("alliance", nullptr);
        heard.push_back(message.data.text());
    });
    EXPECT_TRUE(Net::hasMessageHandler("alliance"));
    // Types are compared whole: a handler for "alliance" does not serve "alliance_war".
    EXPECT_FALSE(Net::hasMessageHandler("alliance_war"));
    server.pushMessage("alliance", "first");
    server.pushMessage("alliance", "second");
    client.frame();
    EXPECT_THAT(heard, ElementsAre("first"));
    EXPECT_FALSE(Net::hasMessageHandler("alliance")) << "the handler removed itself";
}

TEST_F(NetControllerTest, AnEventIsObservedWhileAnObserverIsConnected) {
    EXPECT_FALSE(RTE::isObserved("E"));
    Connection observer = observe("E");
    EXPECT_TRUE(RTE::isObserved("E"));
    EXPECT_FALSE(RTE::isObserved("F"));
    observer.disconnect();
    EXPECT_FALSE(RTE::isObserved("E")) << "an event whose observers have all gone reaches nothing";
}

TEST_F(NetControllerTest, ALostSessionIsReportedOnce) {
    server.logIn();
    client.frames(2);
    server.on("city/a", [](auto& request) {
        request.respond(R"([{"type":"error","content":{"error":"gone","reason":"session"}}])");
    });
    net.netRequest(traced("a"));
    // Both requests get the same error and each has its own callback called, but the loss of the
    // session is reported for the first alone. It also ends the login and closes the real-time
    // connection.
    net.netRequest(traced("a"));
    client.frames(2);

    EXPECT_THAT(heard, ElementsAre("gone", "gone"));
    EXPECT_EQ(hooks.sessionsLost, 1);
    EXPECT_FALSE(NetSession::IsLoggedIn());
    EXPECT_FALSE(Net::isConnected());
}

TEST_F(NetControllerTest, ASessionEndedByTheSamePlayersStartElsewhereIsToldApart) {
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "replaced" : "unknown");
        // The round before ended the session, so each round logs in anew. The count of lost
        // sessions carries over, which is why it is compared with its value before the request.
        server.logIn();
        client.frames(2);
        // Both errors have the reason "session", and only the text tells them apart. It has to
        // match kReplaced for the hooks to hear that the player started elsewhere.
        const std::string error = replaced ? std::string(NetSession::kReplaced) : std::string("Unknown session");
        server.on("city/a", [error](auto& request) {
            request.respond(
                fmt::format(R"([{{"type":"error","content":{{"error":"{}","reason":"session"}}}}])", error));
        });
        const int before = hooks.sessionsLost;
        net.netRequest(traced("a"));
        client.frames(2);
        EXPECT_EQ(hooks.sessionsLost, before + 1);
        EXPECT_EQ(hooks.lastReplaced, replaced);
    }
}

// Each round trip takes 2 seconds, so a stamp allows any time from itself to 2 seconds later. With
// the clock at 1002, the stamp 1001 allows 1001 to 1003 and nothing changes. The stamp 5000 is
// ahead of the clock's 1004, which moves up to the lower end, 5000. The stamp 100 is far behind
// 5002, so the clock moves back to the upper end, 102.
TEST_F(NetControllerTest, TheServerTimeMovesOnlyWhenItCannotBeRight) {
    const auto pingAnswered = [this](double stamp) {
        Net::ping("time");
        server.next("ping/time").respond(formatText(R"([{"type":"response","content":{"time":%s}}])", stamp));
        client.skip(2);
        return platform::Clock::GetInstance().getServerTime();
    };
    EXPECT_DOUBLE_EQ(pingAnswered(1000), 1000);
    EXPECT_DOUBLE_EQ(pingAnswered(1001), 1002);
    EXPECT_DOUBLE_EQ(pingAnswered(5000), 5000);
    EXPECT_DOUBLE_EQ(pingAnswered(100), 102);
}

} // namespace
} // namespace veldrane
