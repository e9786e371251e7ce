#include "sandbox/rules/MailRules.h"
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

    Value badges(int userId) { return server->savedPlayer(userId)["records"]["BadgeCounts"]["1"]; }

    Value box(const std::string& who, int mailboxId) {
        return dataOf(call(who, "email/get_message_set", {{"mailbox_id", mailboxId}, {"limit", 50}}));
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

TEST_F(MailRulesTest, SavedCopiesArchiveAllAndBadgeCountsFollowTheMailboxes) {
    send("one", nameOf(2), "First");
    send("one", nameOf(2), "Second");
    EXPECT_EQ(badges(2)["email_unread_inbox"], 3);
    EXPECT_EQ(badges(2)["email_total_inbox"], 3);
    EXPECT_EQ(badges(2)["email_unread_notices"], 1);
    EXPECT_EQ(ids(box("two", 4)), (std::vector<std::int64_t>{100'000'000'000'000}));

    call("two", "email/copy_messages", {{"message_ids", "[1, 2]"}, {"current_mailbox_id", 1}, {"addl_mailbox_id", 3}});
    call("two", "email/copy_message", {{"message_id", 2}, {"current_mailbox_id", 1}, {"addl_mailbox_id", 3}});
    const Value saved = box("two", 3);
    ASSERT_EQ(ids(saved), (std::vector<std::int64_t>{2, 1}));
    EXPECT_EQ(saved["message_list"].at(0)["is_read"], 1);
    EXPECT_EQ(badges(2)["email_total_saved"], 2);

    call("two", "email/mark_messages_read", {{"message_ids", "[1]"}, {"source", 1}});
    EXPECT_EQ(badges(2)["email_unread_inbox"], 2);
    call("two", "email/archive_all", {{"mailbox_id", 1}});
    EXPECT_EQ(ids(box("two", 1)), (std::vector<std::int64_t>{}));
    EXPECT_EQ(ids(box("two", 3)), (std::vector<std::int64_t>{2, 1}));
    EXPECT_EQ(badges(2)["email_total_inbox"], 0);
    EXPECT_EQ(ids(box("one", 1)).size(), 3u);
}

TEST_F(MailRulesTest, ABlockStopsLettersBothWaysAndIsToldToTheBlocker) {
    send("one", nameOf(2), "Before");
    const Value none =
        dataOf(call("two", "block/is_blocked", {{"blocked_empire_name", nameOf(1)}, {"silence_type", "email"}}));
    EXPECT_EQ(none["blocked"], false);
    events("two", "EVENT_BLOCK_ADD");

    ASSERT_EQ(errorOf(call("two", "block/block_user", {{"blocked_empire_name", " " + nameOf(1)}})), "");
    EXPECT_EQ(events("two", "EVENT_BLOCK_ADD"), 1);
    EXPECT_EQ(badges(2)["email_unread_inbox"], 1) << "the blocked sender's letter counts as read";
    const Value mine = dataOf(call("two", "block/is_blocked", {{"blocked_empire_name", nameOf(1)}}));
    EXPECT_EQ(mine["blocked"], true);
    EXPECT_EQ(mine["is_blocking"], true);
    const Value theirs = dataOf(call("one", "block/is_blocked", {{"blocked_empire_name", nameOf(2)}}));
    EXPECT_EQ(theirs["blocked"], true);
    EXPECT_EQ(theirs["is_blocking"], false);

    EXPECT_EQ(send("one", nameOf(2), "After")["error"], "mailcompose_blocked_description");
    EXPECT_EQ(send("two", nameOf(1), "Nor back")["error"], "mailcompose_blocked_description");
    EXPECT_EQ(errorOf(call("two", "block/block_user", {{"blocked_empire_name", nameOf(2)}})),
              "mailview_cannot_block_self");
}

TEST_F(MailRulesTest, AMessageComesInItsOriginalOrInAFixedTranslation) {
    send("one", nameOf(2), "Hello");
    const Value original = dataOf(call("two", "email/get_message", {{"message_id", 1}, {"original_language", 1}}));
    EXPECT_EQ(original["subject"], "Hello");
    const Value french =
        dataOf(call("two", "email/get_translated_message", {{"message_id", 1}, {"to_language", "fr"}}));
    EXPECT_EQ(french["subject"], "[fr] Hello");
    EXPECT_EQ(french["body"], "[fr] Text of Hello");
    EXPECT_EQ(french["language"], "fr");
    EXPECT_EQ(errorOf(call("one", "email/get_message", {{"message_id", 99}})), "mail_error_no_message");
}

TEST_F(MailRulesTest, ABattleIsReportedToBothSidesAndSharedOnlyWithinTheAlliance) {
    BattleReport battle{.attackerId = 1,
                        .defenderId = 2,
                        .result = BattleResult::AttackerWon,
                        .glorious = true,
                        .provinceId = 1,
                        .chunkId = 5,
                        .tileId = 77,
                        .attacker = {{"troops", {{"inf_1", {{"sent", 100}, {"lost", 0}}}}}},
                        .loot = {{"cur_food", 500}}};
    events("one", "EVENT_EMAIL");
    server->change(1, [&](Call& call) { fileBattleReport(call.kingdom, call.now, battle); });
    EXPECT_EQ(events("one", "EVENT_EMAIL"), 1);
    EXPECT_EQ(events("two", "EVENT_EMAIL"), 1);

    const Value won = box("one", 2)["message_list"].at(0);
    const Value lost = box("two", 2)["message_list"].at(0);
    EXPECT_EQ(won["attachments"].at(0)["report_type"], 38);
    const Value wonPayload = *json::decode(won["attachments"].at(0)["payload"].text());
    const Value lostPayload = *json::decode(lost["attachments"].at(0)["payload"].text());
    EXPECT_EQ(wonPayload["combat_info"]["status"], "battlereport_glorious_victory");
    EXPECT_EQ(lostPayload["combat_info"]["status"], "battlereport_massive_defeat");
    EXPECT_EQ(wonPayload["loot"]["cur_food"], 500);
    EXPECT_EQ(won["preview"]["title_data"]["name"], nameOf(2));
    EXPECT_LT(won["message_id"].integer64(), kBatchBase);
    EXPECT_EQ(badges(2)["email_unread_reports"], 1);

    const std::int64_t reportMail = won["message_id"].integer64();
    EXPECT_EQ(errorOf(call("one", "email/generate_shared_report", {{"message_idx", reportMail}})),
              "unable_to_share_report")
        << "without an alliance";
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "owl"}})), "");
    const Value shared = dataOf(call("one", "email/generate_shared_report", {{"message_idx", reportMail}}));
    const std::string reportId = std::to_string(shared["report_id"].integer64());
    EXPECT_EQ(shared["report_type"], 38);
    EXPECT_EQ(errorOf(call("two", "email/get_alliance_shared_report_data", {{"report_id", reportId}})),
              "unable_to_share_report");
    ASSERT_EQ(errorOf(call("two", "alliance/join_or_apply_alliance_by_tag", {{"tag", "OWL"}})), "");
    const Value seen = dataOf(call("two", "email/get_alliance_shared_report_data", {{"report_id", reportId}}));
    EXPECT_EQ(seen["data"]["combat_info"]["status"], "battlereport_glorious_victory");
    EXPECT_EQ(seen["report_owner"], 1);
}

TEST_F(MailRulesTest, ABotAnswersALetterInItsThread) {
    server->controlKingdom({.seed = 1, .botCount = 1, .paused = true});
    const std::string bot = nameOf(GameServer::kFirstBotId);
    ASSERT_FALSE(bot.empty());
    events("one", "EVENT_EMAIL");
    ASSERT_TRUE(send("one", bot, "Peace?").empty());
    EXPECT_EQ(events("one", "EVENT_EMAIL"), 1);
    const Value inbox = page("one", 0, 0, 20);
    const Value answer = inbox["message_list"].at(0);
    EXPECT_EQ(answer["from"], bot);
    EXPECT_EQ(answer["subject"], "Re: Peace?");
    EXPECT_EQ(answer["is_read"], 0);
    const std::int64_t letter = inbox["message_list"].at(1)["message_id"].integer64();
    EXPECT_EQ(answer["parent_id"].integer64(), letter);
    EXPECT_EQ(answer["reply_to_id"].integer64(), letter);
    int unread = 0;
    for (const Value& message : inbox["message_list"].items())
        unread += message["is_read"].integer() == 0;
    EXPECT_EQ(badges(1)["email_unread_inbox"], unread);
}

} // namespace
} // namespace veldrane::sandbox
