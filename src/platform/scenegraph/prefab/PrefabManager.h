#pragma once

#include "base/Runtime.h"
#include "platform/scenegraph/graph/Node.h"
#include "platform/scenegraph/prefab/PrefabComponent.h"

namespace veldrane::scenegraph {

/// Hands out prefab prototypes and instances by file name.
class PrefabManager final : public Singleton<PrefabManager> {
public:
    /// The node is empty when the prefab cannot be had.
    using InstanceCallback = std::function<void(Ref<Node> instance)>;

    void shutdown() { _requests.clear(); }

    /// Reads the file now if need be.
    Ref<const PrefabPrototype> getPrototype(std::string_view file);
    /// Calls back in the next frame. Returns the request's id, which is never 0.
    int requestPrefabInstance(InstanceCallback callback, std::string file, bool copyTopNodeData = true);
    /// The callback will not run. An id that is not pending for that file is ignored.
    void cancelPrefabInstanceRequest(std::string_view file, int requestId);

private:
    struct Request {
        InstanceCallback callback;
        std::string file;
        bool copyTopNodeData;
    };

    void complete(int requestId);

    std::map<int, Request> _requests;
    int _lastRequestId = 0;
    Lifetime _lifetime;
};

} // namespace veldrane::scenegraph
