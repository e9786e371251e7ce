/*
 * Gives the rest of the client free functions over the one window, so that callers need not know
 * its class. Most pass straight through; the others flip or shift the vertical axis between window
 * and documents, test rectangles, or make sprites in scene units.
 */
#include "framework/engine/ZRGraphics.h"

#include "platform/device/Device.h"
#include "platform/gfx/Window.h"
#include "platform/scenegraph/graph/SpriteNode.h"

namespace veldrane::ZRGraphics {

gfx::Window& window() {
    return gfx::Window::GetInstance();
}

PointF deviceToWindow(PointF point) {
    return window().deviceToWindow(point);
}

PointF windowToDevice(PointF point) {
    return window().windowToDevice(point);
}

double getContentScale() {
    return window().getContentScale();
}

double getUIScale() {
    return window().getUIScale();
}

double getPTScale() {
    return window().getPointScale();
}

double getTextureScale() {
    return gfx::Texture::kScale;
}

SizeF getWindowSize() {
    return window().getFrame().size;
}

SizeF getDimensions() {
    return window().getDimensions();
}

SizeF getScaledDimensions() {
    return platform::Device::GetInstance().isAndroid() ? getWindowSize() : getDimensions();
}

RectF screenRectToUi(const RectF& rect) {
    const PointF bottomLeft = windowToDevice(rect.pos) * getContentScale();
    // The converted point is the lower left corner, and y grows downwards in documents, so taking
    // off the height gives the top edge: a y of 500 with a height of 80 becomes 420.
    return {{bottomLeft.x, bottomLeft.y - rect.size.h}, rect.size};
}

PointF uiToWindow(PointF point) {
    // Only y is mirrored: with a height of 1000, 200 from the top becomes 800 from the bottom.
    return {point.x, getDimensions().h - point.y};
}

bool isRectsOverlapped(const RectF& first, const RectF& second) {
    // Strict comparisons leave out shared edges: spans of 0 to 10 and 10 to 20 fail, as 10 > 10 is
    // false.
    return first.left() < second.right() && first.right() > second.left() && first.bottom() > second.top() &&
           first.top() < second.bottom();
}

Ref<scenegraph::Sprite> sprite(std::string_view image) {
    const Ref<scenegraph::Sprite> made = make<scenegraph::Sprite>(image);
    // Turns pixels of art into scene units. Were the scale 2, an image 200 wide would become a
    // sprite 100 wide.
    made->setDimensions(made->getDimensions() / getTextureScale());
    return made;
}

Ref<scenegraph::SpriteNode> spriteNode(std::string_view image) {
    return make<scenegraph::SpriteNode>(sprite(image));
}

} // namespace veldrane::ZRGraphics
