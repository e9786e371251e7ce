#pragma once

#include "framework/ui/views/core/ViewBinding.h"

namespace veldrane {

/// An element's position and size in pixels, as fractions of its offset parent, and on the screen. After one form is
/// written, the others of that edge read the element.
class BoundsBinding final : public CompoundBinding {
public:
    explicit BoundsBinding(ViewModel& model);
};

} // namespace veldrane
