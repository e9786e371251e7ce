#include "framework/settings/PersistentDataStore.h"

#include "base/Errors.h"
#include "base/Log.h"
#include "platform/storage/FileManager.h"

namespace veldrane {
namespace {

std::string pathOf(std::string_view nameSpace) {
    if (!platform::files::isSafeName(nameSpace))
        throw ScriptError(formatText("'%s' cannot name a store", nameSpace));
    // No separator: the stores lie beside the cache directory, so emptying that leaves the player's options alone.
    return platform::FileManager::GetInstance().getCacheDirectory() + std::string(nameSpace);
}

std::string withoutDamagedFile(std::string path) {
    if (platform::SqlDatabase database(path); !database.open() && database.isDamaged()) {
        log::warning("Replacing the damaged store %s", path);
        platform::files::remove(path);
    }
    return path;
}

} // namespace

PersistentDataStore::PersistentDataStore(std::string_view nameSpace)
    : KeyValueDatabase(withoutDamagedFile(pathOf(nameSpace))) {}

} // namespace veldrane
