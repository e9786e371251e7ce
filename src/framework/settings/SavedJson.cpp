#include "framework/settings/SavedJson.h"

#include "base/Json.h"
#include "base/Log.h"
#include "platform/storage/FileManager.h"

namespace veldrane::SavedJson {

using platform::FileManager;

std::optional<std::string> pathOf(std::string_view name) {
    auto path = platform::files::pathFor(FileManager::GetInstance().getDocumentDirectory(), name);
    if (!path)
        log::error("Refusing the file name '%s'", name);
    return path;
}

Value read(std::string_view name) {
    const auto path = pathOf(name);
    const auto text = path ? FileManager::GetInstance().read(*path) : std::nullopt;
    if (!text)
        return {};
    std::string error;
    const auto value = json::decode(*text, &error);
    if (!value)
        log::warning("Ignoring the damaged file %s: %s", name, error);
    return value.value_or(Value());
}

Value readObject(std::string_view name) {
    Value value = read(name);
    if (value.isAbsent() || (value.isTable() && !value.isList()))
        return value;
    log::warning("Ignoring the damaged file %s: not an object", name);
    return {};
}

bool write(std::string_view name, const Value& value) {
    const auto path = pathOf(name);
    if (!path)
        return false;
    const platform::FileResult result = FileManager::GetInstance().write(*path, json::encode(value));
    if (!result)
        log::warning("Could not write %s: %s", name, result.error);
    return static_cast<bool>(result);
}

} // namespace veldrane::SavedJson
