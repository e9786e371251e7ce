#include "base/Json.h"
#include "sandbox/rules/AllRules.h"

#include <algorithm>
#include <cctype>

namespace veldrane::sandbox {
namespace {

constexpr int kInbox = 1;
constexpr int kLastMailbox = 4;
constexpr int kDefaultPageSize = 20;
constexpr int kLongestPage = 100;
constexpr std::size_t kLongestSubject = 255;
constexpr std::size_t kLongestBody = 60000;
/// Mail sent to many players at once takes its ids from here on.
constexpr std::int64_t kBatchIdBase = std::int64_t{1} << 46;

const std::string kNoRecipient = "failed to find recipient empire ";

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

std::int64_t idParam(const Call& call, const std::string& name) {
    const std::optional<double> number = call.params[name].optionalNumber();
    return number ? static_cast<std::int64_t>(*number) : 0;
}

int mailboxParam(const Call& call) {
    const int mailboxId = call.integer("mailbox_id");
    require(mailboxId >= 1 && mailboxId <= kLastMailbox, "Malformed mailbox_id param");
    return mailboxId;
}

std::int64_t threadOf(const Value& message) {
    const std::int64_t parent = message["parent_id"].integer64();
    return parent != 0 ? parent : message["message_id"].integer64();
}

std::string lowered(std::string text) {
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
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

Value empireOf(Call& call, int userId) {
    Player* player = playerOf(call, userId);
    return player ? player->record("empire", "1") : Value();
}

/// The player of that name, whatever its case; 0 when there is none.
int playerNamed(Call& call, const std::string& name) {
    const std::string wanted = lowered(trimmed(name));
    if (wanted.empty())
        return 0;
    for (const int userId : call.kingdom.playerIds())
        if (lowered(empireOf(call, userId)["name"].text()) == wanted)
            return userId;
    return 0;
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

/// A message as the client stores it: without the kingdom's own fields.
Value forClient(const Value& message) {
    Value sent = Value::map();
    for (const auto& [key, value] : message.fields())
        if (key != "owner_id" && key != "mailbox_id")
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
void eachMessage(Call& call, const std::vector<std::int64_t>& ids, const std::function<void(const std::string&)>& act) {
    const bool oneBox = call.params["mailbox_id"].isPresent();
    const int first = oneBox ? mailboxParam(call) : 1;
    const int last = oneBox ? first : kLastMailbox;
    for (const std::int64_t id : ids)
        for (int mailboxId = first; mailboxId <= last; ++mailboxId) {
            const std::string key = keyOf(call.player.id(), mailboxId, id);
            if (call.kingdom.record("mail", key))
                act(key);
        }
}

Value markMessagesRead(Call& call) {
    eachMessage(call, idsParam(call), [&](const std::string& key) { call.kingdom.set("mail", key, {{"is_read", 1}}); });
    return Value::map();
}

Value markMailboxRead(Call& call) {
    const int mailboxId = mailboxParam(call);
    for (const Value& message : call.kingdom.records("mail", boxPrefix(call.player.id(), mailboxId)))
        if (message["is_read"].integer() == 0)
            call.kingdom.set("mail", keyOf(call.player.id(), mailboxId, message["message_id"].integer64()),
                             {{"is_read", 1}});
    return Value::map();
}

Value archiveMessages(Call& call, const std::vector<std::int64_t>& ids) {
    eachMessage(call, ids, [&](const std::string& key) { call.kingdom.remove("mail", key); });
    return Value::map();
}

std::int64_t nextId(Call& call, bool batch) {
    const char* counter = batch ? "batch" : "letters";
    const Value state = call.kingdom.record("mail_counter", counter);
    const std::int64_t id = state ? state["next"].integer64() : (batch ? kBatchIdBase : 1);
    call.kingdom.set("mail_counter", counter, {{"next", id + 1}});
    return id;
}

/// Stores a copy of a message in a player's mailbox.
void deliver(Call& call, int userId, int mailboxId, Value message) {
    message.set("owner_id", userId);
    message.set("mailbox_id", mailboxId);
    call.kingdom.set("mail", keyOf(userId, mailboxId, message["message_id"].integer64()), message);
}

/// The thread that a reply joins: that of the message it answers, as the replier holds it.
std::int64_t threadOfReply(Call& call, std::int64_t parentId, std::int64_t replyToId) {
    if (parentId != 0)
        return parentId;
    for (int mailboxId = 1; mailboxId <= kLastMailbox; ++mailboxId)
        if (const Value answered = call.kingdom.record("mail", keyOf(call.player.id(), mailboxId, replyToId)))
            return threadOf(answered);
    return replyToId;
}

Value sendMessage(Call& call) {
    const Value letter = call.json("json_message");
    require(json::isObject(letter), "Malformed json_message param");
    const Value to = letter["to"];
    const std::string name = to.isTable() && to.size() > 0 ? to.at(0).text() : to.text();
    const int recipient = playerNamed(call, name);
    if (recipient == 0)
        return {{"failure", true}, {"message", kNoRecipient}};

    const Value sender = empireOf(call, call.player.id());
    const std::int64_t replyToId = letter["reply_to_id"].optionalNumber() ? letter["reply_to_id"].integer64() : 0;
    const std::int64_t id = nextId(call, false);
    const std::int64_t thread = replyToId != 0 ? threadOfReply(call, letter["parent_id"].integer64(), replyToId) : 0;
    const Value message = {
        {"message_id", id},
        {"parent_id", thread},
        {"reply_to_id", replyToId},
        {"from", sender["name"].text()},
        {"subject", letter["subject"].text().substr(0, kLongestSubject)},
        {"body", letter["body"].text().substr(0, kLongestBody)},
        {"timestamp", static_cast<std::int64_t>(call.now)},
        {"language", letter["language"].text()},
        {"original_language", letter["language"].text()},
        {"allow_translation", 0},
        {"attachments", letter["attachments"].isTable() ? letter["attachments"] : Value::list()},
        {"profile_image_idx", sender["profile_image_idx"].integer()},
        {"hero_id", 0},
        {"hero_level", 0},
        {"is_read", 0},
    };
    deliver(call, recipient, kInbox, message);
    if (recipient != call.player.id()) {
        Value own = message;
        own.set("is_read", 1);
        deliver(call, call.player.id(), kInbox, own);
    }
    if (Player* player = playerOf(call, recipient))
        player->pushEvent("EVENT_EMAIL", {{"mailbox_id", kInbox}});
    return Value::map();
}

/// The kingdom's welcome letter is one letter to all: every new player gets it under the same id.
void welcome(Call& call) {
    const Value known = call.kingdom.record("mail_counter", "welcome");
    const std::int64_t id = known ? known["id"].integer64() : nextId(call, true);
    if (!known)
        call.kingdom.set("mail_counter", "welcome", {{"id", id}, {"timestamp", static_cast<std::int64_t>(call.now)}});
    const Value message = {
        {"message_id", id},
        {"parent_id", 0},
        {"reply_to_id", 0},
        {"from", "Herald"},
        {"subject", "mail_welcome_subject"},
        {"body", "mail_welcome_body"},
        {"translation_type", 1},
        {"timestamp", static_cast<std::int64_t>(call.now)},
        {"attachments", Value::list()},
        {"is_read", 0},
    };
    deliver(call, call.player.id(), kInbox, message);
}

} // namespace

void addMailRules(Rules& rules) {
    rules.actions["email/get_message_set"] = messageSet;
    rules.actions["email/get_thread_message_set"] = threadMessageSet;
    rules.actions["email/mark_messages_read"] = markMessagesRead;
    rules.actions["email/mark_mailbox_read"] = markMailboxRead;
    rules.actions["email/archive_message"] = [](Call& call) {
        return archiveMessages(call, {idParam(call, "message_id")});
    };
    rules.actions["email/archive_messages"] = [](Call& call) { return archiveMessages(call, idsParam(call)); };
    rules.actions["email/send_message"] = sendMessage;
    // Above 0 when a player of that name exists.
    rules.actions["search/validate_username"] = [](Call& call) {
        return Value(playerNamed(call, call.text("name")) != 0 ? 1 : 0);
    };
    rules.onNewPlayer.push_back(welcome);
}

} // namespace veldrane::sandbox
