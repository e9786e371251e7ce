#include "framework/settings/DataCache.h"

#include "base/Log.h"
#include "framework/settings/SavedJson.h"
#include "platform/storage/FileManager.h"

namespace veldrane {
namespace {

/// Changes `existing` in place where both are tables; otherwise the update replaces it.
Value merged(const Value& existing, const Value& update) {
    if (!existing.isTable() || !update.isTable())
        return deepCopy(update);
    const Ref<Table> table = existing.table();
    for (const auto& [key, value] : update.fields())
        table->set(key, merged(table->get(key), value));
    for (std::size_t i = 0; i < update.size(); ++i)
        table->setAt(i, merged(table->at(i), update.at(i)));
    return existing;
}

} // namespace

Value DataCache::get(std::string_view fileName) {
    if (!_files.has(fileName))
        _files.set(fileName, SavedJson::read(fileName));
    return _files.get(fileName);
}

bool DataCache::save(std::string_view fileName, const Value& data) {
    if (!data.isTable()) {
        log::warning("Tried to save non-table data in DataCache: %s", data);
        return false;
    }
    const Value contents = merged(get(fileName), data);
    _files.set(fileName, contents);
    return SavedJson::write(fileName, contents);
}

void DataCache::remove(std::string_view fileName) {
    _files.set(fileName, {});
    const auto path = SavedJson::pathOf(fileName);
    if (!path)
        return;
    if (const auto result = platform::FileManager::GetInstance().removeItemAtPath(*path); !result)
        log::error("Error deleting %s: %s", *path, result.error);
}

} // namespace veldrane
