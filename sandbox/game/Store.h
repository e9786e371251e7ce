#pragma once

#include "base/Value.h"
#include "platform/storage/SqlDatabase.h"

#include <optional>
#include <string>
#include <vector>

namespace veldrane::sandbox {

/// One player as the store keeps it.
struct SavedPlayer {
    /// Class key → record key → fields.
    Value records;
    Value notes;
    bool isBot = false;
};

/// One record of a player, or of what the players share; absent fields remove it.
struct StoredRecord {
    std::string classKey;
    std::string key;
    Value fields;
};

/// The sandbox's whole state in one SQLite database. Every change is made between `begin` and `commit`; a failed
/// statement throws, so that the caller takes the transaction back with `rollBack`.
class Store {
public:
    /// The form of the tables that this sandbox writes. A database of a later form is not read.
    static constexpr int kForm = 1;

    /// Opens the database at that path, or makes a new one. A file that is no database, or one of a newer form, is
    /// set aside beside it and logged. Throws when no database can be had there.
    explicit Store(const std::string& path);

    /// Whether the database was made by this start, so that the kingdom is still to be made.
    bool isNew() const { return _isNew; }

    void begin();
    void commit();
    void rollBack();

    /// Absent when there is none.
    std::optional<SavedPlayer> player(int id);
    void addPlayer(int id, bool isBot);
    void removePlayer(int id);
    /// Writes these records of the player; a record with absent fields is removed.
    void savePlayerRecords(int id, const std::vector<StoredRecord>& records);
    /// Writes the notes, and the digests that find the player by token or credential.
    void savePlayerNotes(int id, const Value& notes);
    std::optional<int> playerByToken(const std::string& digest);
    std::optional<int> playerByCredential(const std::string& digest);
    std::vector<int> playerIds(std::optional<bool> bots = std::nullopt);
    bool isBot(int id);

    /// Absent when there is none.
    Value sharedRecord(const std::string& classKey, const std::string& key);
    /// In key order.
    /// In key order; the first `limit` alone when it is not 0.
    std::vector<StoredRecord> sharedRecords(const std::string& classKey, const std::string& keyPrefix,
                                            std::size_t limit = 0);
    void saveSharedRecord(const StoredRecord& record);
    void removeSharedRecords();

    /// Small values of the kingdom by name: its settings, the clock, the highest id given.
    std::optional<std::string> setting(const std::string& name);
    void setSetting(const std::string& name, const std::string& value);

    std::optional<std::uint64_t> diceState(const std::string& purpose);
    void saveDiceState(const std::string& purpose, std::uint64_t state);
    void removeDice();

    /// When each bot has its next turn.
    void scheduleBot(int id, double time);
    /// The bots whose turn has come by `time`, earliest first.
    std::vector<int> dueBots(double time, int limit);

    void addBotAct(const Value& act);
    void removeBotActs();
    /// The latest, oldest first.
    std::vector<Value> botActs(int limit);

    /// Has the process die as a kill would at the `count`th statement that writes from now on, before it runs, so
    /// that a test can prove that the database is whole after a kill at any point.
    void dieAtWrite(int count) { _writesBeforeDeath = count; }

private:
    std::vector<platform::SqlDatabase::Row> _query(const std::string& sql, const std::vector<Value>& parameters = {});
    void _createTables();

    platform::SqlDatabase _database;
    bool _isNew = false;
    int _writesBeforeDeath = 0;
};

} // namespace veldrane::sandbox
