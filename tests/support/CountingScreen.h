#pragma once

#include "platform/gfx/device/Screen.h"

namespace veldrane::gfx {

/// Stands for the display: takes what the window redraws of each frame and counts the pixels that it covers, each
/// layer of them once, as a rasteriser fills them.
class CountingScreen final : public Screen {
public:
    double pixels = 0;

    /// The pixels of one whole frame of the window.
    double outputPixels() const { return static_cast<double>(_width) * _height; }

    Output retainOutput(int width, int height) override;
    void present(const Damage&) override {}
    void clear(const std::shared_ptr<Bitmap>& target, Rgba) override;
    void draw(const Batch& batch) override;

private:
    int _width = 0, _height = 0;
};

} // namespace veldrane::gfx
