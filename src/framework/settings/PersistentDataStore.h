#pragma once

#include "platform/storage/KeyValueDatabase.h"

#include <string_view>

namespace veldrane {

/// Texts by key that outlast the run, one database for each namespace. Every change is written at once.
class PersistentDataStore final : public platform::KeyValueDatabase {
public:
    /// A damaged store starts empty. Throws ScriptError for a namespace that is not a plain file name.
    explicit PersistentDataStore(std::string_view nameSpace);
};

} // namespace veldrane
