#pragma once

#include "platform/scenegraph/Animator.h"

#include <functional>

namespace veldrane::scenegraph {

class Node;

/// Runs a function once, in the frame after a draw next shows a node, so that work for what nobody sees waits until it
/// is seen. Dropping the returned object drops the function.
class WhenDrawn final : public Object, private Animated {
public:
    static Ref<WhenDrawn> Arm(const Node& node, std::function<void()> then);

private:
    bool advance(double dt) override;

    std::function<void()> _then;
};

} // namespace veldrane::scenegraph
