#pragma once

#include "base/Value.h"
#include "sandbox/game/Store.h"

#include <set>
#include <string>
#include <vector>

namespace veldrane::sandbox {

/// One player's state, a bot's or a client's. Rules change the records freely; `commit` finds out what changed.
class Player {
public:
    /// A player as the store keeps it.
    Player(int id, const SavedPlayer& saved);
    /// Reads a player saved in the form of a JSON file, `{"records": {...}, "notes": {...}}`. Throws when the file is
    /// there and unusable.
    static SavedPlayer ReadFile(const std::string& path);

    int id() const { return _id; }
    bool isBot() const { return _isBot; }

    /// The record itself, for reading and changing; absent when there is none.
    Value record(Key classKey, Key recordKey) const { return _state["records"][classKey][recordKey]; }
    /// A map from record key to record.
    Value records(Key classKey) const { return _state["records"][classKey]; }
    /// Writes these fields, making the record if need be, and returns it. A field given as `false` is cleared.
    Value set(Key classKey, Key recordKey, const Value& fields);
    void remove(Key classKey, Key recordKey);
    /// A map that is saved with the player and never sent.
    Value notes() const { return _state["notes"]; }

    /// These follow the deltas of the same commit.
    void pushEvent(const std::string& name, const Value& payload = {});
    void pushMessage(const std::string& type, const Value& data);
    /// Has the next commit send every record of the class.
    void sendClass(const std::string& classKey) { _classesToSend.insert(classKey); }
    /// A new client knows no record yet.
    void beginSession() { _knownClasses.clear(); }

    /// What has changed since the last commit, for the store to write: changed records (absent fields for one that
    /// is gone) and whether the notes changed.
    std::vector<StoredRecord> changedRecords() const;
    bool notesChanged() const;
    /// Takes the changes as saved and returns the messages that tell the client of them. It is given what
    /// `changedRecords` and `notesChanged` found, with nothing changed since.
    std::vector<Value> commit(const std::vector<StoredRecord>& changed, bool notesChanged);
    void rollBack();

private:
    Value _deltas(const std::vector<StoredRecord>& changed) const;
    Value _classDeltas(const std::string& classKey, const std::vector<const StoredRecord*>* changed) const;
    void _takeAsCommitted(const std::vector<StoredRecord>& changed, bool notesChanged);

    int _id;
    bool _isBot = false;
    Value _state;
    Value _committed;
    std::vector<Value> _messages;
    std::set<std::string> _classesToSend;
    std::set<std::string> _knownClasses;
};

} // namespace veldrane::sandbox
