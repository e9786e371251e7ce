#include "sandbox/rules/MailRules.h"
#include "sandbox/rules/MailSteps.h"

#include "base/Json.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/PlayerNames.h"
#include "sandbox/rules/Quotas.h"
#include "sandbox/rules/TextBounds.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace veldrane::sandbox {
namespace {

constexpr int kInbox = 1;
constexpr int kNotice = 4;
constexpr int kDefaultPageSize = 20;
constexpr int kLongestPage = 100;
constexpr std::size_t kLongestLanguage = 16;
/// A letter carries bookmarks only, as many as a player may hold.
constexpr std::size_t kMostAttachments = 50;
constexpr std::string_view kBookmarkType = "qel/bookmark";
constexpr const char* kBookmarkCategories[] = {"favorite", "friend", "enemy", "landmark"};
/// The most messages that the server keeps in one mailbox of a player.
constexpr std::size_t kMailboxLimit = 2000;
/// The most letters of one sender that lie unread in another player's inbox: more wait until the player reads them.
constexpr int kMostUnreadFromOne = 50;
/// Mail sent to many players at once takes its ids from here on.
constexpr std::int64_t kBatchIdBase = std::int64_t{1} << 46;
/// The kingdom's notices are batch mail of a series of their own, so that ids past 10^14 travel too.
constexpr std::int64_t kNoticeIdBase = 100'000'000'000'000;
/// The names by which the server's badge counts tell of each mailbox, from mailbox 1.
constexpr const char* kUnreadBadges[] = {"email_unread_inbox", "email_unread_reports", "email_unread_saved",
                                         "email_unread_notices"};
constexpr const char* kTotalBadges[] = {"email_total_inbox", "email_total_reports", "email_total_saved",
                                        "email_total_notices"};

const std::string kNoRecipient = "failed to find recipient empire ";
using PlayerNames::kKingdomSender;
/// The help type that the plain help page shows.
constexpr int kDefaultHelp = 1;

int mailboxParam(const Call& call) {
    const int mailboxId = call.integer("mailbox_id");
    require(mailboxId >= 1 && mailboxId <= kLastMailbox, "Malformed mailbox_id param");
    return mailboxId;
}

std::string trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return std::string(text);
}

Player* playerOf(Call& call, int userId) {
    return userId == call.player.id() ? &call.player : call.kingdom.player(userId);
}

/// The player of that name, whatever its case; 0 when there is none.
int playerNamed(Call& call, const std::string& name) {
    return PlayerNames::find(call.kingdom, name);
}

/// Newest first, below `below` when it is given and above `above`.
std::vector<Value> newestFirst(Call& call, int mailboxId, std::int64_t below, std::int64_t above,
                               const std::function<bool(const Value&)>& keep) {
    std::vector<Value> mail = call.kingdom.records("mail", boxPrefix(call.player.id(), mailboxId));
    std::ranges::reverse(mail);
    std::vector<Value> chosen;
    for (const Value& message : mail) {
        const std::int64_t id = message["message_id"].integer64();
        if ((below > 0 && id >= below) || id <= above || !keep(message))
            continue;
        chosen.push_back(message);
    }
    return chosen;
}

int pageSize(const Call& call) {
    const Value given = call.params["limit"].isPresent() ? call.params["limit"] : call.params["page_size"];
    return std::clamp(given.integer(kDefaultPageSize), 1, kLongestPage);
}

/// The kingdom's own fields of a message, which no client is sent: whose copy it is and where it lies, who wrote it to
/// whom, and whether the kingdom filed it as a report.
constexpr std::string_view kKingdomFields[] = {"owner_id", "mailbox_id", "from_id", "to_id", "filed_report"};

/// A message as the client stores it: without the kingdom's own fields.
Value forClient(const Value& message) {
    Value sent = Value::map();
    for (const auto& [key, value] : message.fields())
        if (std::ranges::find(kKingdomFields, key) == std::end(kKingdomFields))
            sent.set(Key(key), value);
    return sent;
}

Value page(const std::vector<Value>& messages, int size) {
    Value list = Value::list();
    for (std::size_t i = 0; i < messages.size() && static_cast<int>(list.size()) < size; ++i)
        list.push(forClient(messages[i]));
    return {{"message_list", list}, {"has_more", messages.size() > list.size()}};
}

Value messageSet(Call& call) {
    const int mailboxId = mailboxParam(call);
    const std::vector<Value> chosen =
        newestFirst(call, mailboxId, idParam(call, "last_message_id"), idParam(call, "bounding_message_id"),
                    [](const Value&) { return true; });
    return page(chosen, pageSize(call));
}

Value threadMessageSet(Call& call) {
    const int mailboxId = mailboxParam(call);
    const std::int64_t threadId =
        call.params["thread_id"].isPresent() ? idParam(call, "thread_id") : idParam(call, "parent_id");
    const std::vector<Value> chosen = newestFirst(call, mailboxId, idParam(call, "last_message_id"), 0,
                                                  [&](const Value& message) { return threadOf(message) == threadId; });
    return page(chosen, pageSize(call));
}

std::vector<std::int64_t> idsParam(const Call& call) {
    const Value ids = call.json("message_ids");
    require(ids.isTable(), "Malformed message_ids param");
    std::vector<std::int64_t> result;
    for (const Value& id : ids.items())
        if (const std::optional<double> number = id.optionalNumber())
            result.push_back(static_cast<std::int64_t>(*number));
    return result;
}

/// The player's own copies of these messages, in whichever mailbox they are, or only in the one given.
void eachMessage(Call& call, const std::vector<std::int64_t>& ids,
                 const std::function<void(int mailboxId, std::int64_t id)>& act) {
    const bool oneBox = call.params["mailbox_id"].isPresent();
    const int first = oneBox ? mailboxParam(call) : 1;
    const int last = oneBox ? first : kLastMailbox;
    for (const std::int64_t id : ids)
        for (int mailboxId = first; mailboxId <= last; ++mailboxId) {
            if (call.kingdom.record("mail", keyOf(call.player.id(), mailboxId, id)))
                act(mailboxId, id);
        }
}

Value markMessagesRead(Call& call) {
    eachMessage(call, idsParam(call),
                [&](int mailboxId, std::int64_t id) { readMail(call.kingdom, call.player.id(), mailboxId, id); });
    return Value::map();
}

Value markMailboxRead(Call& call) {
    const int mailboxId = mailboxParam(call);
    for (const Value& message : call.kingdom.records("mail", boxPrefix(call.player.id(), mailboxId)))
        readMail(call.kingdom, call.player.id(), mailboxId, message["message_id"].integer64());
    return Value::map();
}

Value archiveMessages(Call& call, const std::vector<std::int64_t>& ids) {
    eachMessage(call, ids,
                [&](int mailboxId, std::int64_t id) { takeMail(call.kingdom, call.player.id(), mailboxId, id); });
    return Value::map();
}

/// Keeps the player's unread and total counts of each mailbox in its badge counts.
void updateBadges(const Post& post, int userId) {
    Player* player = post.player(userId);
    if (!player)
        return;
    const Value tallied = tallyOf(post.kingdom, userId);
    Value counts = Value::map();
    for (int mailboxId = 1; mailboxId <= kLastMailbox; ++mailboxId) {
        counts.set(kUnreadBadges[mailboxId - 1], tallied[Key(unreadField(mailboxId))].integer());
        counts.set(kTotalBadges[mailboxId - 1], tallied[Key(totalField(mailboxId))].integer());
    }
    player->set("BadgeCounts", "1", counts);
}

/// Whether a box has room for one more message: it is not full, or it has a spare message to let go.
bool hasRoom(Kingdom& kingdom, int userId, int mailboxId) {
    return tallyOf(kingdom, userId)[Key(totalField(mailboxId))].integer() < static_cast<int>(kMailboxLimit) ||
           oldestSpare(kingdom, userId, mailboxId) != 0;
}

std::string blockKey(int blocker, int blocked) {
    return std::to_string(blocker) + "." + std::to_string(blocked);
}

bool blocks(Kingdom& kingdom, int blocker, int blocked) {
    return static_cast<bool>(kingdom.record("mail_block", blockKey(blocker, blocked)));
}

/// What `letterRefused` answers: a block either way, an inbox that is full, or one that already holds as many unread
/// letters of the sender's as it takes.
std::optional<std::string> undeliverable(Call& call, int recipient) {
    if (blocks(call.kingdom, recipient, call.player.id()) || blocks(call.kingdom, call.player.id(), recipient))
        return "mailcompose_blocked_description";
    if (recipient == call.player.id())
        return std::nullopt;
    if (!hasRoom(call.kingdom, recipient, kInbox) ||
        call.kingdom.record(kUnreadFrom, unreadFromKey(recipient, call.player.id()))["count"].integer() >=
            kMostUnreadFromOne)
        return "mail_error_recipient_full";
    return std::nullopt;
}

/// The letter that a reply answers, when it is one that the replier holds and that went between the replier and the
/// recipient; absent otherwise, and the reply then starts a thread of its own. The thread is never the client's word.
Value answeredLetter(const Post& post, int userId, int recipient, std::int64_t replyToId) {
    if (replyToId == 0)
        return {};
    const Value answered = findMessage(post, userId, replyToId);
    const int from = answered["from_id"].integer();
    const int to = answered["to_id"].integer();
    if (!answered || !((from == userId && to == recipient) || (from == recipient && to == userId)))
        return {};
    return answered;
}

/// A language code as the client sends one ("en", "pt-BR"); anything else counts as English.
std::string languageOf(const Value& given) {
    const std::string code = given.text("en");
    const bool plain =
        !code.empty() && code.size() <= kLongestLanguage &&
        std::ranges::all_of(code, [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_'; });
    return plain ? code : "en";
}

/// The tag of the player's alliance as the kingdom holds it, or empty.
std::string allianceTagOf(Kingdom& kingdom, int userId) {
    const Value membership = kingdom.record("membership", std::to_string(userId));
    const int allianceId = membership["alliance_id"].integer();
    return allianceId > 0 ? kingdom.record("alliance", std::to_string(allianceId))["tag"].text() : std::string();
}

/// What a player may attach to a letter: bookmarks of its own, each given by its id and built from the kingdom's
/// record of it, never from what the client says the bookmark holds. Refuses any other kind.
Value bookmarksFrom(Call& call, const Value& wanted) {
    Value attachments = Value::list();
    if (!wanted.isPresent())
        return attachments;
    require(wanted.isList() && wanted.size() <= kMostAttachments, "Malformed attachments param");
    std::vector<std::string> taken;
    for (const Value& attachment : wanted.items()) {
        require(attachment["type"] == kBookmarkType, "Malformed attachments param");
        const std::string id = attachment["id"].text();
        const Value bookmark = call.player.record("Bookmark", Key(id));
        require(bookmark.isPresent() && std::ranges::find(taken, id) == taken.end(), "Malformed attachments param");
        taken.push_back(id);
        Value categories = Value::map();
        for (const char* category : kBookmarkCategories)
            if (bookmark["categories"][category].truthy())
                categories.set(category, true);
        // A letter names one kind by its number, which the reader's client checks: an enemy's place before a
        // friend's, and anything else as a favourite.
        const int kind = categories["enemy"].truthy() ? 4 : categories["friend"].truthy() ? 2 : 1;
        attachments.push({{"id", bookmark["id"].isPresent() ? bookmark["id"] : Value(id)},
                          {"type", kBookmarkType},
                          {"payload",
                           {{"name", TextBounds::bounded(TextBounds::kBookmarkName, bookmark["name"].text())},
                            {"categories", kind},
                            {"province_id", bookmark["province_id"].integer()},
                            {"chunk_id", bookmark["chunk_id"].integer()},
                            {"tile_id", bookmark["tile_id"].integer()},
                            {"friend", categories["friend"].truthy()},
                            {"enemy", categories["enemy"].truthy()}}}});
    }
    return attachments;
}

/// A letter of the sender's to the recipient, made from the kingdom's records: the sender's name, tag and portrait
/// are the kingdom's, and so are the thread and the attachments that the caller has checked.
Value letterFrom(const Post& post, int senderId, int recipient, const Value& answered, std::string subject,
                 std::string body, const std::string& language, const Value& attachments) {
    const Value sender = post.empire(senderId);
    return {
        {"message_id", nextId(post.kingdom, Series::Letters)},
        {"parent_id", answered ? threadOf(answered) : 0},
        {"reply_to_id", answered ? answered["message_id"].integer64() : 0},
        {"from", sender["name"].text()},
        {"from_id", senderId},
        {"to_id", recipient},
        {"alliance_tag", allianceTagOf(post.kingdom, senderId)},
        {"subject", TextBounds::bounded(TextBounds::kMailSubject, subject)},
        {"body", TextBounds::bounded(TextBounds::kMailBody, body)},
        {"timestamp", static_cast<std::int64_t>(post.now)},
        {"language", language},
        {"original_language", language},
        {"allow_translation", 1},
        {"attachments", attachments.isTable() ? attachments : Value::list()},
        {"profile_image_idx", sender["profile_image_idx"].integer()},
        {"hero_id", 0},
        {"hero_level", 0},
        {"is_read", 0},
    };
}

constexpr const char* kBotAnswers[] = {
    "Your words reached my hall. The roads are long, but my riders will keep watch for you.",
    "A fair letter. My council will weigh it; for now, build your walls high.",
    "Greetings, neighbour. Trade and peace suit me, while they suit you.",
};

/// A bot answers each letter at once, in the letter's thread.
void botAnswers(Call& call, int botId, const Value& letter) {
    const Post mail = postOf(call);
    Dice& dice = call.kingdom.dice("mail");
    const std::string body = kBotAnswers[dice.integer(0, std::size(kBotAnswers) - 1)];
    const Value answer =
        letterFrom(mail, botId, call.player.id(), letter, "Re: " + letter["subject"].text(), body, "en", Value::list());
    post(mail, botId, call.player.id(), answer);
}

Value sendMessage(Call& call) {
    const Value letter = call.json("json_message");
    require(json::isObject(letter), "Malformed json_message param");
    const Value to = letter["to"];
    const std::string name = to.isTable() && to.size() > 0 ? to.at(0).text() : to.text();
    const int recipient = playerNamed(call, name);
    if (recipient == 0)
        return {{"failure", true}, {"message", kNoRecipient}};
    if (const std::optional<std::string> refused = undeliverable(call, recipient))
        return {{"error", *refused}};
    if (recipient != call.player.id() && !Quotas::take(call.kingdom, call.player.id(), Quotas::kLetters, call.now))
        return {{"error", std::string(Quotas::kLetters.error)}};

    const Post mail = postOf(call);
    const std::int64_t replyToId = letter["reply_to_id"].optionalNumber() ? letter["reply_to_id"].integer64() : 0;
    const Value answered = answeredLetter(mail, call.player.id(), recipient, replyToId);
    Value message =
        letterFrom(mail, call.player.id(), recipient, answered, letter["subject"].text(), letter["body"].text(),
                   languageOf(letter["language"]), bookmarksFrom(call, letter["attachments"]));
    // A bot reads each letter as it comes, and answers it.
    if (call.kingdom.isBot(recipient))
        message.set("is_read", 1);
    post(mail, call.player.id(), recipient, message);
    if (call.kingdom.isBot(recipient) && recipient != call.player.id())
        botAnswers(call, recipient, message);
    return Value::map();
}

Value archiveAll(Call& call) {
    const int mailboxId = mailboxParam(call);
    for (const Value& message : call.kingdom.records("mail", boxPrefix(call.player.id(), mailboxId)))
        takeMail(call.kingdom, call.player.id(), mailboxId, message["message_id"].integer64());
    updateBadges(postOf(call), call.player.id());
    return Value::map();
}

int mailboxNamed(const Call& call, const std::string& name) {
    const int mailboxId = call.integer(name);
    require(mailboxId >= 1 && mailboxId <= kLastMailbox, "Malformed " + name + " param");
    return mailboxId;
}

/// Copies messages of one mailbox into another, read; a copy that is there already stays as it is.
Value copyMessages(Call& call, const std::vector<std::int64_t>& ids) {
    const int from = mailboxNamed(call, "current_mailbox_id");
    const int into = mailboxNamed(call, "addl_mailbox_id");
    const Post mail = postOf(call);
    for (const std::int64_t id : ids) {
        const Value found = findMessage(mail, call.player.id(), id, from);
        if (!found || call.kingdom.record("mail", keyOf(call.player.id(), into, id)))
            continue;
        Value copy = deepCopy(found);
        copy.set("is_read", 1);
        deliver(mail, call.player.id(), into, copy);
    }
    updateBadges(mail, call.player.id());
    return Value::map();
}

/// The sandbox's stand-in for machine translation: the text, marked with the language it was "translated" into.
std::string translated(const std::string& text, const std::string& language) {
    return text.empty() ? text : "[" + language + "] " + text;
}

Value getMessage(Call& call) {
    const Post mail = postOf(call);
    const Value found = findMessage(mail, call.player.id(), idParam(call, "message_id"));
    require(static_cast<bool>(found), "mail_error_no_message");
    Value sent = forClient(found);
    // Letters are kept as they were written, so the original is what is stored.
    if (call.integer("original_language", 0) != 1 && call.params["to_language"].isPresent()) {
        const std::string language = call.text("to_language");
        sent.set("subject", translated(found["subject"].text(), language));
        sent.set("body", translated(found["body"].text(), language));
        sent.set("language", language);
    }
    return sent;
}

Value isBlocked(Call& call) {
    const int other = playerNamed(call, call.text("blocked_empire_name"));
    const bool blocking = other != 0 && blocks(call.kingdom, call.player.id(), other);
    const bool blockedBy = other != 0 && blocks(call.kingdom, other, call.player.id());
    return {{"blocked", blocking || blockedBy}, {"is_blocking", blocking}};
}

Value blockUser(Call& call) {
    const std::string name = trimmed(call.text("blocked_empire_name"));
    const int other = playerNamed(call, name);
    if (other == 0)
        return {{"failure", true}, {"message", kNoRecipient}};
    require(other != call.player.id(), "mailview_cannot_block_self");
    call.kingdom.set(
        "mail_block", blockKey(call.player.id(), other),
        {{"blocker", call.player.id()}, {"blocked", other}, {"silence_type", call.params["silence_type"]}});
    const std::string blockedName = empireOf(call, other)["name"].text();
    for (int mailboxId = 1; mailboxId <= kLastMailbox; ++mailboxId)
        for (const Value& message : call.kingdom.records("mail", boxPrefix(call.player.id(), mailboxId)))
            if (message["from"].text() == blockedName)
                readMail(call.kingdom, call.player.id(), mailboxId, message["message_id"].integer64());
    updateBadges(postOf(call), call.player.id());
    call.player.pushEvent("EVENT_BLOCK_ADD", {{"blocked_empire_name", blockedName}});
    return Value::map();
}

/// The kingdom's welcome letter and its notice are each one letter to all: every new player gets it under the same id.
void batchLetter(Call& call, const char* name, Series series, int mailboxId, const char* subject, const char* body,
                 const Value& attachments = Value::list()) {
    const Value known = call.kingdom.record("mail_counter", name);
    const std::int64_t id = known ? known["id"].integer64() : nextId(call.kingdom, series);
    if (!known)
        call.kingdom.set("mail_counter", name, {{"id", id}, {"timestamp", static_cast<std::int64_t>(call.now)}});
    const Value message = {
        {"message_id", id},           {"parent_id", 0},
        {"reply_to_id", 0},           {"from", kKingdomSender},
        {"subject", subject},         {"body", body},
        {"translation_type", 1},      {"timestamp", static_cast<std::int64_t>(call.now)},
        {"attachments", attachments}, {"is_read", 0},
    };
    deliver(postOf(call), call.player.id(), mailboxId, message);
}

/// A help message's attachment: its help type and what the help page shows, as text keys.
Value helpAttachment(int helpType, const Value& payload) {
    return Value::list(
        {Value{{"type", "qel/help"}, {"report_type", helpType}, {"payload", json::encode(payload)}, {"status", ""}}});
}

void welcome(Call& call) {
    batchLetter(call, "welcome", Series::Batch, kInbox, "mail_welcome_subject", "mail_welcome_body");
    // The laws come as a help message, which opens on the help page.
    batchLetter(
        call, "notice", Series::Notices, kNotice, "mail_notice_subject", "mail_notice_body",
        helpAttachment(kDefaultHelp, {{"title", "mail_notice_subject"},
                                      {"body", "mail_notice_body"},
                                      {"tips", Value::list({"mail_notice_tip_shield", "mail_notice_tip_alliance",
                                                            "mail_notice_tip_report"})}}));
    updateBadges(postOf(call), call.player.id());
}

} // namespace

// The keys of the mailboxes, which their counts take too.

/// Ids are kept zero-padded in the keys, so that key order is id order.
std::string padded(std::int64_t id) {
    std::string digits = std::to_string(id);
    return std::string(digits.size() < 16 ? 16 - digits.size() : 0, '0') + digits;
}

std::string boxPrefix(int userId, int mailboxId) {
    return std::to_string(userId) + "." + std::to_string(mailboxId) + ".";
}

std::string keyOf(int userId, int mailboxId, std::int64_t messageId) {
    return boxPrefix(userId, mailboxId) + padded(messageId);
}

std::int64_t threadOf(const Value& message) {
    const std::int64_t parent = message["parent_id"].integer64();
    return parent != 0 ? parent : message["message_id"].integer64();
}

// The mail steps that the reports use too.

std::int64_t idParam(const Call& call, const std::string& name) {
    return call.integer64(name, 0);
}

Value empireOf(Call& call, int userId) {
    Player* player = playerOf(call, userId);
    return player ? player->record("empire", "1") : Value();
}

Post postOf(Call& call) {
    return {call.kingdom, &call.player, call.now};
}

std::int64_t nextId(Kingdom& kingdom, Series series) {
    const char* counter = series == Series::Letters ? "letters" : series == Series::Batch ? "batch" : "notices";
    const std::int64_t first = series == Series::Letters ? 1 : series == Series::Batch ? kBatchIdBase : kNoticeIdBase;
    const Value state = kingdom.record("mail_counter", counter);
    const std::int64_t id = state ? state["next"].integer64() : first;
    kingdom.set("mail_counter", counter, {{"next", id + 1}});
    return id;
}

/// Stores a copy of a message in a player's mailbox. A full mailbox lets go of its oldest spare message, and the
/// player's sessions hear of it. The kingdom's reports, which no player writes, push out the oldest report when none
/// is spare; a box of letters is only ever over full by the player's own and the answers to them, since no other
/// letter comes without room.
void deliver(const Post& post, int userId, int mailboxId, const Value& message) {
    Value copy = deepCopy(message);
    copy.set("owner_id", userId);
    copy.set("mailbox_id", mailboxId);
    putMail(post.kingdom, userId, mailboxId, copy);
    if (tallyOf(post.kingdom, userId)[Key(totalField(mailboxId))].integer() <= static_cast<int>(kMailboxLimit))
        return;
    std::int64_t dropped = oldestSpare(post.kingdom, userId, mailboxId);
    if (dropped == 0 && mailboxId != kInbox) {
        const std::vector<Value> oldest = post.kingdom.firstRecords("mail", boxPrefix(userId, mailboxId), 1);
        dropped = oldest.empty() ? 0 : oldest.front()["message_id"].integer64();
    }
    if (dropped == 0)
        return;
    takeMail(post.kingdom, userId, mailboxId, dropped);
    if (Player* player = post.player(userId))
        player->pushEvent("EVENT_ARCHIVE_EMAIL", {{"mailbox_id", mailboxId}, {"message_id", dropped}});
}

/// The player's badges follow, and its sessions hear of the new mail.
void announce(const Post& post, int userId, int mailboxId) {
    updateBadges(post, userId);
    if (Player* player = post.player(userId))
        player->pushEvent("EVENT_EMAIL", {{"mailbox_id", mailboxId}});
}

/// The player's copy of a message, in whichever mailbox it lies; absent when there is none.
Value findMessage(const Post& post, int userId, std::int64_t messageId, int onlyMailbox) {
    for (int mailboxId = 1; mailboxId <= kLastMailbox; ++mailboxId) {
        if (onlyMailbox != 0 && mailboxId != onlyMailbox)
            continue;
        if (const Value found = post.kingdom.record("mail", keyOf(userId, mailboxId, messageId)))
            return found;
    }
    return {};
}

/// Hands a letter to its recipient, with the sender's own copy read in the sender's inbox.
void post(const Post& post, int senderId, int recipient, const Value& message) {
    deliver(post, recipient, kInbox, message);
    if (recipient != senderId) {
        Value own = deepCopy(message);
        own.set("is_read", 1);
        deliver(post, senderId, kInbox, own);
        updateBadges(post, senderId);
    }
    announce(post, recipient, kInbox);
}

std::optional<std::string> letterRefused(Call& call, int recipient) {
    return undeliverable(call, recipient);
}

void sendLetter(Call& call, int recipient, const std::string& subject, const std::string& body) {
    const Post mail = postOf(call);
    if (!mail.player(recipient))
        return;
    post(mail, call.player.id(), recipient,
         letterFrom(mail, call.player.id(), recipient, Value(), subject, body, "en", Value::list()));
}

void addMailRules(Rules& rules) {
    rules.actions["email/get_message_set"] = messageSet;
    rules.actions["email/get_thread_message_set"] = threadMessageSet;
    rules.actions["email/mark_messages_read"] = [](Call& call) {
        Value answer = markMessagesRead(call);
        updateBadges(postOf(call), call.player.id());
        return answer;
    };
    rules.actions["email/mark_mailbox_read"] = [](Call& call) {
        Value answer = markMailboxRead(call);
        updateBadges(postOf(call), call.player.id());
        return answer;
    };
    rules.actions["email/archive_message"] = [](Call& call) {
        Value answer = archiveMessages(call, {idParam(call, "message_id")});
        updateBadges(postOf(call), call.player.id());
        return answer;
    };
    rules.actions["email/archive_messages"] = [](Call& call) {
        Value answer = archiveMessages(call, idsParam(call));
        updateBadges(postOf(call), call.player.id());
        return answer;
    };
    rules.actions["email/archive_all"] = archiveAll;
    rules.actions["email/copy_message"] = [](Call& call) { return copyMessages(call, {idParam(call, "message_id")}); };
    rules.actions["email/copy_messages"] = [](Call& call) { return copyMessages(call, idsParam(call)); };
    rules.actions["email/get_message"] = getMessage;
    rules.actions["email/get_translated_message"] = getMessage;
    rules.actions["email/send_message"] = sendMessage;
    rules.actions["email/generate_shared_report"] = generateSharedReport;
    rules.actions["email/get_alliance_shared_report_data"] = sharedReportData;
    rules.actions["block/is_blocked"] = isBlocked;
    rules.actions["block/block_user"] = blockUser;
    // Above 0 when a player of that name exists.
    rules.actions["search/validate_username"] = [](Call& call) {
        return Value(playerNamed(call, call.text("name")) != 0 ? 1 : 0);
    };
    rules.onNewPlayer.push_back(welcome);
}

} // namespace veldrane::sandbox
