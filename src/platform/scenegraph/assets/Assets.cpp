#include "platform/scenegraph/assets/Assets.h"

#include "base/Log.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/gfx/TextureCache.h"
#include "platform/scenegraph/assets/AssetData.h"
#include "platform/storage/FileManager.h"

namespace veldrane::scenegraph {

Assets::Assets()
    : _memoryWarning(ZRNotificationCenter::GetInstance().addObserver(platform::notifications::kApplicationMemoryWarning,
                                                                     [this] { purge(); })) {}

void Assets::setPlaceholdersEnabled(bool enabled) {
    _placeholdersEnabled = enabled;
    gfx::TextureCache::GetInstance().setPlaceholdersEnabled(enabled);
}

void Assets::purge() {
    for (auto& [type, assets] : _loaded)
        std::erase_if(assets, [](const auto& entry) { return entry.second && entry.second->useCount() == 1; });
}

Ref<const Object> Assets::load(std::type_index type, std::string_view name, Parser parse) {
    if (name.empty())
        return {};
    auto& assets = _loaded[type];
    if (const auto found = assets.find(name); found != assets.end())
        return found->second;

    const std::optional<std::string> text = platform::FileManager::GetInstance().readContent(name);
    if (!text) {
        if (_reportedMissing.emplace(name).second)
            log::warning("Missing asset '%s'", name);
        return {};
    }

    Ref<const Object> asset;
    try {
        asset = parse(*text);
    } catch (const AssetError& error) {
        log::error("Malformed asset '%s': %s", name, error.what());
    }
    return assets[std::string(name)] = asset;
}

} // namespace veldrane::scenegraph
