/*
 * Loads prototypes through Assets, and answers an instance request one frame after it was made.
 * Until then the request waits in a map under its id, so cancelling one means erasing its entry.
 */
#include "platform/scenegraph/prefab/PrefabManager.h"

#include "platform/app/Application.h"
#include "platform/scenegraph/assets/Assets.h"

namespace veldrane::scenegraph {

Ref<const PrefabPrototype> PrefabManager::getPrototype(std::string_view file) {
    return Assets::GetInstance().load<PrefabPrototype>(file);
}

int PrefabManager::requestPrefabInstance(InstanceCallback callback, std::string file, bool copyTopNodeData) {
    const int id = ++_lastRequestId;
    _requests[id] = {std::move(callback), std::move(file), copyTopNodeData};
    platform::Application::GetInstance().callNextFrame(_lifetime.guard([this, id] { complete(id); }));
    return id;
}

void PrefabManager::cancelPrefabInstanceRequest(std::string_view file, int requestId) {
    if (const auto found = _requests.find(requestId); found != _requests.end() && found->second.file == file)
        _requests.erase(found);
}

void PrefabManager::complete(int requestId) {
    // The entry leaves the map before the callback runs, so the callback may add, cancel or clear
    // requests while its own stays alive here. A cancelled id finds nothing.
    const auto entry = _requests.extract(requestId);
    if (!entry)
        return;
    const Request& request = entry.mapped();
    const Ref<const PrefabPrototype> prototype = getPrototype(request.file);
    request.callback(prototype ? prototype->createInstance(request.copyTopNodeData) : nullptr);
}

} // namespace veldrane::scenegraph
