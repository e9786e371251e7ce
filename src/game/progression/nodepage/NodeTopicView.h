#pragma once

#include "base/Ref.h"

namespace veldrane {

class NodeViewModel;

/// What draws one node of a free-layout page: a label over the scene, or sprites in it.
class NodeTopicView {
public:
    virtual ~NodeTopicView() = default;

    /// It shows at the topic's next update.
    virtual void updateViewModel(const Ref<NodeViewModel>& view_model) = 0;
};

} // namespace veldrane
