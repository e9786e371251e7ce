#pragma once

#include "base/Value.h"

#include <string_view>

/// Small tables by namespace and key that outlast the run. A namespace is one JSON file in the documents directory,
/// read on first use and written whole by every Set.
namespace veldrane::FileCache {

/// The cached table itself, so the next Set in the namespace saves changes made to it. For a key that was never set,
/// an empty table that is not kept.
Value Get(std::string_view nameSpace, Key key);
/// Lays the fields of `value` over those of the key's table. Returns whether the file was written; the memory copy
/// changes either way.
bool Set(std::string_view nameSpace, Key key, const Value& value);

/// Removes the namespace's file and empties its memory copy.
void Flush(std::string_view nameSpace);
/// Empties the key in memory only: the file keeps it until the next Set in the namespace.
void Flush(std::string_view nameSpace, Key key);

/// Forgets every namespace, so that each is read again.
void FlushMemory();
/// The namespace is empty from now on; its file is not read again.
void FlushMemory(std::string_view nameSpace);
void FlushMemory(std::string_view nameSpace, Key key);

} // namespace veldrane::FileCache
