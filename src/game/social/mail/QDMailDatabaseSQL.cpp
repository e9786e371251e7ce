/*
 * Stores one mailbox in a database: a table of threads and a table of messages, both named after
 * the mailbox, and its row in the mailbox table. A thread row holds the ids of its messages as
 * JSON, and fetchThread() puts the thread together again from the message rows. sync() loads the
 * thread ids, oldest first, into thread_keys, from which positions counted from 1 are answered
 * without a query. The objects share the connection of QDMailSQL and count themselves on it, so
 * that the last one closes it. Methods that read or write the tables do nothing, or return an
 * empty result, when `valid` is false or the connection is closed.
 */
#include "game/social/mail/QDMailDatabaseSQL.h"

#include "base/Json.h"
#include "base/Log.h"
#include "base/Sort.h"
#include "game/social/mail/QDMail.h"
#include "game/social/mail/QDMailSQL.h"
#include "game/social/mail/QDMailbox.h"
#include "game/social/mail/QDThread.h"
#include "platform/storage/SqlDatabase.h"

#include <algorithm>
#include <fmt/core.h>
#include <map>

namespace veldrane {

namespace {

using platform::SqlColumn;
using platform::SqlField;
using platform::SqlKind;

std::vector<SqlColumn> threadColumns() {
    return {
        {"id", SqlKind::UInt64, true}, {"messages_json", SqlKind::ShortText}, {"first_id", SqlKind::UInt64},
        {"more", SqlKind::UInt32},     {"timestamp", SqlKind::UInt32},
    };
}

// A new message field has to be added in three places: here, in messageFromRow() and in
// addMessage(). _getMessages() builds its column list from this one and pairs the cells with it by
// position.
std::vector<SqlColumn> messageColumns() {
    return {
        {"message_id", SqlKind::UInt64, true},
        {"parent_id", SqlKind::UInt64},
        {"is_read", SqlKind::UInt8},
        {"profile_image_idx", SqlKind::UInt8},
        {"adornment_index", SqlKind::UInt8},
        {"alliance_tag", SqlKind::ShortText},
        {"hero_id", SqlKind::UInt32},
        {"hero_level", SqlKind::UInt32},
        {"reply_to_id", SqlKind::UInt64},
        {"sender", SqlKind::ShortText},
        {"subject", SqlKind::ShortText},
        {"body", SqlKind::LongText},
        {"timestamp", SqlKind::UInt32},
        {"language", SqlKind::ShortText},
        {"original_language", SqlKind::ShortText},
        {"allow_translation", SqlKind::UInt32},
        {"attachments_json", SqlKind::LongText},
        {"preview_json", SqlKind::LongText},
    };
}

std::vector<SqlColumn> mailboxColumns() {
    return {
        {"id", SqlKind::UInt64, true},
        {"name", SqlKind::ShortText},
        {"check_more", SqlKind::UInt8},
    };
}

/// Table names are made of the fixed mailbox names only; anything else is refused.
bool isPlainName(std::string_view name) {
    // A table name cannot be passed as a query parameter and goes into the SQL text as it is,
    // hence the narrow set of characters. The ranges are written out because std::isalnum()
    // depends on the locale.
    return !name.empty() && std::ranges::all_of(name, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

Value decodedJson(const Value& column) {
    // A number is passed on as it is: adornment_index is written as JSON text into a numeric
    // column and may come back as a number. Text that cannot be decoded gives an empty value.
    if (column.isNumber())
        return column;
    if (!column.isText())
        return {};
    return json::decode(column.view()).value_or(Value());
}

std::optional<std::int64_t> optionalId(const Value& value) {
    // Keeps a missing id or timestamp apart from 0.
    if (!value.isNumber())
        return std::nullopt;
    return value.integer64();
}

// Reads by column name, so it serves both the rows of select() and the records that _getMessages()
// builds. The `sender` column holds the field `from`. Fields without a column, such as
// translation_type, keep their defaults.
MailMessage messageFromRow(const Value& row) {
    MailMessage message;
    message.message_id = row["message_id"_k].integer64();
    message.parent_id = row["parent_id"_k].integer64();
    message.is_read = row["is_read"_k].integer();
    message.profile_image_idx = row["profile_image_idx"_k].integer();
    message.adornment_index = decodedJson(row["adornment_index"_k]);
    message.alliance_tag = row["alliance_tag"_k].optionalText();
    message.hero_id = row["hero_id"_k].integer();
    message.hero_level = row["hero_level"_k].integer();
    message.reply_to_id = optionalId(row["reply_to_id"_k]);
    message.from = row["sender"_k].text();
    message.subject = row["subject"_k].text();
    message.body = row["body"_k].text();
    message.timestamp = optionalId(row["timestamp"_k]);
    message.language = row["language"_k].text();
    message.original_language = row["original_language"_k].text();
    message.allow_translation = row["allow_translation"_k].integer();
    message.attachments = decodedJson(row["attachments_json"_k]);
    message.preview = decodedJson(row["preview_json"_k]);
    return message;
}

// The pointer belongs to QDMailSQL. It is asked for anew in each call and not kept, so a
// connection closed in the meantime shows up as null.
platform::SqlDatabase* openDatabase() {
    QDMailSQL& connection = QDMailSQL::GetInstance();
    return connection.isOpened() ? &connection.database() : nullptr;
}

} // namespace

QDMailDatabaseSQL::QDMailDatabaseSQL(std::string_view mailboxName)
    : thread_table(fmt::format("{}_threads", mailboxName)), message_table(fmt::format("{}_messages", mailboxName)) {
    QDMailSQL& connection = QDMailSQL::GetInstance();
    if (!connection.isOpened())
        connection.openSQL();
    // Counted before the name is checked, because the destructor counts down for a refused name
    // too.
    ++connection.count;
    if (!isPlainName(mailboxName)) {
        log::error("A mailbox cannot be named %s", mailboxName);
        return;
    }
    platform::SqlDatabase* database = openDatabase();
    // The first table that cannot be made ends the chain and leaves `valid` false, and with it the
    // table methods do nothing.
    valid = database && database->createOrUpdateTable(thread_table, threadColumns()) &&
            database->createOrUpdateTable(message_table, messageColumns()) &&
            database->createOrUpdateTable(mailbox_table, mailboxColumns());
    // The list reads the threads in this order each time it is rebuilt.
    if (valid)
        database->query(
            fmt::format("CREATE INDEX IF NOT EXISTS `{0}_order` ON `{0}` (`timestamp`, `id`)", thread_table));
}

QDMailDatabaseSQL::~QDMailDatabaseSQL() {
    // Existing() may return null, when there is no connection object left to count down or close.
    QDMailSQL* connection = QDMailSQL::Existing();
    if (!connection)
        return;
    if (--connection->count <= 0)
        connection->closeSQL();
}

void QDMailDatabaseSQL::sync() {
    // Emptied before the database is asked for, so after a failure the list is empty and agrees
    // with a count of 0.
    thread_keys.clear();
    numThreads = 0;
    platform::SqlDatabase* database = valid ? openDatabase() : nullptr;
    if (!database)
        return;
    // Threads of one second keep the order of their ids, so that rows stay where they were; but a letter to many
    // players takes its id from a series far above the player's own, which says nothing of when it came, so within
    // the second it counts as the older: a letter of the player's own that came with the kingdom's welcome shows
    // above it.
    const auto rows = database->query(
        fmt::format("SELECT `id`, `timestamp` FROM `{}` ORDER BY `timestamp` ASC, `id` >= {} DESC, `id` ASC",
                    thread_table, QDMail::globalMessageIDOffset()));
    if (!rows)
        return;
    // With equal timestamps, the ids 7, 9 and 2^46 + 3 come out as 2^46 + 3, 7, 9. The last key is
    // the newest thread, which the list shows in row 1.
    for (const auto& row : *rows)
        thread_keys.push_back(row[0].integer64());
    numThreads = static_cast<int>(thread_keys.size());
}

// Counts the stored message rows of the whole mailbox, whichever thread they belong to; a failed
// count gives 0.
int QDMailDatabaseSQL::getMessageCount() {
    platform::SqlDatabase* database = valid ? openDatabase() : nullptr;
    return database ? database->count(message_table).value_or(0) : 0;
}

std::optional<std::int64_t> QDMailDatabaseSQL::indexToID(int position) const {
    // With 3 keys, positions 1 to 3 are valid, and 1 is the oldest thread. Both sizes are checked
    // because removeLast() takes a key out before sync() brings numThreads up to date.
    if (position <= 0 || position > numThreads || static_cast<std::size_t>(position) > thread_keys.size())
        return std::nullopt;
    return thread_keys[static_cast<std::size_t>(position) - 1];
}

// The reverse of indexToID(), found by walking the keys: the first key has position 1.
std::optional<int> QDMailDatabaseSQL::threadIDToIndex(std::int64_t threadId) const {
    const auto found = std::ranges::find(thread_keys, threadId);
    if (found == thread_keys.end())
        return std::nullopt;
    return static_cast<int>(found - thread_keys.begin()) + 1;
}

std::optional<std::int64_t> QDMailDatabaseSQL::bound(const std::string& sql, const std::vector<Value>& parameters) {
    platform::SqlDatabase* database = valid ? openDatabase() : nullptr;
    if (!database)
        return std::nullopt;
    const auto rows = database->query(sql, parameters);
    // MAX and MIN over no rows still return one row, whose value is NULL. That is not a number, so
    // an empty table gives none and not 0.
    if (!rows || rows->empty() || rows->front().empty() || !rows->front()[0].isNumber())
        return std::nullopt;
    return rows->front()[0].integer64();
}

// First and last count from the greatest id down, so the first message has the highest id and
// getLastMessageId() returns the lowest.
std::optional<std::int64_t> QDMailDatabaseSQL::getFirstMessageId() {
    return bound(fmt::format("SELECT MAX(`message_id`) FROM `{}`", message_table));
}

std::optional<std::int64_t> QDMailDatabaseSQL::getFirstServerMessageId() {
    // Ids from the offset up belong to letters sent to many players. They would win each MAX and
    // hide the highest id of the player's own series.
    return bound(fmt::format("SELECT MAX(`message_id`) FROM `{}` WHERE `message_id` < ?", message_table),
                 {kGlobalMessageIdOffset});
}

std::optional<std::int64_t> QDMailDatabaseSQL::getLastMessageId() {
    return bound(fmt::format("SELECT MIN(`message_id`) FROM `{}`", message_table));
}

std::optional<MailMessage> QDMailDatabaseSQL::getMessage(std::optional<std::int64_t> messageId) {
    platform::SqlDatabase* database = valid ? openDatabase() : nullptr;
    // The id is optional so that fetchThread() can pass on a first_id that the row may lack.
    if (!messageId || !database)
        return std::nullopt;
    const auto rows = database->select(message_table, {{"message_id", *messageId}});
    if (!rows || rows->empty())
        return std::nullopt;
    return messageFromRow(rows->front());
}

// Returns the messages in the order of `ids` and leaves out those without a row: for 3, 8 and 5
// with no row for 8, it returns 3 and 5.
std::vector<MailMessage> QDMailDatabaseSQL::_getMessages(const std::vector<std::int64_t>& ids) {
    std::vector<MailMessage> messages;
    platform::SqlDatabase* database = valid ? openDatabase() : nullptr;
    // Without ids there is nothing to ask for, and the list in IN () would be empty.
    if (ids.empty() || !database)
        return messages;
    // One query for the whole thread: a list row reads a thread each time it is built.
    const std::vector<SqlColumn> columns = messageColumns();
    std::string names;
    for (const SqlColumn& column : columns)
        names += fmt::format("{}`{}`", names.empty() ? "" : ", ", column.name);
    std::string marks;
    std::vector<Value> parameters;
    // One mark for each id: three ids give "?, ?, ?" and three parameters in the same order.
    for (const std::int64_t id : ids) {
        marks += marks.empty() ? "?" : ", ?";
        parameters.emplace_back(id);
    }
    const auto rows = database->query(
        fmt::format("SELECT {} FROM `{}` WHERE `message_id` IN ({})", names, message_table, marks), parameters);
    if (!rows)
        return messages;
    std::map<std::int64_t, MailMessage> found;
    for (const platform::SqlDatabase::Row& row : *rows) {
        Value record = Value::map();
        // The cells arrive in the order of the selected names, so the same index gives the name
        // and the value.
        for (std::size_t i = 0; i < columns.size() && i < row.size(); ++i)
            record.set(Key(columns[i].name), row[i]);
        MailMessage message = messageFromRow(record);
        found.emplace(message.message_id, std::move(message));
    }
    // A query with IN promises no order, so the rows were gathered by id and are lined up again
    // here.
    for (const std::int64_t id : ids)
        if (const auto at = found.find(id); at != found.end())
            messages.push_back(at->second);
    return messages;
}

std::string QDMailDatabaseSQL::_getMessageIds(const std::vector<MailMessage>& messages) {
    if (messages.empty())
        return "";
    Value ids = Value::list();
    // Messages 4 and 9 are stored as the JSON list [4,9], which fetchThread() decodes again.
    for (const MailMessage& message : messages)
        ids.push(message.message_id);
    return json::encode(ids);
}

bool QDMailDatabaseSQL::addMessage(const MailMessage& message) {
    platform::SqlDatabase* database = valid ? openDatabase() : nullptr;
    if (!database)
        return false;
    // adornment_index, attachments and preview can hold structured values and are written as JSON;
    // messageFromRow() turns them back with decodedJson().
    return database->insert(message_table, {
                                               {"message_id", message.message_id},
                                               {"parent_id", message.parent_id},
                                               {"is_read", message.is_read},
                                               {"profile_image_idx", message.profile_image_idx},
                                               {"adornment_index", json::encode(message.adornment_index)},
                                               {"alliance_tag", message.alliance_tag},
                                               {"hero_id", message.hero_id},
                                               {"hero_level", message.hero_level},
                                               {"reply_to_id", message.reply_to_id},
                                               {"sender", message.from},
                                               {"subject", message.subject},
                                               {"body", message.body},
                                               {"timestamp", message.timestamp},
                                               {"language", message.language},
                                               {"original_language", message.original_language},
                                               {"allow_translation", message.allow_translation},
                                               {"attachments_json", json::encode(message.attachments)},
                                               {"preview_json", json::encode(message.preview)},
                                           });
}

bool QDMailDatabaseSQL::removeMessage(std::int64_t messageId) {
    platform::SqlDatabase* database = valid ? openDatabase() : nullptr;
    return database && database->remove(message_table, {{"message_id", messageId}});
}

bool QDMailDatabaseSQL::hasRow(const std::string& table, std::string_view column, std::int64_t id) {
    // The selected 1 is a number, so bound() has a value exactly when a row was found. Table and
    // column names come from this class, while the id is passed as a parameter.
    return bound(fmt::format("SELECT 1 FROM `{}` WHERE `{}` = ? LIMIT 1", table, column), {id}).has_value();
}

bool QDMailDatabaseSQL::containsMessage(std::int64_t messageId) {
    return hasRow(message_table, "message_id", messageId);
}

// Asks the table and not thread_keys, so it also finds a thread saved since the last sync().
bool QDMailDatabaseSQL::containsThread(std::int64_t threadId) {
    return hasRow(thread_table, "id", threadId);
}

// Writes to the tables alone: thread_keys stays as it was, so a new thread has a position only
// after the next sync().
void QDMailDatabaseSQL::saveThread(const QDThread* thread) {
    platform::SqlDatabase* database = valid ? openDatabase() : nullptr;
    if (!thread || !database)
        return;
    // One transaction covers the thread row and its messages, so the list of ids and the messages
    // it names are written together.
    database->transaction([&] {
        // `first` is stored by its id alone; its own row is written here only if it is also among
        // `messages`.
        database->insert(thread_table, {
                                           {"id", thread->id},
                                           {"messages_json", _getMessageIds(thread->messages)},
                                           {"first_id", thread->first ? Value(thread->first->message_id) : Value()},
                                           {"more", thread->more},
                                           {"timestamp", thread->timestamp},
                                       });
        for (const MailMessage& message : thread->messages)
            addMessage(message);
        return true;
    });
}

std::optional<QDThread> QDMailDatabaseSQL::fetchThread(std::int64_t threadId) {
    platform::SqlDatabase* database = valid ? openDatabase() : nullptr;
    if (!database)
        return std::nullopt;
    const auto rows = database->select(thread_table, {{"id", threadId}});
    if (!rows || rows->empty())
        return std::nullopt;
    const Value& row = rows->front();
    const std::optional<Value> decoded = json::decode(row["messages_json"_k].view());
    // A thread whose list of ids cannot be read counts as not found.
    if (!decoded || !decoded->isTable())
        return std::nullopt;
    std::vector<std::int64_t> ids;
    for (const Value& id : decoded->items())
        ids.push_back(id.integer64());
    // Sorted by id, so the order within the thread does not depend on the order in which the ids
    // were saved.
    stableSort(ids);

    QDThread thread;
    thread.id = row["id"_k].integer64();
    thread.more = row["more"_k].integer();
    thread.timestamp = row["timestamp"_k].integer64();
    thread.first = getMessage(optionalId(row["first_id"_k]));
    // Keeps the whole stored list, while `messages` below holds those whose rows were found, so
    // the two can differ in length.
    thread.message_ids = ids;
    thread.messages = _getMessages(ids);
    return thread;
}

// Deletes the thread row; the rows of its messages stay until removeMessage() or deleteMailbox()
// takes them out. sync() then reads the keys again, so the later threads move down by one
// position.
bool QDMailDatabaseSQL::removeThread(std::int64_t threadId) {
    if (platform::SqlDatabase* database = valid ? openDatabase() : nullptr)
        database->remove(thread_table, {{"id", threadId}});
    std::erase(thread_keys, threadId);
    sync();
    return true;
}

std::optional<QDThread> QDMailDatabaseSQL::removeLast() {
    if (thread_keys.empty())
        return std::nullopt;
    const std::int64_t oldest = thread_keys.front();
    thread_keys.erase(thread_keys.begin());
    // Read before the removal, since the caller gets the whole thread back. With the keys 11, 15
    // and 20, the thread 11 is returned and 15 becomes the oldest.
    std::optional<QDThread> thread = fetchThread(oldest);
    if (!thread)
        return std::nullopt;
    removeThread(thread->id);
    return thread;
}

void QDMailDatabaseSQL::deleteMailbox(int mailboxId) {
    if (platform::SqlDatabase* database = valid ? openDatabase() : nullptr)
        database->transaction([&] {
            // The deletes run in turn and stop at the first that fails, and the transaction gets
            // the combined result. The mailbox table is filtered by id, as it holds a row for each
            // mailbox.
            return database->remove(thread_table) && database->remove(message_table) &&
                   database->remove(mailbox_table, {{"id", mailboxId}});
        });
    // Brings thread_keys and numThreads into line with the tables after the deletion.
    sync();
}

void QDMailDatabaseSQL::updateAllMessagesAsRead() {
    // Changes the table alone. Threads read earlier, such as those kept by MailRows, show their
    // old state until they are read again.
    if (platform::SqlDatabase* database = valid ? openDatabase() : nullptr)
        database->query(fmt::format("UPDATE `{}` SET `is_read` = 1", message_table));
}

void QDMailDatabaseSQL::updateMessagesReadBySender(std::optional<std::string_view> sender) {
    platform::SqlDatabase* database = valid ? openDatabase() : nullptr;
    if (!sender || !database)
        return;
    database->query(fmt::format("UPDATE `{}` SET `is_read` = 1 WHERE `sender` = ?", message_table), {Value(*sender)});
}

// Looks at the first message of each thread, not at its other messages. The lowest flag decides:
// 1, 1 and 0 give 0, so the selection is unread.
bool QDMailDatabaseSQL::isMailboxSelectionRead(const std::vector<std::int64_t>& threadIds) {
    if (threadIds.empty())
        return true;
    std::string marks;
    std::vector<Value> parameters;
    for (const std::int64_t id : threadIds) {
        marks += marks.empty() ? "?" : ", ?";
        parameters.emplace_back(id);
    }
    const std::optional<std::int64_t> lowest =
        bound(fmt::format("SELECT MIN(m.`is_read`) FROM `{}` t JOIN `{}` m ON t.`first_id` = m.`message_id` "
                          "WHERE t.`id` IN ({})",
                          thread_table, message_table, marks),
              parameters);
    // No value means that no selected thread had a stored first message, or that the query failed;
    // both count as read.
    return !lowest || *lowest != 0;
}

std::vector<MailMessage> QDMailDatabaseSQL::findMessages(std::string_view search, std::string_view fields) {
    std::vector<MailMessage> found;
    // Walks a copy of the keys, so the loop does not depend on thread_keys staying unchanged. Each
    // thread is read from the database in turn, so the results come with those of the oldest
    // thread first.
    for (const std::int64_t key : std::vector(thread_keys))
        if (const std::optional<QDThread> thread = fetchThread(key))
            for (MailMessage& message : thread->findMessages(search, fields))
                found.push_back(std::move(message));
    return found;
}

void QDMailDatabaseSQL::saveMailbox(const QDMailbox* mailbox) {
    platform::SqlDatabase* database = valid ? openDatabase() : nullptr;
    if (!mailbox || !database)
        return;
    const MailboxRow row = mailbox->asTable();
    // check_more is stored as 1 or 0, and fetchMailbox() reads a number above 0 as true.
    database->insert(mailbox_table, {{"id", row.id}, {"name", row.name}, {"check_more", row.check_more ? 1 : 0}});
}

std::optional<MailboxRow> QDMailDatabaseSQL::fetchMailbox(std::string_view name, int mailboxId) {
    platform::SqlDatabase* database = valid ? openDatabase() : nullptr;
    if (!database)
        return std::nullopt;
    const auto rows = database->select(mailbox_table, {{"id", mailboxId}});
    // A failed query is logged, while a mailbox that has no row yet is an ordinary case and
    // returns none silently. The row is looked up by id; the name serves the log.
    if (!rows) {
        log::warning("ERROR, UNABLE TO FETCH MAILBOX: %s", mailboxId);
        return std::nullopt;
    }
    if (rows->empty())
        return std::nullopt;
    const Value& row = rows->front();
    if (!row.isTable()) {
        log::warning("ERROR, UNABLE TO FETCH MAILBOX, FIRST MISSING: %s:%s", name, mailboxId);
        return std::nullopt;
    }
    return MailboxRow{
        .id = row["id"_k].integer(),
        .name = row["name"_k].text(),
        .check_more = row["check_more"_k].number() > 0,
    };
}

} // namespace veldrane
