/*
 * Measures drawing work by adding up areas instead of filling pixels. Clears add their whole
 * target and batches add their clipped bounding box, so layers that overlap are counted again. The
 * total keeps growing until the caller resets it.
 */
#include "support/CountingScreen.h"

#include <algorithm>

namespace veldrane::gfx {

// The stored size starts at 0 by 0, so the first real size reports a new output, as does each
// later change of size.
Screen::Output CountingScreen::retainOutput(int width, int height) {
    const bool kept = _width == width && _height == height;
    _width = width, _height = height;
    return kept ? Output::Kept : Output::New;
}

void CountingScreen::clear(const std::shared_ptr<Bitmap>& target, Rgba) {
    // Without a target the clear is for the window, whose size comes from the last retainOutput.
    pixels += target ? static_cast<double>(target->image.width()) * target->image.height() : outputPixels();
}

void CountingScreen::draw(const Batch& batch) {
    if (batch.indices.empty())
        return;
    // Starts from a vertex in use, since starting from zero would stretch the box to the origin.
    float left = batch.vertices[batch.indices.front()].x, right = left;
    float top = batch.vertices[batch.indices.front()].y, bottom = top;
    for (const int index : batch.indices) {
        const Vertex& vertex = batch.vertices[index];
        left = std::min(left, vertex.x), right = std::max(right, vertex.x);
        top = std::min(top, vertex.y), bottom = std::max(bottom, vertex.y);
    }
    // A box from x 10 to 50 and y 0 to 20 under a clip from 0 to 30 both ways leaves 20 by 20, so
    // 400 pixels.
    const double width = std::min<double>(right, batch.clip.right) - std::max<double>(left, batch.clip.left);
    const double height = std::min<double>(bottom, batch.clip.bottom) - std::max<double>(top, batch.clip.top);
    // Both sides are tested, because a box outside the clip in both directions has two negative
    // sides with a positive product.
    if (width > 0 && height > 0)
        pixels += width * height;
}

} // namespace veldrane::gfx
