#include "base/Json.h"
#include "platform/app/Process.h"
#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <optional>

namespace veldrane::sandbox {
namespace {

constexpr std::int64_t kBatchBase = std::int64_t{1} << 46;

/// Two players of the sample kingdom, without bots, writing to each other.
class MailRulesTest : public testing::Test {
protected:
    MailRulesTest() {
        rules = allRules();
        rules.actions["test/noop"] = [](Call&) { return Value(); };
        server.emplace(state.path(), content, rules, "wss://127.0.0.1/realtime");
        server->useClock([this] { return clock; });
        server->controlKingdom({.seed = 1, .botCount = 0, .paused = true});
        for (const char* name : {"one", "two"})
            sessions[name] = server->startSession(name)["session"]["key"].text();
    }

    Value call(const std::string& who, const std::string& action, Value params = Value::map()) {
        params.set("_session", sessions[who]);
        return server->call(action, params);
    }
    Value dataOf(const Value& messages) const { return messages.at(0)["content"]["data"]; }
    std::string errorOf(const Value& messages) const { return messages.at(0)["content"]["error"].text(); }

    int events(const std::string& who, const std::string& name) {
        const Value messages = call(who, "test/noop");
        int found = 0;
        for (std::size_t i = 1; i < messages.size(); ++i)
            found += messages.at(i)["type"] == "event" && messages.at(i)["content"]["name"] == name;
        return found;
    }

    std::string nameOf(int userId) { return server->savedPlayer(userId)["records"]["empire"]["1"]["name"].text(); }

    Value send(const std::string& who, const std::string& to, const std::string& subject, std::int64_t parent = 0,
               std::optional<std::int64_t> replyTo = std::nullopt) {
        Value letter = {{"to", Value::list({to})}, {"subject", subject},           {"body", "Text of " + subject},
                        {"parent_id", parent},     {"attachments", Value::list()}, {"language", "en"}};
        if (replyTo)
            letter.set("reply_to_id", *replyTo);
        return dataOf(call(who, "email/send_message", {{"json_message", json::encode(letter)}}));
    }

    std::vector<std::int64_t> ids(const Value& data) {
        std::vector<std::int64_t> result;
        for (const Value& message : data["message_list"].items())
            result.push_back(message["message_id"].integer64());
        return result;
    }

    Value page(const std::string& who, std::int64_t last, std::int64_t bound, int limit) {
        return dataOf(
            call(who, "email/get_message_set",
                 {{"mailbox_id", 1}, {"last_message_id", last}, {"bounding_message_id", bound}, {"limit", limit}}));
    }

    TemporaryDirectory state;
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    Rules rules;
    std::optional<GameServer> server;
    std::map<std::string, std::string> sessions;
    double clock = 1'800'000'000;
};

TEST_F(MailRulesTest, ALetterReachesItsRecipientWhoseReplyJoinsTheSameThread) {
    events("two", "EVENT_EMAIL");
    ASSERT_TRUE(send("one", "  " + nameOf(2) + " ", "Hello").empty());
    EXPECT_EQ(events("two", "EVENT_EMAIL"), 1);

    const Value inbox = page("two", 0, 0, 20);
    ASSERT_EQ(ids(inbox), (std::vector<std::int64_t>{kBatchBase, 1}));
    const Value letter = inbox["message_list"].at(1);
    EXPECT_EQ(letter["from"], nameOf(1));
    EXPECT_EQ(letter["subject"], "Hello");
    EXPECT_EQ(letter["is_read"], 0);
    EXPECT_EQ(inbox["message_list"].at(0)["translation_type"], 1);

    ASSERT_TRUE(send("two", nameOf(1), "Re: Hello", 0, 1).empty());
    EXPECT_EQ(events("one", "EVENT_EMAIL"), 1);
    const Value thread = dataOf(call("one", "email/get_thread_message_set",
                                     {{"mailbox_id", 1}, {"thread_id", 1}, {"last_message_id", 0}, {"limit", 10}}));
    ASSERT_EQ(ids(thread), (std::vector<std::int64_t>{2, 1}));
    EXPECT_EQ(thread["message_list"].at(0)["parent_id"], 1);
    EXPECT_EQ(thread["message_list"].at(0)["reply_to_id"], 1);
    EXPECT_EQ(thread["message_list"].at(1)["is_read"], 1);

    EXPECT_EQ(dataOf(call("one", "search/validate_username", {{"name", nameOf(2)}})), 1);
    EXPECT_EQ(dataOf(call("one", "search/validate_username", {{"name", "Nobody Here"}})), 0);
    const Value unknown = send("one", "Nobody Here", "Lost");
    EXPECT_EQ(unknown["failure"], true);
    EXPECT_EQ(unknown["message"], "failed to find recipient empire ");
}

TEST_F(MailRulesTest, PagesRunNewestFirstBelowTheLastIdAndAboveTheBound) {
    for (int letter = 1; letter <= 5; ++letter)
        send("one", nameOf(2), "Letter " + std::to_string(letter));
    EXPECT_EQ(ids(page("two", 0, 0, 3)), (std::vector<std::int64_t>{kBatchBase, 5, 4}));
    EXPECT_EQ(ids(page("two", 4, 0, 10)), (std::vector<std::int64_t>{3, 2, 1}));
    EXPECT_EQ(ids(page("two", 0, 3, 10)), (std::vector<std::int64_t>{kBatchBase, 5, 4}));
    EXPECT_EQ(ids(page("two", kBatchBase, 3, 10)), (std::vector<std::int64_t>{5, 4}));
    EXPECT_EQ(ids(page("two", 0, kBatchBase, 10)), (std::vector<std::int64_t>{}));
    EXPECT_EQ(errorOf(call("two", "email/get_message_set", {{"mailbox_id", 9}})), "Malformed mailbox_id param");
}

TEST_F(MailRulesTest, ReadAndArchiveTouchOnlyThePlayersOwnCopies) {
    send("one", nameOf(2), "First");
    send("one", nameOf(2), "Second");
    call("two", "email/mark_messages_read", {{"message_ids", "[1]"}, {"source", 1}});
    Value inbox = page("two", 0, 0, 10);
    EXPECT_EQ(inbox["message_list"].at(2)["is_read"], 1);
    EXPECT_EQ(inbox["message_list"].at(1)["is_read"], 0);

    call("two", "email/mark_mailbox_read", {{"mailbox_id", 1}});
    EXPECT_EQ(page("two", 0, 0, 10)["message_list"].at(0)["is_read"], 1);

    call("two", "email/archive_message", {{"message_id", 2}, {"mailbox_id", 1}});
    call("two", "email/archive_messages", {{"message_ids", "[1]"}, {"mailbox_id", 1}});
    EXPECT_EQ(ids(page("two", 0, 0, 10)), (std::vector<std::int64_t>{kBatchBase}));
    EXPECT_EQ(ids(page("one", 0, 0, 10)), (std::vector<std::int64_t>{kBatchBase, 2, 1}));
}

} // namespace
} // namespace veldrane::sandbox
