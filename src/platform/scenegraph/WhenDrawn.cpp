#include "platform/scenegraph/WhenDrawn.h"

#include "platform/scenegraph/graph/Node.h"

#include <utility>

namespace veldrane::scenegraph {

Ref<WhenDrawn> WhenDrawn::Arm(const Node& node, std::function<void()> then) {
    const Ref<WhenDrawn> waiting = make<WhenDrawn>();
    waiting->_then = std::move(then);
    node.wakeWhenDrawn(waiting.get(), *waiting);
    return waiting;
}

bool WhenDrawn::advance(double) {
    // The function may well drop its owner's hold on this.
    const Ref<WhenDrawn> keep(this);
    if (std::function<void()> then = std::exchange(_then, {}))
        then();
    return false;
}

} // namespace veldrane::scenegraph
