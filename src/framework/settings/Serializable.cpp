#include "framework/settings/Serializable.h"

#include "base/Json.h"
#include "base/Log.h"
#include "framework/engine/ZRConfig.h"
#include "framework/settings/SavedJson.h"
#include "platform/storage/FileManager.h"

namespace veldrane {

Serializable::Serializable(std::string name, Scope scope)
    : _outFile(std::move(name)), _prependEnvironment(scope == Scope::PerEnvironment) {}

std::optional<std::string> Serializable::getFullFilePath() const {
    return SavedJson::pathOf(prefixedFileName());
}

void Serializable::unserialize() {
    if (const Value saved = SavedJson::readObject(prefixedFileName()))
        _members.table()->merge(*saved.table());
}

bool Serializable::serialize() const {
    const auto path = getFullFilePath();
    if (!path)
        return false;
    Value contents = _members.table()->copy();
    contents.set("_outFile"_k, _outFile);
    contents.set("_prependEnvironment"_k, _prependEnvironment);
    const platform::FileResult result = platform::FileManager::GetInstance().write(*path, json::encode(contents));
    if (!result)
        log::warning("Error opening serializable file for writing [%s] Error: %s", *path, result.error);
    return static_cast<bool>(result);
}

std::string Serializable::prefixedFileName() const {
    return _prependEnvironment ? ZRConfig::text("environment"_k) + "-" + getFileName() : getFileName();
}

} // namespace veldrane
