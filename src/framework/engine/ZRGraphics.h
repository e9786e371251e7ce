#pragma once

#include "base/Ref.h"
#include "base/math/Rect.h"

#include <string_view>

namespace veldrane::gfx {
class Window;
}

namespace veldrane::scenegraph {
class Sprite;
class SpriteNode;
} // namespace veldrane::scenegraph

/// The window's scales and sizes, and the conversions between its coordinates. gfx::Window describes those.
namespace veldrane::ZRGraphics {

gfx::Window& window();

PointF deviceToWindow(PointF point);
PointF windowToDevice(PointF point);

double getContentScale();
double getUIScale();
/// From the points of documents to pixels.
double getPTScale();
/// Pixels of art to a unit of a scene.
double getTextureScale();

/// In points.
SizeF getWindowSize();
/// In pixels.
SizeF getDimensions();
/// The window size on Android, the dimensions elsewhere.
SizeF getScaledDimensions();

/// From window coordinates to those of documents. The size is taken over unscaled.
RectF screenRectToUi(const RectF& rect);
PointF uiToWindow(PointF point);

/// Rectangles that only touch do not overlap.
bool isRectsOverlapped(const RectF& first, const RectF& second);

/// A sprite of the image at the size that it has in a scene.
Ref<scenegraph::Sprite> sprite(std::string_view image);
Ref<scenegraph::SpriteNode> spriteNode(std::string_view image);

} // namespace veldrane::ZRGraphics
