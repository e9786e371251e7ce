#pragma once

#include "base/Runtime.h"
#include "base/Value.h"

#include <string_view>

namespace veldrane {

/// JSON files in the documents directory that only ever grow, each with a copy in memory.
class DataCache final : public Singleton<DataCache> {
public:
    /// Absent when the file is missing or damaged.
    Value get(std::string_view fileName);
    /// Merges the table into the file's value at every depth. Returns whether the file was written; the memory copy
    /// changes either way.
    bool save(std::string_view fileName, const Value& data);
    void remove(std::string_view fileName);

private:
    Table _files;
};

} // namespace veldrane
