#pragma once

#include "platform/storage/SqlDatabase.h"

namespace veldrane::platform {

/// Texts by key in one file. Every change is written at once.
class KeyValueDatabase {
public:
    /// Opens or creates the file. If that fails, nothing is found and every change fails.
    explicit KeyValueDatabase(std::string path);

    bool isOpen() const { return _database.isOpen(); }
    std::optional<std::string> get(std::string_view key);
    bool set(std::string_view key, std::string_view value);
    /// Removing a key that is not there is a success.
    bool remove(std::string_view key);

private:
    SqlDatabase _database;
};

} // namespace veldrane::platform
