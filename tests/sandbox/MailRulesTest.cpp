/*
 * Runs the mail and block actions of a sandbox game server end to end and checks what each
 * player's mailboxes, badge counts and events show afterwards. A fixture builds a fresh server on
 * a temporary directory for each test and opens two sessions, which become players 1 and 2. Tests
 * act through call() with a player's name, read the first message of the answer as the result, and
 * look into the saved player records for names and badges. Letters are numbered from 1 within each
 * test, so the exact ids expected depend on the order in which letters are sent.
 */
#include "sandbox/rules/MailRules.h"
#include "base/Json.h"
#include "platform/app/Process.h"
#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>

namespace veldrane::sandbox {
namespace {

// Ids from 2^46 (70,368,744,177,664) upwards belong to the kingdom's letters to all, and ids below
// it to letters between players and to reports. The welcome letter has exactly this id.
constexpr std::int64_t kBatchBase = std::int64_t{1} << 46;

/// Two players of the sample kingdom, without bots, writing to each other.
class MailRulesTest : public testing::Test {
protected:
    // The rules are complete, with the extra test action included, before the server is built from
    // them. The sessions open last, since startSession needs the server, and their order decides
    // that "one" is player 1 and "two" is player 2.
    MailRulesTest() {
        rules = allRules();
        // An action that changes nothing, so a test can make a request merely to collect the
        // events waiting for a player.
        rules.actions["test/noop"] = [](Call&) { return Value(); };
        server.emplace(state.path(), content, rules, "wss://127.0.0.1/realtime");
        server->useClock([this] { return clock; });
        // No bots, so no letter arrives that the test did not send, and the seed keeps the kingdom
        // the same from run to run. Tests that want bots call this again with a higher count.
        server->controlKingdom({.seed = 1, .botCount = 0, .paused = true});
        for (const char* name : {"one", "two"})
            sessions[name] = server->startSession(name)["session"]["key"].text();
    }

    // The session key is put in here, so tests name the player and not the key. A name without a
    // session would get an empty key, because operator[] inserts one; a third player must
    // therefore be added to sessions first.
    Value call(const std::string& who, const std::string& action, Value params = Value::map()) {
        params.set("_session", sessions[who]);
        return server->call(action, params);
    }
    // The answer to the request itself is message 0, and events come after it. The result sits
    // under "data" and a refusal under "error" of the same content.
    Value dataOf(const Value& messages) const { return messages.at(0)["content"]["data"]; }
    std::string errorOf(const Value& messages) const { return messages.at(0)["content"]["error"].text(); }

    // Counts the events of that name which arrive with one noop request. Tests also call it and
    // ignore the result before the step under test, so that events from the setup are not counted
    // later.
    int events(const std::string& who, const std::string& name) {
        const Value messages = call(who, "test/noop");
        int found = 0;
        // Starts at 1 because message 0 is the noop's own answer. Each comparison adds 0 or 1.
        for (std::size_t i = 1; i < messages.size(); ++i)
            found += messages.at(i)["type"] == "event" && messages.at(i)["content"]["name"] == name;
        return found;
    }

    std::string nameOf(int userId) { return server->savedPlayer(userId)["records"]["empire"]["1"]["name"].text(); }

    // Returns the data of the answer: empty when the letter went out, otherwise an object with
    // "error" or with "failure" and "message". The body is derived from the subject, which the
    // translation test relies on.
    Value send(const std::string& who, const std::string& to, const std::string& subject, std::int64_t parent = 0,
               std::optional<std::int64_t> replyTo = std::nullopt) {
        // The letter travels as JSON text inside one parameter, not as separate parameters.
        Value letter = {{"to", Value::list({to})}, {"subject", subject},           {"body", "Text of " + subject},
                        {"parent_id", parent},     {"attachments", Value::list()}, {"language", "en"}};
        // The key is left out altogether when there is no letter to answer, which is different
        // from sending 0.
        if (replyTo)
            letter.set("reply_to_id", *replyTo);
        return dataOf(call(who, "email/send_message", {{"json_message", json::encode(letter)}}));
    }

    // Keeps the order of the answer, since the tests check the sorting as well as the contents.
    // The ids need 64 bits because those of the letters to all do not fit in 32.
    std::vector<std::int64_t> ids(const Value& data) {
        std::vector<std::int64_t> result;
        for (const Value& message : data["message_list"].items())
            result.push_back(message["message_id"].integer64());
        return result;
    }

    // One page of the inbox, mailbox 1. Both limits are exclusive: ids must lie below last and
    // above bound, and 0 switches either of them off.
    Value page(const std::string& who, std::int64_t last, std::int64_t bound, int limit) {
        return dataOf(
            call(who, "email/get_message_set",
                 {{"mailbox_id", 1}, {"last_message_id", last}, {"bounding_message_id", bound}, {"limit", limit}}));
    }

    /// The newest letter in the player's inbox, passing over the kingdom's letters to all.
    Value newestLetter(const std::string& who) {
        // The list comes newest first, so the first id below kBatchBase is the one wanted. The
        // player's own sent letters lie in the inbox too and can be the result.
        for (const Value& message : box(who, 1)["message_list"].items())
            if (message["message_id"].integer64() < kBatchBase)
                return message;
        // An empty value when the inbox shows no such letter.
        return {};
    }

    Value badges(int userId) { return server->savedPlayer(userId)["records"]["BadgeCounts"]["1"]; }

    // The first 50 messages of a mailbox. The tests use 1 for the inbox, 2 for reports, 3 for
    // saved copies and 4 for notices.
    Value box(const std::string& who, int mailboxId) {
        return dataOf(call(who, "email/get_message_set", {{"mailbox_id", mailboxId}, {"limit", 50}}));
    }

    TemporaryDirectory state;
    // The game content comes from the installation, so the tests need an installed content/game
    // directory.
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    Rules rules;
    // Optional because it can be built only once the constructor has filled the rules. It is
    // declared after the state directory, the content and the rules, so it is destroyed before
    // them.
    std::optional<GameServer> server;
    std::map<std::string, std::string> sessions;
    // The time the server sees, in seconds. No test here moves it, so the expected orders cannot
    // come from differing times.
    double clock = 1'800'000'000;
};

TEST_F(MailRulesTest, ALetterReachesItsRecipientWhoseReplyJoinsTheSameThread) {
    events("two", "EVENT_EMAIL");
    // The spaces around the name are deliberate: a recipient is found even when the name is
    // padded.
    ASSERT_TRUE(send("one", "  " + nameOf(2) + " ", "Hello").empty());
    EXPECT_EQ(events("two", "EVENT_EMAIL"), 1);

    const Value inbox = page("two", 0, 0, 20);
    // The welcome letter has the higher id and so stands first; the new letter is at index 1.
    ASSERT_EQ(ids(inbox), (std::vector<std::int64_t>{kBatchBase, 1}));
    const Value letter = inbox["message_list"].at(1);
    EXPECT_EQ(letter["from"], nameOf(1));
    EXPECT_EQ(letter["subject"], "Hello");
    EXPECT_EQ(letter["is_read"], 0);
    EXPECT_EQ(inbox["message_list"].at(0)["translation_type"], 1);

    // The parent is given as 0 and only the answered letter is named, so the thread below must
    // have been worked out from letter 1.
    ASSERT_TRUE(send("two", nameOf(1), "Re: Hello", 0, 1).empty());
    EXPECT_EQ(events("one", "EVENT_EMAIL"), 1);
    const Value thread = dataOf(call("one", "email/get_thread_message_set",
                                     {{"mailbox_id", 1}, {"thread_id", 1}, {"last_message_id", 0}, {"limit", 10}}));
    // The thread holds both letters although "one" received only the second: a sender keeps a copy
    // under the same id, and that copy counts as read.
    ASSERT_EQ(ids(thread), (std::vector<std::int64_t>{2, 1}));
    EXPECT_EQ(thread["message_list"].at(0)["parent_id"], 1);
    EXPECT_EQ(thread["message_list"].at(0)["reply_to_id"], 1);
    EXPECT_EQ(thread["message_list"].at(1)["is_read"], 1);

    EXPECT_EQ(dataOf(call("one", "search/validate_username", {{"name", nameOf(2)}})), 1);
    EXPECT_EQ(dataOf(call("one", "search/validate_username", {{"name", "Nobody Here"}})), 0);
    const Value unknown = send("one", "Nobody Here", "Lost");
    EXPECT_EQ(unknown["failure"], true);
    // The trailing space is part of the expected text.
    EXPECT_EQ(unknown["message"], "failed to find recipient empire ");
}

TEST_F(MailRulesTest, PagesRunNewestFirstBelowTheLastIdAndAboveTheBound) {
    for (int letter = 1; letter <= 5; ++letter)
        send("one", nameOf(2), "Letter " + std::to_string(letter));
    // The five letters have ids 1 to 5. With the welcome letter on top, a limit of 3 leaves room
    // for 5 and 4 only.
    EXPECT_EQ(ids(page("two", 0, 0, 3)), (std::vector<std::int64_t>{kBatchBase, 5, 4}));
    // Letter 4 itself is not repeated, so a client can pass the last id it has seen to get the
    // next page.
    EXPECT_EQ(ids(page("two", 4, 0, 10)), (std::vector<std::int64_t>{3, 2, 1}));
    EXPECT_EQ(ids(page("two", 0, 3, 10)), (std::vector<std::int64_t>{kBatchBase, 5, 4}));
    // With both limits set, 3 < id < kBatchBase leaves 5 and 4.
    EXPECT_EQ(ids(page("two", kBatchBase, 3, 10)), (std::vector<std::int64_t>{5, 4}));
    // Nothing lies above the welcome letter's id, so the page is empty and no error.
    EXPECT_EQ(ids(page("two", 0, kBatchBase, 10)), (std::vector<std::int64_t>{}));
    EXPECT_EQ(errorOf(call("two", "email/get_message_set", {{"mailbox_id", 9}})), "Malformed mailbox_id param");
}

TEST_F(MailRulesTest, ReadAndArchiveTouchOnlyThePlayersOwnCopies) {
    send("one", nameOf(2), "First");
    send("one", nameOf(2), "Second");
    // The ids go as a JSON list in text. In the page below, index 2 is letter 1 and index 1 is
    // letter 2.
    call("two", "email/mark_messages_read", {{"message_ids", "[1]"}, {"source", 1}});
    Value inbox = page("two", 0, 0, 10);
    EXPECT_EQ(inbox["message_list"].at(2)["is_read"], 1);
    EXPECT_EQ(inbox["message_list"].at(1)["is_read"], 0);

    call("two", "email/mark_mailbox_read", {{"mailbox_id", 1}});
    // Index 0 is the welcome letter, so marking the whole mailbox covers the kingdom's letters to
    // all as well.
    EXPECT_EQ(page("two", 0, 0, 10)["message_list"].at(0)["is_read"], 1);

    call("two", "email/archive_message", {{"message_id", 2}, {"mailbox_id", 1}});
    call("two", "email/archive_messages", {{"message_ids", "[1]"}, {"mailbox_id", 1}});
    EXPECT_EQ(ids(page("two", 0, 0, 10)), (std::vector<std::int64_t>{kBatchBase}));
    // The sender's copies share their ids with the archived ones, yet they stay: archiving works
    // on one player's copy, not on the letter.
    EXPECT_EQ(ids(page("one", 0, 0, 10)), (std::vector<std::int64_t>{kBatchBase, 2, 1}));
}

TEST_F(MailRulesTest, SavedCopiesArchiveAllAndBadgeCountsFollowTheMailboxes) {
    send("one", nameOf(2), "First");
    send("one", nameOf(2), "Second");
    // Three are the welcome letter and the two from "one".
    EXPECT_EQ(badges(2)["email_unread_inbox"], 3);
    EXPECT_EQ(badges(2)["email_total_inbox"], 3);
    EXPECT_EQ(badges(2)["email_unread_notices"], 1);
    EXPECT_EQ(ids(box("two", 4)), (std::vector<std::int64_t>{100'000'000'000'000}));

    call("two", "email/copy_messages", {{"message_ids", "[1, 2]"}, {"current_mailbox_id", 1}, {"addl_mailbox_id", 3}});
    // Letter 2 is already saved, and copying it again must not add a second entry: the saved total
    // stays at 2.
    call("two", "email/copy_message", {{"message_id", 2}, {"current_mailbox_id", 1}, {"addl_mailbox_id", 3}});
    const Value saved = box("two", 3);
    ASSERT_EQ(ids(saved), (std::vector<std::int64_t>{2, 1}));
    // The saved copy counts as read while its original in the inbox does not, as the unread count
    // below shows: 3 less the one marked gives 2.
    EXPECT_EQ(saved["message_list"].at(0)["is_read"], 1);
    EXPECT_EQ(badges(2)["email_total_saved"], 2);

    call("two", "email/mark_messages_read", {{"message_ids", "[1]"}, {"source", 1}});
    EXPECT_EQ(badges(2)["email_unread_inbox"], 2);
    call("two", "email/archive_all", {{"mailbox_id", 1}});
    EXPECT_EQ(ids(box("two", 1)), (std::vector<std::int64_t>{}));
    // Saved copies are separate from the inbox, so archiving the whole inbox leaves them.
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

    // The leading space again checks that a padded name is recognised.
    ASSERT_EQ(errorOf(call("two", "block/block_user", {{"blocked_empire_name", " " + nameOf(1)}})), "");
    EXPECT_EQ(events("two", "EVENT_BLOCK_ADD"), 1);
    // Two letters were unread, the welcome and "Before"; the block takes "Before" out of the
    // count, leaving 1.
    EXPECT_EQ(badges(2)["email_unread_inbox"], 1) << "the blocked sender's letter counts as read";
    const Value mine = dataOf(call("two", "block/is_blocked", {{"blocked_empire_name", nameOf(1)}}));
    EXPECT_EQ(mine["blocked"], true);
    EXPECT_EQ(mine["is_blocking"], true);
    const Value theirs = dataOf(call("one", "block/is_blocked", {{"blocked_empire_name", nameOf(2)}}));
    // Both sides are told that they are blocked, and is_blocking tells them apart: it is true only
    // for the one who set the block.
    EXPECT_EQ(theirs["blocked"], true);
    EXPECT_EQ(theirs["is_blocking"], false);

    // The refusal of a letter comes inside the data of the answer, unlike that of block_user,
    // which comes as the content's error.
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
    // The translation is predictable, the language code in brackets before the original text, so
    // the test can compare it exactly.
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
    // Files the report straight into the kingdom, as no battle is fought here. One call must give
    // each side its own report and its own event.
    server->change(1, [&](Call& call) { fileBattleReport(call.kingdom, call.now, battle); });
    EXPECT_EQ(events("one", "EVENT_EMAIL"), 1);
    EXPECT_EQ(events("two", "EVENT_EMAIL"), 1);

    const Value won = box("one", 2)["message_list"].at(0);
    const Value lost = box("two", 2)["message_list"].at(0);
    EXPECT_EQ(won["attachments"].at(0)["report_type"], 38);
    const Value wonPayload = *json::decode(won["attachments"].at(0)["payload"].text());
    const Value lostPayload = *json::decode(lost["attachments"].at(0)["payload"].text());
    // One result gives two views: a glorious win for the one side is a massive defeat for the
    // other.
    EXPECT_EQ(wonPayload["combat_info"]["status"], "battlereport_glorious_victory");
    EXPECT_EQ(lostPayload["combat_info"]["status"], "battlereport_massive_defeat");
    EXPECT_EQ(wonPayload["loot"]["cur_food"], 500);
    // The title names the opponent, so player 1 reads the name of player 2.
    EXPECT_EQ(won["preview"]["title_data"]["name"], nameOf(2));
    EXPECT_EQ(won["from"], "Herald") << "a report comes from the kingdom, whoever fought";
    EXPECT_FALSE(won["filed_report"].isPresent()) << "the kingdom's own marks stay with it";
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
    // "two" fought in this battle but is not yet in the alliance, and gets the same error as for
    // an id that does not exist.
    EXPECT_EQ(errorOf(call("two", "email/get_alliance_shared_report_data", {{"report_id", reportId}})),
              "bad_report_id");
    // The alliance was created with "owl", so the tag is matched without regard to case.
    ASSERT_EQ(errorOf(call("two", "alliance/join_or_apply_alliance_by_tag", {{"tag", "OWL"}})), "");
    const Value seen = dataOf(call("two", "email/get_alliance_shared_report_data", {{"report_id", reportId}}));
    // The shared report keeps the view of the one who shared it: "two" reads of a victory here,
    // though its own report tells of a defeat.
    EXPECT_EQ(seen["data"]["combat_info"]["status"], "battlereport_glorious_victory");
    EXPECT_EQ(seen["report_owner"], 1);
}

TEST_F(MailRulesTest, ABotAnswersALetterInItsThread) {
    // Brings in a single bot, whose id is kFirstBotId, after the two players have joined.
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
    // Counted from the inbox itself and not fixed, so the check holds that the badge agrees with
    // what the mailbox shows, whatever letters the kingdom added.
    int unread = 0;
    for (const Value& message : inbox["message_list"].items())
        unread += message["is_read"].integer() == 0;
    EXPECT_EQ(badges(1)["email_unread_inbox"], unread);
}

/// A letter is what the kingdom makes of it: the sender's own bookmarks as the kingdom holds them, the sender's name
/// and tag, a thread that the two share, and texts of bounded size. Nothing else that a client puts in is sent on.
TEST_F(MailRulesTest, ALetterCarriesOnlyTheSendersBookmarksAndTheKingdomsWordOnItsSenderAndThread) {
    sessions["three"] = server->startSession("three")["session"]["key"].text();
    ASSERT_EQ(errorOf(call("one", "bookmark/create_bookmark",
                           {{"name", "Iron hills"},
                            {"categories", json::encode(Value{{"friend", true}, {"spy", true}})},
                            {"province_id", 1},
                            {"chunk_id", 3},
                            {"tile_id", 40}})),
              "");
    // Fields in more replace the defaults of the same name, which lets a test put in claims such
    // as a sender's name. It returns the whole answer, because the refusals are read from the
    // content's error.
    const auto letterWith = [&](Value attachments, Value more = Value::map()) {
        Value letter = {{"to", Value::list({nameOf(2)})},
                        {"subject", "Maps"},
                        {"body", "See here"},
                        {"attachments", attachments},
                        {"language", "en"}};
        for (const auto& [key, value] : more.fields())
            letter.set(key, value);
        return call("one", "email/send_message", {{"json_message", json::encode(letter)}});
    };
    const std::string huge(600'000, 'x');
    const Value forgedReport{{"type", "qel/report"},
                             {"report_type", 38},
                             {"payload", json::encode(Value{{"combat_info", {{"status", "battlereport_victory"}}}})}};
    Value tooMany = Value::list();
    for (int i = 0; i < 51; ++i)
        tooMany.push(Value{{"id", "1"}, {"type", "qel/bookmark"}});
    struct Refused {
        const char* what;
        Value attachments;
    };
    const Refused refused[] = {
        {"a battle report", Value::list({forgedReport})},
        {"a help message", Value::list({Value{{"type", "qel/help"}, {"report_type", 1}, {"payload", "{}"}}})},
        {"an alliance tag", Value::list({Value{{"type", "qel/alliance"}, {"payload", R"({"alliance_tag":"ADMIN"})"}}})},
        {"a title", Value::list({Value{{"type", "qel/title"}, {"payload", {{"title", "title_king"}}}}})},
        {"an item", Value::list({Value{{"type", "qel/item"}, {"status", "not redeemed"}}})},
        {"a bookmark the sender lacks", Value::list({Value{{"id", "9"}, {"type", "qel/bookmark"}}})},
        {"the same bookmark twice",
         Value::list({Value{{"id", "1"}, {"type", "qel/bookmark"}}, Value{{"id", "1"}, {"type", "qel/bookmark"}}})},
        {"more bookmarks than a player holds", tooMany},
        {"attachments that are no list", Value{{"type", "qel/report"}}},
    };
    // Each case must be refused as a whole, with one and the same error; the trace names the case
    // that fails.
    for (const Refused& forged : refused) {
        SCOPED_TRACE(forged.what);
        EXPECT_EQ(errorOf(letterWith(forged.attachments)), "Malformed attachments param");
    }
    EXPECT_EQ(box("two", 1)["message_list"].size(), 1u) << "only the welcome letter is there";

    // A bookmark goes as the kingdom holds it, whatever the client claims it holds.
    ASSERT_EQ(
        errorOf(letterWith(
            Value::list({Value{{"id", 1},
                               {"type", "qel/bookmark"},
                               {"payload", {{"name", huge}, {"province_id", 9}, {"categories", 3}, {"enemy", true}}}}}),
            {{"alliance_tag", "ADMIN"}, {"from", "Herald"}, {"body", huge}, {"language", huge}})),
        "");
    // The claimed sender, tag and language are all ignored, and the body of 600,000 characters is
    // cut to 60,000. The tag is empty because player 1 has no alliance yet.
    const Value letter = newestLetter("two");
    EXPECT_EQ(letter["from"], nameOf(1));
    EXPECT_EQ(letter["alliance_tag"], "");
    EXPECT_EQ(letter["language"], "en");
    EXPECT_EQ(letter["body"].text().size(), 60000u);
    ASSERT_EQ(letter["attachments"].size(), 1u);
    const Value bookmark = letter["attachments"].at(0);
    EXPECT_EQ(bookmark["type"], "qel/bookmark");
    // The id was sent as the number 1 and comes back as text.
    EXPECT_EQ(bookmark["id"], "1");
    // The values are those stored at creation. The client's long name, province 9, three
    // categories and enemy mark leave no trace.
    EXPECT_TRUE(deepEqual(bookmark["payload"], Value{{"name", "Iron hills"},
                                                     {"categories", 2},
                                                     {"province_id", 1},
                                                     {"chunk_id", 3},
                                                     {"tile_id", 40},
                                                     {"friend", true},
                                                     {"enemy", false}}))
        << json::encode(bookmark["payload"]);
    EXPECT_FALSE(letter["from_id"].isPresent());
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "owl"}})), "");
    ASSERT_TRUE(send("one", nameOf(2), "Tagged").empty());
    EXPECT_EQ(newestLetter("two")["alliance_tag"], "OWL");

    // A reply joins a thread only where it answers a letter between the two: a third player names the first two's
    // thread, and a letter that it never held, in vain.
    const std::int64_t thread = letter["message_id"].integer64();
    // The letter named is in the inbox of "two", but it came from "one". It is not between "three"
    // and "two", so this one is still delivered, with both thread fields at 0.
    ASSERT_TRUE(send("three", nameOf(2), "Into their thread", thread, thread).empty());
    ASSERT_TRUE(send("three", nameOf(1), "Into their thread too", thread, thread).empty());
    for (const char* who : {"one", "two"}) {
        const Value arrived = newestLetter(who);
        EXPECT_EQ(arrived["from"], nameOf(3));
        EXPECT_EQ(arrived["parent_id"], 0) << who;
        EXPECT_EQ(arrived["reply_to_id"], 0) << who;
    }
    // The parent 12345 is made up, but the answered letter is a real one between the two, and the
    // thread is taken from that letter.
    ASSERT_TRUE(send("two", nameOf(1), "Re: Maps", 12345, thread).empty());
    const Value reply = newestLetter("one");
    EXPECT_EQ(reply["parent_id"].integer64(), thread) << "the thread is the kingdom's, not the client's word";
    EXPECT_EQ(reply["reply_to_id"].integer64(), thread);
}

/// Only a report that the kingdom filed is shared, even one that a letter stored before the letters were checked
/// still carries.
TEST_F(MailRulesTest, OnlyAReportTheKingdomFiledIsSharedAndAMissingOneIsNotFound) {
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "owl"}})), "");
    server->change(1, [&](Call& call) {
        // Writes the record directly, past the checks of send_message. It looks like a report but
        // does not have the filed_report mark that the kingdom's own reports carry. The key ends
        // in the message id, padded to sixteen digits.
        call.kingdom.set("mail", "1.1.0000000000000099",
                         {{"message_id", 99},
                          {"parent_id", 0},
                          {"from", nameOf(2)},
                          {"owner_id", 1},
                          {"mailbox_id", 1},
                          {"attachments",
                           Value::list({Value{
                               {"type", "qel/report"}, {"report_type", 38}, {"payload", R"({"combat_info":{}})"}}})}});
    });
    EXPECT_EQ(errorOf(call("one", "email/generate_shared_report", {{"message_idx", 99}})), "unable_to_share_report");
    ASSERT_TRUE(send("two", nameOf(1), "Plain").empty());
    const std::int64_t plain = newestLetter("one")["message_id"].integer64();
    EXPECT_EQ(errorOf(call("one", "email/generate_shared_report", {{"message_idx", plain}})), "unable_to_share_report");

    server->change(1, [&](Call& call) {
        // The same request on a report filed by the kingdom succeeds, so the refusals above are
        // due to the letters and not to the alliance.
        fileBattleReport(call.kingdom, call.now, {.attackerId = 1, .defenderId = 2, .result = BattleResult::Draw});
    });
    const Value report = box("one", 2)["message_list"].at(0);
    EXPECT_EQ(errorOf(call("one", "email/generate_shared_report", {{"message_idx", report["message_id"]}})), "");
    EXPECT_EQ(errorOf(call("one", "email/get_alliance_shared_report_data", {{"report_id", "99999999999"}})),
              "bad_report_id");
}

/// Names are one player's each, even where the kingdom's bots draw the same syllables, and a letter to a name reaches
/// the player of that name.
TEST_F(MailRulesTest, NoTwoPlayersShareANameAndALetterReachesTheOneNamed) {
    server->controlKingdom({.seed = 1, .botCount = 30, .paused = true});
    std::set<std::string> names;
    for (int bot = GameServer::kFirstBotId; bot < GameServer::kFirstBotId + 30; ++bot) {
        std::string name = nameOf(bot);
        // Lower case makes names that differ only in case collide in the set. The parameter is
        // unsigned char because tolower is undefined for negative values.
        std::ranges::transform(name, name.begin(), [](unsigned char c) { return std::tolower(c); });
        EXPECT_TRUE(names.insert(name).second) << nameOf(bot);
    }
    for (int player : {1, 2})
        EXPECT_FALSE(names.contains(nameOf(player)));
    // "Herald" signs the kingdom's reports but is no player, so it does not count as a valid name.
    EXPECT_EQ(dataOf(call("one", "search/validate_username", {{"name", "Herald"}})), 0);
    for (int bot = GameServer::kFirstBotId; bot < GameServer::kFirstBotId + 30; ++bot) {
        SCOPED_TRACE(nameOf(bot));
        ASSERT_TRUE(send("one", nameOf(bot), "Hail").empty());
        // The inbox also holds the letter just sent, signed by "one", so this passes only if an
        // answer with a newer id has come. The inbox grows past 50 entries during the loop, but
        // the newest stays within what box() fetches.
        EXPECT_EQ(newestLetter("one")["from"], nameOf(bot)) << "the bot of that name answers";
    }
}

} // namespace
} // namespace veldrane::sandbox
