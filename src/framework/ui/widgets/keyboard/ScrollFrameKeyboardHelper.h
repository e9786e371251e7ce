#pragma once

#include "platform/rml/Element.h"

namespace veldrane {

/// Keeps a container from scrolling while the keyboard is up.
class ScrollFrameKeyboardHelper {
public:
    explicit ScrollFrameKeyboardHelper(const Ref<rml::Element>& scrollFrame);

    /// Leaves the container as it is, even locked.
    void destroy() { _subscription.clear(); }

private:
    Connections _subscription;
};

} // namespace veldrane
