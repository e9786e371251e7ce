#include "framework/settings/FileCache.h"

#include "base/Runtime.h"
#include "framework/settings/SavedJson.h"
#include "platform/storage/FileManager.h"

namespace veldrane::FileCache {
namespace {

struct Memory final : Singleton<Memory> {
    Table namespaces;
};

Table& namespaces() {
    return Memory::GetInstance().namespaces;
}

Value load(std::string_view nameSpace) {
    if (!namespaces().has(nameSpace)) {
        const Value saved = SavedJson::readObject(nameSpace);
        namespaces().set(nameSpace, saved ? saved : Value::map());
    }
    return namespaces().get(nameSpace);
}

} // namespace

Value Get(std::string_view nameSpace, Key key) {
    const Value entry = load(nameSpace)[key];
    return entry.isTable() ? entry : Value::map();
}

bool Set(std::string_view nameSpace, Key key, const Value& value) {
    const Value entry = Get(nameSpace, key);
    if (value.isTable() && value != entry) {
        entry.table()->merge(*value.table());
        for (std::size_t i = 0; i < value.size(); ++i)
            entry.table()->setAt(i, value.at(i));
    }
    Value entries = load(nameSpace);
    entries.set(key, entry);
    return SavedJson::write(nameSpace, entries);
}

void Flush(std::string_view nameSpace) {
    if (const auto path = SavedJson::pathOf(nameSpace))
        platform::FileManager::GetInstance().removeItemAtPath(*path);
    FlushMemory(nameSpace);
}

void Flush(std::string_view nameSpace, Key key) {
    FlushMemory(nameSpace, key);
}

void FlushMemory() {
    namespaces().clear();
}

void FlushMemory(std::string_view nameSpace) {
    namespaces().set(nameSpace, Value::map());
}

void FlushMemory(std::string_view nameSpace, Key key) {
    if (Value entries = namespaces().get(nameSpace))
        entries.set(key, Value::map());
}

} // namespace veldrane::FileCache
