#pragma once

#include "platform/gfx/device/Backend.h"

namespace veldrane::gfx {

/// Draws into an image as a GPU would. SDL's own software renderer will not do for screenshots: it rounds vertices to
/// whole pixels, does not filter, and knows only four blend modes.
class SoftwareBackend final : public Backend {
public:
    explicit SoftwareBackend(Image& output) : _output(output) {}

    void clear(const std::shared_ptr<Bitmap>& target, Rgba color) override;
    void draw(const Batch& batch) override;

private:
    Image& imageOf(const std::shared_ptr<Bitmap>& target) { return target ? target->image : _output; }

    Image& _output;
};

} // namespace veldrane::gfx
