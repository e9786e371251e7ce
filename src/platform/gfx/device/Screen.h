#pragma once

#include "platform/gfx/device/FrameRecorder.h"

namespace veldrane::gfx {

/// A device that draws frames onto what the window shows, and then shows them.
class Screen : public Backend {
public:
    /// Whether what was drawn on the output before is still there to be drawn over.
    enum class Output { Kept, New, Unavailable };

    /// Draws an output of that size from now on.
    virtual Output retainOutput(int width, int height) = 0;
    /// Shows the frame just drawn, which differs from the one shown before only in `damage`.
    virtual void present(const Damage& damage) = 0;
};

} // namespace veldrane::gfx
