/*
 * Keeps players, shared records, settings, dice states and bot turns as rows of one SQLite file,
 * with tables of fields stored as JSON text. The constructor opens the file or sets it aside,
 * judges whether the kingdom is new and then makes the tables. Statements run through `_query`,
 * which throws on failure, apart from the constructor's form check and `rollBack`. Outside the
 * table setup, the methods that write open no transaction of their own, so a caller wraps them in
 * `begin` and `commit`.
 */
#include "sandbox/game/Store.h"

#include "base/Json.h"
#include "base/Log.h"
#include "platform/storage/Files.h"

#include <csignal>
#include <stdexcept>

namespace veldrane::sandbox {
namespace {

namespace files = platform::files;

// These run in order at every start. `IF NOT EXISTS` leaves a table that is already there as it
// is, so a column added to a line here does not reach an existing database by itself.
constexpr const char* kTables[] = {
    "CREATE TABLE IF NOT EXISTS players (id INTEGER PRIMARY KEY, is_bot INT NOT NULL, token_digest TEXT, "
    "notes TEXT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS players_by_token ON players (token_digest)",
    "CREATE INDEX IF NOT EXISTS players_by_kind ON players (is_bot, id)",
    "CREATE TABLE IF NOT EXISTS player_records (user_id INT NOT NULL, class TEXT NOT NULL, key TEXT NOT NULL, "
    "fields TEXT NOT NULL, PRIMARY KEY (user_id, class, key)) WITHOUT ROWID",
    "CREATE TABLE IF NOT EXISTS credentials (digest TEXT PRIMARY KEY, user_id INT NOT NULL) WITHOUT ROWID",
    "CREATE TABLE IF NOT EXISTS shared_records (class TEXT NOT NULL, key TEXT NOT NULL, fields TEXT NOT NULL, "
    "PRIMARY KEY (class, key)) WITHOUT ROWID",
    "CREATE TABLE IF NOT EXISTS settings (name TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID",
    "CREATE TABLE IF NOT EXISTS dice (purpose TEXT PRIMARY KEY, state TEXT NOT NULL) WITHOUT ROWID",
    "CREATE TABLE IF NOT EXISTS bot_turns (user_id INTEGER PRIMARY KEY, next_turn REAL NOT NULL)",
    "CREATE INDEX IF NOT EXISTS bot_turns_by_time ON bot_turns (next_turn, user_id)",
    "CREATE TABLE IF NOT EXISTS bot_acts (seq INTEGER PRIMARY KEY AUTOINCREMENT, act TEXT NOT NULL)",
};

/// How many of the bots' acts are kept for the `kingdom` control.
constexpr int kKeptActs = 1000;

/// The smallest text that is greater than every text that begins with `prefix`; empty when there is none.
std::string pastPrefix(std::string prefix) {
    // A trailing 0xff byte cannot be raised, so it is dropped and the byte before it is raised
    // instead: "ab" gives "ac", and "a" followed by 0xff gives "b". A prefix that is empty or all
    // 0xff ends up empty, which `sharedRecords` takes as no upper bound.
    while (!prefix.empty() && static_cast<unsigned char>(prefix.back()) == 0xff)
        prefix.pop_back();
    if (!prefix.empty())
        prefix.back() = static_cast<char>(static_cast<unsigned char>(prefix.back()) + 1);
    return prefix;
}

Value decodeFields(const Value& text) {
    Value fields = json::decode(text.view()).value_or(Value());
    return json::isObject(fields) ? fields : Value::map();
}

/// Moves the database and its log out of the way, so that a new one can be made in its place.
void setAside(const std::string& path, const std::string& why) {
    const std::string asidePath = path + ".broken";
    log::error("Set the kingdom's database aside as %s and made a new kingdom: %s", asidePath, why);
    // SQLite finds the log files by the database's name. They move along under matching names,
    // "k.db-wal" to "k.db.broken-wal", since a log left behind would lie beside the new database
    // made at the same path.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        if (!files::isFile(path + suffix))
            continue;
        if (const auto moved = files::move(path + suffix, asidePath + suffix); !moved)
            throw std::runtime_error(moved.error);
    }
}

} // namespace

Store::Store(const std::string& path) : _database(path) {
    // Asked before `open`, which may make the file.
    const bool existed = files::isFile(path);
    if (!_database.open()) {
        if (!_database.isDamaged())
            throw std::runtime_error("The database " + path + " cannot be opened");
        setAside(path, "it is not a database");
        if (!_database.open())
            throw std::runtime_error("The database " + path + " cannot be made");
    }
    // SQLite gives 0 for a database that never had its version set, so a fresh file passes the
    // check below; with `kForm` at 1, a file marked 2 is set aside.
    const auto form = _database.query("PRAGMA user_version");
    if (!form) {
        _database.close();
        setAside(path, "it cannot be read");
        if (!_database.open())
            throw std::runtime_error("The database " + path + " cannot be made");
    } else if (const int found = form->at(0).at(0).integer(); found > kForm) {
        _database.close();
        setAside(path, "its form " + std::to_string(found) + " is newer than " + std::to_string(kForm));
        if (!_database.open())
            throw std::runtime_error("The database " + path + " cannot be made");
    }
    // The whole of a kingdom of some thousand players fits in memory, which spares a read from the file for each.
    _query("PRAGMA cache_size = -65536");
    // Judged before `_createTables`, which would make the `settings` table and hide its absence.
    // The order of the tests matters too: `setting` throws when that table is missing, so it is
    // asked last. After a file was set aside `existed` is still true, and the missing table marks
    // its successor as new.
    _isNew = !existed || _query("SELECT count(*) FROM sqlite_master WHERE name = 'settings'").at(0).at(0) == 0 ||
             !setting("kingdom");
    _createTables();
}

void Store::_createTables() {
    begin();
    try {
        for (const char* statement : kTables)
            _query(statement);
        // SQLite keeps this number in the database file and takes it back with the transaction, so
        // the mark and the tables appear together or not at all.
        _query("PRAGMA user_version = " + std::to_string(kForm));
        commit();
    } catch (...) {
        rollBack();
        throw;
    }
}

void Store::begin() {
    // `IMMEDIATE` takes SQLite's write lock now rather than at the first write, so a lock held
    // elsewhere fails here, before any work is done.
    _query("BEGIN IMMEDIATE");
}

void Store::commit() {
    _query("COMMIT");
}

// Goes past `_query`, so a failed ROLLBACK does not throw over the error that led here, as in
// `_createTables`.
void Store::rollBack() {
    // After some failures SQLite has already ended the transaction itself.
    _database.query("ROLLBACK");
}

std::optional<SavedPlayer> Store::player(int id) {
    const auto found = _query("SELECT is_bot, notes FROM players WHERE id = ?", {id});
    if (found.empty())
        return std::nullopt;
    SavedPlayer player{.records = Value::map(), .notes = decodeFields(found[0][1]), .isBot = found[0][0].number() != 0};
    for (const auto& row : _query("SELECT class, key, fields FROM player_records WHERE user_id = ?", {id})) {
        const std::string classKey = row[0].text();
        if (!player.records[classKey].isTable())
            player.records.set(classKey, Value::map());
        Value(player.records[classKey]).set(row[1].text(), decodeFields(row[2]));
    }
    return player;
}

void Store::addPlayer(int id, bool isBot) {
    _query("INSERT INTO players (id, is_bot, notes) VALUES (?, ?, '{}')", {id, isBot});
}

void Store::removePlayer(int id) {
    for (const char* table : {"player_records", "credentials", "bot_turns"})
        _query(std::string("DELETE FROM ") + table + " WHERE user_id = ?", {id});
    _query("DELETE FROM players WHERE id = ?", {id});
}

void Store::savePlayerRecords(int id, const std::vector<StoredRecord>& records) {
    for (const StoredRecord& record : records) {
        if (record.fields.isTable())
            _query("INSERT OR REPLACE INTO player_records (user_id, class, key, fields) VALUES (?, ?, ?, ?)",
                   {id, record.classKey, record.key, json::encode(record.fields)});
        else
            _query("DELETE FROM player_records WHERE user_id = ? AND class = ? AND key = ?",
                   {id, record.classKey, record.key});
    }
}

void Store::savePlayerNotes(int id, const Value& notes) {
    _query("UPDATE players SET notes = ?, token_digest = ? WHERE id = ?",
           {json::encode(notes), notes["token_digest"].optionalText(), id});
    // The digests are written anew from the notes, so one that has left the notes no longer finds
    // the player. Since `digest` is the primary key, a digest filed under another player moves to
    // this one.
    _query("DELETE FROM credentials WHERE user_id = ?", {id});
    for (const Value& digest : notes["credential_digests"].items())
        _query("INSERT OR REPLACE INTO credentials (digest, user_id) VALUES (?, ?)", {digest.text(), id});
}

std::optional<int> Store::playerByToken(const std::string& digest) {
    // The index on `token_digest` is not unique; if several players share a digest, the lowest id
    // is answered.
    const auto found = _query("SELECT id FROM players WHERE token_digest = ? ORDER BY id LIMIT 1", {digest});
    return found.empty() ? std::nullopt : std::optional(found[0][0].integer());
}

std::optional<int> Store::playerByCredential(const std::string& digest) {
    const auto found = _query("SELECT user_id FROM credentials WHERE digest = ?", {digest});
    return found.empty() ? std::nullopt : std::optional(found[0][0].integer());
}

std::vector<int> Store::playerIds(std::optional<bool> bots) {
    std::vector<int> ids;
    const auto rows = bots ? _query("SELECT id FROM players WHERE is_bot = ? ORDER BY id", {*bots})
                           : _query("SELECT id FROM players ORDER BY id");
    for (const auto& row : rows)
        ids.push_back(row[0].integer());
    return ids;
}

bool Store::isBot(int id) {
    const auto found = _query("SELECT is_bot FROM players WHERE id = ?", {id});
    return !found.empty() && found[0][0].number() != 0;
}

Value Store::sharedRecord(const std::string& classKey, const std::string& key) {
    const auto found = _query("SELECT fields FROM shared_records WHERE class = ? AND key = ?", {classKey, key});
    return found.empty() ? Value() : decodeFields(found[0][0]);
}

std::vector<StoredRecord> Store::sharedRecords(const std::string& classKey, const std::string& keyPrefix,
                                               std::size_t limit) {
    // The range runs from the prefix up to, but not including, `end`: for "ab" it takes "ab" and
    // "ab7" and stops before "ac". A range on the key lets SQLite use the primary key for both the
    // search and the order.
    const std::string end = pastPrefix(keyPrefix);
    // SQLite reads a negative limit as none.
    const Value rowLimit = limit == 0 ? Value(-1) : Value(static_cast<double>(limit));
    const auto rows =
        end.empty() ? _query("SELECT key, fields FROM shared_records WHERE class = ? AND key >= ? ORDER BY key LIMIT ?",
                             {classKey, keyPrefix, rowLimit})
                    : _query("SELECT key, fields FROM shared_records WHERE class = ? AND key >= ? AND key < ? "
                             "ORDER BY key LIMIT ?",
                             {classKey, keyPrefix, end, rowLimit});
    std::vector<StoredRecord> records;
    for (const auto& row : rows)
        records.push_back({classKey, row[0].text(), decodeFields(row[1])});
    return records;
}

void Store::saveSharedRecord(const StoredRecord& record) {
    if (record.fields.isTable())
        _query("INSERT OR REPLACE INTO shared_records (class, key, fields) VALUES (?, ?, ?)",
               {record.classKey, record.key, json::encode(record.fields)});
    else
        _query("DELETE FROM shared_records WHERE class = ? AND key = ?", {record.classKey, record.key});
}

void Store::removeSharedRecords() {
    _query("DELETE FROM shared_records");
}

std::optional<std::string> Store::setting(const std::string& name) {
    const auto found = _query("SELECT value FROM settings WHERE name = ?", {name});
    return found.empty() ? std::nullopt : std::optional(found[0][0].text());
}

void Store::setSetting(const std::string& name, const std::string& value) {
    _query("INSERT OR REPLACE INTO settings (name, value) VALUES (?, ?)", {name, value});
}

std::optional<std::uint64_t> Store::diceState(const std::string& purpose) {
    const auto found = _query("SELECT state FROM dice WHERE purpose = ?", {purpose});
    if (found.empty())
        return std::nullopt;
    return std::stoull(found[0][0].text());
}

void Store::saveDiceState(const std::string& purpose, std::uint64_t state) {
    // As text: SQLite's integers are signed.
    _query("INSERT OR REPLACE INTO dice (purpose, state) VALUES (?, ?)", {purpose, std::to_string(state)});
}

void Store::removeDice() {
    _query("DELETE FROM dice");
}

void Store::scheduleBot(int id, double time) {
    _query("INSERT OR REPLACE INTO bot_turns (user_id, next_turn) VALUES (?, ?)", {id, time});
}

// Only reads: a bot stays due until `scheduleBot` replaces its one row with a later time, or the
// player is removed.
std::vector<int> Store::dueBots(double time, int limit) {
    std::vector<int> ids;
    for (const auto& row : _query(
             "SELECT user_id FROM bot_turns WHERE next_turn <= ? ORDER BY next_turn, user_id LIMIT ?", {time, limit}))
        ids.push_back(row[0].integer());
    return ids;
}

void Store::addBotAct(const Value& act) {
    _query("INSERT INTO bot_acts (act) VALUES (?)", {json::encode(act)});
    // Trims after each insert: once `seq` reaches 1500, rows up to 500 go and the last 1000 stay.
    _query("DELETE FROM bot_acts WHERE seq <= (SELECT max(seq) FROM bot_acts) - ?", {kKeptActs});
}

void Store::removeBotActs() {
    _query("DELETE FROM bot_acts");
}

std::vector<Value> Store::botActs(int limit) {
    std::vector<Value> acts;
    // The inner query takes the newest rows and the outer one turns them back into the order they
    // were added: of rows 1 to 10 with a limit of 3 it gives 8, 9, 10.
    for (const auto& row :
         _query("SELECT act FROM (SELECT seq, act FROM bot_acts ORDER BY seq DESC LIMIT ?) ORDER BY seq", {limit}))
        acts.push_back(decodeFields(row[0]));
    return acts;
}

std::vector<platform::SqlDatabase::Row> Store::_query(const std::string& sql, const std::vector<Value>& parameters) {
    if (_writesBeforeDeath > 0 && !sql.starts_with("SELECT") && --_writesBeforeDeath == 0)
        std::raise(SIGKILL);
    auto rows = _database.query(sql, parameters);
    // The text is cut at the first space from index 20 on, so the error shows the kind of
    // statement, such as "INSERT OR REPLACE INTO", and no parameter values; a short one such as
    // COMMIT stays whole.
    if (!rows)
        throw std::runtime_error("The kingdom's database failed: " + sql.substr(0, sql.find(' ', 20)));
    return std::move(*rows);
}

} // namespace veldrane::sandbox
