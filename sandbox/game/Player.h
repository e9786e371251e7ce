#pragma once

#include "base/Value.h"

#include <set>
#include <string>
#include <vector>

namespace veldrane::sandbox {

/// One player's state. Rules change the records freely; `commit` finds out what changed.
class Player {
public:
    /// Reads the player from that file, if it is there. Throws when it is there and unusable.
    Player(int id, std::string path);

    int id() const { return _id; }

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

    /// Saves the changes since the last commit and returns the messages that tell the client of them. Throws when it
    /// cannot save.
    std::vector<Value> commit();
    void rollBack();

private:
    Value _deltas() const;
    Value _classDeltas(const std::string& classKey) const;

    int _id;
    std::string _path;
    Value _state;
    Value _committed;
    std::vector<Value> _messages;
    std::set<std::string> _classesToSend;
    std::set<std::string> _knownClasses;
};

} // namespace veldrane::sandbox
