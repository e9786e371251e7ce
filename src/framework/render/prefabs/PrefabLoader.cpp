#include "framework/render/prefabs/PrefabLoader.h"

#include "base/NotBuilt.h"
#include "platform/audio/Bank.h"
#include "platform/scenegraph/prefab/PrefabManager.h"

#include <memory>

namespace veldrane {

int PrefabLoader::LoadPrefab(Callback callback, std::string filename, PrefabLoadOptions options) {
    NOT_BUILT("PrefabLoader::LoadPrefab: content sync, translation, audio banks and the cache");
    const auto requestId = std::make_shared<int>();
    const auto deliver = [requestId, callback = std::move(callback)](Ref<scenegraph::Node> node) {
        callback({std::move(node), *requestId});
    };
    return *requestId = scenegraph::PrefabManager::GetInstance().requestPrefabInstance(deliver, std::move(filename),
                                                                                       options.copyTopNodeData);
}

void PrefabLoader::CancelPrefabLoad(std::string_view filename, int requestId) {
    if (auto* manager = scenegraph::PrefabManager::Existing())
        manager->cancelPrefabInstanceRequest(filename, requestId);
}

} // namespace veldrane
