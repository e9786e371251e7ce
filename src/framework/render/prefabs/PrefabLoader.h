#pragma once

#include "base/Ref.h"

#include <functional>
#include <map>
#include <string>

namespace veldrane {

namespace audio {
class Bank;
}
namespace scenegraph {
class Node;
}

struct LoadedPrefab {
    /// Empty when the prefab cannot be had.
    Ref<scenegraph::Node> node;
    int requestId = 0;
    /// The audio banks that the prefab lists, by name.
    std::map<std::string, Ref<audio::Bank>> banks = {};
};

struct PrefabLoadOptions {
    bool copyTopNodeData = true;
    bool saveInCache = false;
    bool skip_load_time_check = false;
};

namespace PrefabLoader {

using Callback = std::function<void(const LoadedPrefab&)>;

/// Returns the request's id. The callback runs once unless the load is cancelled, and may run before this returns.
int LoadPrefab(Callback callback, std::string filename, PrefabLoadOptions options = {});
/// Does nothing for a request that is not pending.
void CancelPrefabLoad(std::string_view filename, int requestId);

} // namespace PrefabLoader

} // namespace veldrane
