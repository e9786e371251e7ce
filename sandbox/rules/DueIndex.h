#pragma once

#include "sandbox/game/Kingdom.h"

#include <functional>
#include <string>
#include <vector>

namespace veldrane::sandbox {

/// Finds the shared records of one class whose time has come, without a walk of them all: each is filed under the
/// minute in which its time falls. The index record "MINUTE.KEY" stands for the record KEY, the record KEY of the
/// index's `_of` class names that entry, and the index record "settled" holds the first minute that may still hold
/// one. Once a tick reads one or two minutes.
class DueIndex {
public:
    /// The key of a record of the class, from its fields.
    using KeyOf = std::function<std::string(const Value& record)>;

    DueIndex(std::string recordClass, std::string timeField, std::string index, KeyOf keyOf);

    /// Files the record under the minute of its time, in place of where it stood.
    void file(Kingdom& kingdom, const Value& record) const;
    /// Files the record under no minute.
    void unfile(Kingdom& kingdom, const Value& record) const;
    /// The records whose time has come by `now`, each once, from the minutes not yet settled. A kingdom that kept
    /// such records before they were filed has them all filed first.
    std::vector<Value> due(Kingdom& kingdom, double now) const;

private:
    std::string _recordClass;
    std::string _timeField;
    std::string _index;
    std::string _entryOf;
    KeyOf _keyOf;
};

} // namespace veldrane::sandbox
