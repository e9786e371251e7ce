/*
 * Sends the game server misspelled numbers, overlong or marked-up texts and floods of letters, and
 * checks what it refuses, cuts or stores. Requests go through the fixture's call(), while test
 * actions read shared kingdom records and fill an inbox directly, so that stored state is checked
 * beside the replies. The three players have the user ids 1, 2 and 3, and the sample kingdom holds
 * three alliances, so the first one founded in a test has id 4. The mail tests also depend on the
 * clock, which stands still until a test moves it.
 */
#include "base/Json.h"
#include "base/Utf8.h"
#include "platform/app/Process.h"
#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/TextBounds.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>

namespace veldrane::sandbox {
namespace {

/// Three players of the sample kingdom, without bots, sending what a foreign client may send.
class PlayerInputRulesTest : public testing::Test {
protected:
    PlayerInputRulesTest() {
        rules = allRules();
        rules.actions["test/noop"] = [](Call&) { return Value(); };
        // Reads n both as a required number and as one with the default 7. A 7 under "optional"
        // would show that the default had replaced a number that was given.
        rules.actions["test/integer"] = [](Call& call) {
            return Value{{"given", call.integer("n")}, {"optional", call.integer("n", 7)}};
        };
        // Gives tests a look at records that belong to the kingdom rather than to one player, by
        // class and key.
        rules.actions["test/record"] = [](Call& call) {
            return call.kingdom.record(call.text("class"), call.text("key"));
        };
        // Fills the caller's inbox with letters of the oldest ids from another sender, as a kingdom that has run a
        // while holds them; the mailbox's counts are made anew from what it holds.
        rules.actions["test/seed_mail"] = [](Call& call) {
            const int count = call.integer("count");
            for (int id = 1; id <= count; ++id) {
                const std::string digits = std::to_string(id);
                // The key is owner, mailbox and message id, the id padded to 16 digits: letter 37
                // of player 1 is "1.1.0000000000000037". Padding makes the order of the keys as
                // text the order of the ids.
                call.kingdom.set(
                    "mail", std::to_string(call.player.id()) + ".1." + std::string(16 - digits.size(), '0') + digits,
                    {{"message_id", id},
                     {"parent_id", 0},
                     {"from", "Flood"},
                     {"from_id", call.integer("from_id")},
                     {"to_id", call.player.id()},
                     {"owner_id", call.player.id()},
                     {"mailbox_id", 1},
                     {"subject", "Flood"},
                     {"is_read", call.integer("is_read")}});
            }
            // Letters sent after the seeding take ids from count + 1 on and so don't overwrite
            // seeded ones.
            call.kingdom.set("mail_counter", "letters", {{"next", count + 1}});
            call.kingdom.remove("mail_tally", std::to_string(call.player.id()));
            return Value();
        };
        server.emplace(state.path(), content, rules, "wss://127.0.0.1/realtime");
        // Reads the member at each call, so a test moves the server's time by adding to clock.
        server->useClock([this] { return clock; });
        server->controlKingdom({.seed = 1, .botCount = 0, .paused = true});
        for (const char* name : {"one", "two", "three"})
            sessions[name] = server->startSession(name)["session"]["key"].text();
    }

    Value call(const std::string& who, const std::string& action, Value params = Value::map()) {
        params.set("_session", sessions[who]);
        return server->call(action, params);
    }
    std::string errorOf(const Value& messages) const { return messages.at(0)["content"]["error"].text(); }
    Value dataOf(const Value& messages) const { return messages.at(0)["content"]["data"]; }
    Value records(int userId, const char* classKey) { return server->savedPlayer(userId)["records"][classKey]; }
    // This is a call in one's session, so its answer may carry events waiting for one. Count
    // events first, then read records.
    Value shared(const std::string& classKey, const std::string& key) {
        return dataOf(call("one", "test/record", {{"class", classKey}, {"key", key}}));
    }
    std::string cityOf(int userId) {
        std::string city;
        for (const auto& [key, record] : records(userId, "city").fields())
            city = std::string(key);
        // With several cities this is the last one listed; with none it is empty.
        return city;
    }
    std::string nameOf(int userId) { return records(userId, "empire")["1"]["name"].text(); }

    /// Sends a letter; the answer's error, empty when it went.
    std::string sendLetter(const std::string& who, int to, const std::string& subject, std::int64_t replyTo = 0) {
        Value letter = {{"to", Value::list({nameOf(to)})}, {"subject", subject}, {"body", "Text of " + subject}};
        // 0 stands for a letter that starts a thread of its own.
        if (replyTo != 0)
            letter.set("reply_to_id", replyTo);
        const Value messages = call(who, "email/send_message", {{"json_message", json::encode(letter)}});
        const std::string error = errorOf(messages);
        // A refusal can stand in the message itself or inside its data. The data is looked at when
        // the message has no error, so callers see either kind as one text.
        return error.empty() ? dataOf(messages)["error"].text() : error;
    }
    /// The newest letter in the player's inbox, passing over the kingdom's welcome letter.
    Value newest(const std::string& who) {
        // Two letters are enough: at most one of them is the welcome letter, so the other is the
        // newest. The inbox is taken to list the newest first.
        const Value inbox = dataOf(call(who, "email/get_message_set", {{"mailbox_id", 1}, {"limit", 2}}));
        for (const Value& message : inbox["message_list"].items())
            if (message["subject"] != "mail_welcome_subject")
                return message;
        return Value();
    }
    Value inboxBadges(int userId) { return records(userId, "BadgeCounts")["1"]; }
    int events(const std::string& who, const std::string& name) {
        const Value messages = call(who, "test/noop");
        int found = 0;
        // Message 0 is the reply to test/noop itself; events that waited for the player follow it.
        for (std::size_t i = 1; i < messages.size(); ++i)
            found += messages.at(i)["type"] == "event" && messages.at(i)["content"]["name"] == name;
        return found;
    }
    // Has to build the same 16 digits as the keys in test/seed_mail: padded(4) is
    // "0000000000000004". It holds for ids of up to 16 digits.
    static std::string padded(std::int64_t id) {
        const std::string digits = std::to_string(id);
        return std::string(16 - digits.size(), '0') + digits;
    }

    TemporaryDirectory state;
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    Rules rules;
    std::optional<GameServer> server;
    std::map<std::string, std::string> sessions;
    double clock = 1'800'000'000;
};

TEST_F(PlayerInputRulesTest, AnIdOrACountIsReadOnlyFromPlainDigits) {
    // A lenient reader would make 4 of "4.9" and 1 of "1x". An empty text counts as malformed, not
    // as missing, and 2147483648 is one more than a 32-bit int holds.
    for (const char* refused :
         {"4.9", "-1", "1x", "01", "+1", " 1", "1 ", "1e3", "", "0x10", "2147483648", "99999999999999999999"}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(errorOf(call("one", "test/integer", {{"n", refused}})), "Malformed n param");
    }
    // The parser is tried by itself here. 2147483648 is left out of this list because the limit of
    // an int belongs to the integer param, not to the parser.
    for (const char* spelling : {"4.9", "-1", "1x", "01", "+1", " 1", "1e3", ""})
        EXPECT_FALSE(strictWholeNumber(spelling).has_value()) << spelling;
    // The ends of the range: a lone 0 is accepted though a leading 0 is not, and 2147483647 is the
    // largest 32-bit int.
    for (const auto& [given, read] : {std::pair("0", 0), std::pair("4", 4), std::pair("2147483647", 2147483647)}) {
        const Value answer = dataOf(call("one", "test/integer", {{"n", given}}));
        EXPECT_EQ(answer["given"].integer(), read) << given;
        EXPECT_EQ(answer["optional"].integer(), read) << given;
    }
    EXPECT_EQ(errorOf(call("one", "test/integer")), "Missing n param");
    // The parser's bound is a count of digits: 18 pass and 19 are refused, even for a number such
    // as this one that would still fit 64 bits. Numbers of 18 digits can't overflow.
    EXPECT_EQ(strictWholeNumber("123456789012345678"), 123456789012345678);
    EXPECT_FALSE(strictWholeNumber("1234567890123456789").has_value());
}

TEST_F(PlayerInputRulesTest, AMemberIdWithAFractionKicksNobody) {
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "owl"}})), "");
    ASSERT_EQ(errorOf(call("two", "alliance/join_or_apply_alliance_by_tag", {{"tag", "OWL"}})), "");
    // Read leniently, each of these spellings would come to 2, the id of a real member, and kick
    // that player.
    for (const char* spelling : {"2.9", "02", "2x", "+2"})
        EXPECT_EQ(errorOf(call("one", "alliance/kick_member", {{"member_id", spelling}})), "Malformed member_id param")
            << spelling;
    EXPECT_TRUE(shared("membership", "2").isPresent());
    // The plain spelling works for the same caller, so the refusals above came from the spelling
    // and not from a lack of rights.
    EXPECT_EQ(errorOf(call("one", "alliance/kick_member", {{"member_id", "2"}})), "");
    EXPECT_FALSE(shared("membership", "2").isPresent());
}

/// A text of that many two-byte letters.
std::string letters(std::size_t count) {
    // Each letter is one character of two UTF-8 bytes, so letters(3) has 6 bytes. A bound counted
    // in bytes would give half the expected length.
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += "\xC3\xA9";
    return text;
}

// Each row names one action and one param that set a bounded text. The bound's overflow decides
// what is expected: Refuse gives the bound's error, Cut keeps the first letters, Fallback puts a
// fixed text in place of the whole.
TEST_F(PlayerInputRulesTest, EveryTextThatOthersSeeKeepsItsBoundOnEveryPathThatSetsIt) {
    // One leads an alliance with a group, and marks two's city; three founds alliances of its own.
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "owl"}})), "");
    ASSERT_EQ(errorOf(call("one", "alliancegroup/create", {{"name", "Sky Pact"}, {"tag", "sky"}, {"lang", "en"}})), "");
    // 4 is the alliance that one has just founded, next after the sample kingdom's three.
    const std::string groupId = shared("alliance_group_of", "4")["group_id"].text();
    const Value mark{{"marked_user_id", 2}, {"marked_empire_id", 1}, {"marked_city_id", cityOf(2)}};

    struct Path {
        const TextBounds::Bound& bound;
        std::string who;
        std::string action;
        std::string param;
        // The action's other params, valid in themselves, so that the tried text alone can cause a
        // refusal.
        Value others;
        /// What the kingdom keeps of the text afterwards; absent for a path whose bound only refuses.
        std::function<Value()> stored;
    };
    const auto group = [&](const char* field) {
        // The field is captured by value because the returned function runs after group() has
        // ended; groupId lives until the end of the test and may be taken by reference.
        return [&, field] { return shared("alliance_group", groupId)[Key(field)]; };
    };
    const auto markComment = [&] {
        // Returns the first mark found, which is enough as one holds a single mark at a time in
        // this test.
        for (const auto& [key, held] : records(1, "AllianceBattleMark").fields())
            return held["comment"];
        return Value();
    };
    const auto newestLetter = [&] {
        const Value inbox = dataOf(call("two", "email/get_message_set", {{"mailbox_id", 1}, {"limit", 10}}));
        for (const Value& message : inbox["message_list"].items())
            if (message["from"] == nameOf(1))
                return message;
        return Value();
    };
    // The order of the rows matters: update_battle_mark_comment changes the mark that the
    // add_battle_mark row before it leaves behind.
    const std::vector<Path> paths = {
        {TextBounds::kAllianceName, "three", "alliance/create_alliance", "name", {{"tag", "TRE"}}, {}},
        {TextBounds::kAllianceName, "one", "alliance/rename_alliance", "name", {{"tag", "OWL"}, {"buy", true}}, {}},
        {TextBounds::kAllianceTag, "three", "alliance/create_alliance", "tag", {{"name", "Tree"}}, {}},
        {TextBounds::kAllianceTag, "one", "alliance/rename_alliance", "tag", {{"name", "Owls"}, {"buy", true}}, {}},
        {TextBounds::kAllianceDescription,
         "three",
         "alliance/create_alliance",
         "description",
         {{"name", "Tree"}, {"tag", "TRE"}},
         {}},
        {TextBounds::kAllianceDescription, "one", "alliance/edit_description", "description", {}, {}},
        {TextBounds::kAllianceLanguage,
         "three",
         "alliance/create_alliance",
         "language",
         {{"name", "Tree"}, {"tag", "TRE"}},
         [&] { return shared("alliance", shared("membership", "3")["alliance_id"].text())["language"]; }},
        {TextBounds::kGroupName,
         "one",
         "alliancegroup/set_identity",
         "name",
         {{"tag", "SKY"}, {"group_id", groupId}},
         {}},
        {TextBounds::kGroupTag,
         "one",
         "alliancegroup/set_identity",
         "tag",
         {{"name", "Sky Pact"}, {"group_id", groupId}},
         {}},
        {TextBounds::kGroupMotto, "one", "alliancegroup/set_motto", "motto", {{"group_id", groupId}}, group("motto")},
        {TextBounds::kGroupDescription,
         "one",
         "alliancegroup/set_description",
         "description",
         {{"group_id", groupId}},
         {}},
        {TextBounds::kBattleMarkComment, "one", "alliance_battle_mark/add_battle_mark", "comment", mark, markComment},
        {TextBounds::kBattleMarkComment, "one", "alliance_battle_mark/update_battle_mark_comment", "comment", mark,
         markComment},
        {TextBounds::kProfileComment, "one", "profile/add_comment", "comment", {{"user_id", 2}}, {}},
    };
    for (const Path& path : paths) {
        SCOPED_TRACE(std::string(path.bound.field) + " by " + path.action);
        // Each path is tried with a text beyond its bound and with one of control characters and markup.
        for (const std::string& text : {letters(path.bound.longest + 1000), std::string("<b>\x01\x02</b>\x7f")}) {
            // The mark is taken away first so that the second text is added afresh rather than on
            // a city already marked. Before the first text there is none, so the result is
            // ignored.
            if (path.action == "alliance_battle_mark/add_battle_mark")
                call("one", "alliance_battle_mark/remove_battle_mark", mark);
            // A row serves two texts, and set() writes into the table, so each try works on a
            // copy. Rows without other params start from an empty map.
            Value params = path.others.isTable() ? deepCopy(path.others) : Value::map();
            params.set(Key(path.param), text);
            const std::string error = errorOf(call(path.who, path.action, params));
            if (path.bound.overflow == TextBounds::Overflow::Refuse) {
                EXPECT_EQ(error, path.bound.error);
                continue;
            }
            ASSERT_EQ(error, "");
            // A row whose bound doesn't refuse must say where its text is kept; calling an empty
            // std::function would throw.
            ASSERT_TRUE(path.stored);
            const std::string kept = path.stored().text();
            EXPECT_TRUE(TextBounds::keeps(path.bound, kept)) << kept;
            if (path.bound.overflow == TextBounds::Overflow::Fallback)
                EXPECT_EQ(kept, path.bound.fallback);
            // size() counts bytes. The long text has 2 * longest + 2000 of them and is checked
            // here; the markup text has 10 and is passed over for a bound of 5 letters or more.
            if (text.size() > path.bound.longest * 2)
                EXPECT_EQ(kept, path.bound.overflow == TextBounds::Overflow::Cut ? letters(path.bound.longest)
                                                                                 : std::string(path.bound.fallback));
            // Three has to be without an alliance again before the next founding is tried.
            if (path.action == "alliance/create_alliance")
                ASSERT_EQ(errorOf(call(path.who, "alliance/leave_alliance")), "");
        }
    }

    // A letter's subject and body are cut, on the same table.
    const Value letter{{"to", Value::list({nameOf(2)})},
                       {"subject", letters(TextBounds::kMailSubject.longest + 5)},
                       {"body", letters(TextBounds::kMailBody.longest + 5)}};
    ASSERT_EQ(errorOf(call("one", "email/send_message", {{"json_message", json::encode(letter)}})), "");
    EXPECT_EQ(newestLetter()["subject"].text(), letters(TextBounds::kMailSubject.longest));
    // The bound counts characters, so the body is measured with utf8::length and not by its bytes.
    EXPECT_EQ(utf8::length(newestLetter()["body"].text()), TextBounds::kMailBody.longest);
}

TEST_F(PlayerInputRulesTest, FoundingKeepsTheNameRulesOfRenamingWhateverTheCase) {
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Big Words"}, {"tag", "BIG"}})), "");
    EXPECT_EQ(errorOf(call("two", "alliance/create_alliance", {{"name", "big words"}, {"tag", "BGW"}})),
              "alliance_error_name_taken");
    EXPECT_EQ(errorOf(call("two", "alliance/create_alliance", {{"name", "Other"}, {"tag", "big"}})),
              "alliance_error_tag_taken");
    // Markup, a control character, a leading space, a double space and letters outside ASCII are
    // each refused.
    for (const char* name : {"<b>Owls</b>", "Owls\x01", " Owls", "Owls  Nest", "\xC3\xA9t\xC3\xA9"})
        EXPECT_EQ(errorOf(call("two", "alliance/create_alliance", {{"name", name}, {"tag", "TWO"}})),
                  "alliance_error_name_invalid")
            << name;
    // The same name with a single space passes, so the double space was what made it invalid. It
    // also shows that the refused attempts left two without an alliance.
    ASSERT_EQ(errorOf(call("two", "alliance/create_alliance", {{"name", "Owls Nest"}, {"tag", "TWO"}})), "");
    EXPECT_EQ(errorOf(call("two", "alliance/rename_alliance", {{"name", "BIG WORDS"}, {"tag", "TWO"}, {"buy", true}})),
              "alliance_error_name_taken");
}

TEST_F(PlayerInputRulesTest, AClosedAllianceTakesAnApplicationAndAnOpenOneAMember) {
    // The kingdom's second alliance is closed to new players, its first open.
    ASSERT_FALSE(shared("alliance", "2")["open_to_new_players"].truthy());
    const Value applied = dataOf(call("one", "alliance/join_or_apply_alliance_by_tag", {{"tag", "sth"}}));
    EXPECT_EQ(applied["applied"], 1);
    EXPECT_EQ(applied["alliance_id"], 2);
    EXPECT_EQ(applied["name"], shared("alliance", "2")["name"]);
    EXPECT_FALSE(shared("membership", "1").isPresent());
    // Asking again applies once; the join list marks the alliance as asked.
    EXPECT_EQ(dataOf(call("one", "alliance/join_or_apply_alliance_by_tag", {{"alliance_tag", "STH"}}))["applied"], 1);
    bool marked = false;
    for (const Value& entry : dataOf(call("one", "alliance/get_join_list"))["alliances"].items())
        if (entry["alliance_id"] == 2)
            marked = entry["requested"].truthy();
    EXPECT_TRUE(marked);
    // An application alone doesn't count as a first alliance; the number is set once one has
    // joined.
    EXPECT_EQ(records(1, "stats")["1"]["first_alliance_id"].integer(), 0);

    // Joining an open alliance drops the application, and the player's first alliance is counted.
    const Value joined = dataOf(call("one", "alliance/join_or_apply_alliance_by_tag", {{"tag", "IRW"}}));
    EXPECT_FALSE(joined["applied"].truthy());
    EXPECT_EQ(shared("membership", "1")["alliance_id"], 1);
    // Applications are keyed by player and alliance: "1.2" is player 1 asking alliance 2.
    EXPECT_FALSE(shared("alliance_application", "1.2").isPresent());
    EXPECT_EQ(records(1, "stats")["1"]["first_alliance_id"].integer(), 1);
    // A founded alliance is open: another joins it by its tag.
    ASSERT_EQ(errorOf(call("two", "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "owl"}})), "");
    // Founding counts as a first alliance just as joining does.
    EXPECT_EQ(records(2, "stats")["1"]["first_alliance_id"].integer(), 4);
    EXPECT_FALSE(dataOf(call("three", "alliance/join_or_apply_alliance_by_tag", {{"tag", "OWL"}}))["applied"].truthy());
    EXPECT_EQ(shared("membership", "3")["alliance_id"], 4);
}

TEST_F(PlayerInputRulesTest, OneSendersLettersArePacedAndWaitOnesReadingBeyondItsShareOfTheInbox) {
    int sent = 0;
    // The clock stands still here, so time gives nothing back and the loop counts the bare burst.
    // The limit of 100 ends it should no refusal come.
    while (sent < 100 && sendLetter("one", 2, "Letter " + std::to_string(sent)).empty())
        ++sent;
    EXPECT_EQ(sent, 30) << "a burst of letters, then a pause";
    EXPECT_EQ(sendLetter("one", 2, "Too soon"), "mail_error_too_many_letters");
    // Given time, one goes on until two's inbox holds as many of one's unread letters as one sender may leave there.
    std::string refused;
    // The clock moves 20 before the first try and after each letter that went, enough for one more
    // each time. The loop sends 20 letters on top of the 30 and leaves the error that ended it in
    // refused.
    for (clock += 20; sent < 100 && (refused = sendLetter("one", 2, "Later " + std::to_string(sent))).empty();
         clock += 20)
        ++sent;
    EXPECT_EQ(sent, 50);
    EXPECT_EQ(refused, "mail_error_recipient_full");
    // Three's letters still reach two, and once two reads one's, one may write again.
    EXPECT_EQ(sendLetter("three", 2, "Hello"), "");
    ASSERT_EQ(errorOf(call("two", "email/mark_mailbox_read", {{"mailbox_id", 1}})), "");
    // Without this step the pacing could refuse the letter, and the check would say nothing about
    // the share that reading has freed.
    clock += 20;
    EXPECT_EQ(sendLetter("one", 2, "Read at last"), "");
}

TEST_F(PlayerInputRulesTest, AFullInboxLetsGoOnlyOfReadLettersOutsideThePlayersOwnThreads) {
    // One's inbox holds read letters of a flood, the oldest, the kingdom's welcome letter, and a thread with two that
    // one wrote in.
    constexpr int kLimit = 2000;
    // 1996 seeded letters, the welcome letter, two's pact, one's own copy of its reply and the
    // unread news make exactly 2000, so the next letter is the first to need room.
    ASSERT_EQ(errorOf(call("one", "test/seed_mail", {{"count", kLimit - 4}, {"from_id", 3}, {"is_read", 1}})), "");
    ASSERT_EQ(sendLetter("two", 1, "Our pact"), "");
    const Value pact = newest("one");
    ASSERT_EQ(sendLetter("one", 2, "Re: Our pact", pact["message_id"].integer64()), "");
    // A sender's copy lands in its own inbox, so this is the reply that one has just written.
    const Value reply = newest("one");
    ASSERT_EQ(sendLetter("two", 1, "Unread news"), "");
    const Value news = newest("one");
    EXPECT_EQ(inboxBadges(1)["email_total_inbox"].integer(), kLimit);
    // Takes the events that wait for one so far, so that the later count covers the flood alone.
    call("one", "test/noop");

    // Each letter of the flood goes in at the cost of the oldest read letter that is not one's.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(sendLetter("three", 1, "More " + std::to_string(i)), "");
    EXPECT_EQ(events("one", "EVENT_ARCHIVE_EMAIL"), 3);
    EXPECT_EQ(inboxBadges(1)["email_total_inbox"].integer(), kLimit);
    // The seeded letters have the lowest ids, so three new letters push out 1, 2 and 3, and 4 is
    // the next in line.
    for (const std::int64_t gone : {1, 2, 3})
        EXPECT_FALSE(shared("mail", "1.1." + padded(gone)).isPresent()) << gone;
    EXPECT_TRUE(shared("mail", "1.1." + padded(4)).isPresent());
    for (const Value& message : {pact, reply, news})
        EXPECT_TRUE(shared("mail", "1.1." + padded(message["message_id"].integer64())).isPresent());
}

TEST_F(PlayerInputRulesTest, AnInboxFullOfUnreadLettersTakesNoMoreAndLosesNone) {
    constexpr int kLimit = 2000;
    // Beside the kingdom's unread welcome letter, the inbox is full of letters that one has not read.
    ASSERT_EQ(errorOf(call("one", "test/seed_mail", {{"count", kLimit - 1}, {"from_id", 999}, {"is_read", 0}})), "");
    EXPECT_EQ(sendLetter("three", 1, "Flood"), "mail_error_recipient_full");
    // One may still write: its own copies are kept, and nothing unread goes for them.
    EXPECT_EQ(sendLetter("one", 3, "Out"), "");
    EXPECT_TRUE(shared("mail", "1.1." + padded(1)).isPresent());
    // One's copy of its own letter counts as read: the unread stay at 2000 while the total goes to
    // 2001, one above the limit that holds for letters from others.
    EXPECT_EQ(inboxBadges(1)["email_unread_inbox"].integer(), kLimit);
    EXPECT_EQ(inboxBadges(1)["email_total_inbox"].integer(), kLimit + 1);
}

} // namespace
} // namespace veldrane::sandbox
