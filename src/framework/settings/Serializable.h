#pragma once

#include "base/Value.h"

#include <optional>
#include <string>

namespace veldrane {

/// Named members that their owner saves to a JSON file and loads back: set the defaults, unserialize(), and
/// serialize() after each change that should last.
class Serializable {
public:
    /// A file that is not shared is kept apart for each server environment.
    enum class Scope { PerEnvironment, Shared };

    explicit Serializable(std::string name, Scope scope = Scope::PerEnvironment);

    Value get(Key member) const { return _members[member]; }
    void set(Key member, Value value) { _members.set(member, std::move(value)); }

    std::string getFileName() const { return _outFile + ".json"; }
    /// For the environment of this moment. Nothing if that name would lead out of the documents directory.
    std::optional<std::string> getFullFilePath() const;

    /// Members that the file does not hold keep their values.
    void unserialize();
    bool serialize() const;

private:
    std::string prefixedFileName() const;

    std::string _outFile;
    bool _prependEnvironment;
    Value _members = Value::map();
};

} // namespace veldrane
