#pragma once

#include "platform/gfx/Canvas.h"
#include "platform/gfx/device/FrameRecorder.h"
#include "platform/gfx/device/Screen.h"

#include <functional>

namespace veldrane::gfx {

/// Shows frames on a screen, drawing only the parts of the output that come out other than in the last frame, and
/// showing nothing at all when none do. The screen must outlive it.
class FramePresenter {
public:
    explicit FramePresenter(Screen& screen) : _screen(screen) {}

    /// Paints a canvas of `size`, placed in an output of `pixels`, and shows what changed. Whether it showed anything.
    bool present(SizeF size, const Affine& placement, SizeF pixels, const std::function<void(Canvas&)>& paint);
    /// The output may no longer show the last frame, which the next one must therefore draw whole.
    void invalidate() { _mustRepaint = true; }
    /// Lets go of the last frames and the bitmaps that they drew, which would otherwise stay until the next two frames
    /// have been drawn. The next frame is drawn whole.
    void forget() {
        _recorder.forget();
        invalidate();
    }

private:
    Screen& _screen;
    FrameRecorder _recorder;
    bool _mustRepaint = true;
};

} // namespace veldrane::gfx
