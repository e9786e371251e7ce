/*
 * Checks the conversions between window and document coordinates, the overlap test for rectangles
 * and the size given to sprites.
 */
#include "framework/engine/ZRGraphics.h"
#include "platform/gfx/Window.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

TEST(ZRGraphicsTest, ConvertsBetweenWindowAndDocuments) {
    const TestClient client;
    ZRGraphics::window().setSize({200, 320});
    // The vertical axis is flipped: 0 in the document is the window's far edge, 320.
    EXPECT_EQ(ZRGraphics::uiToWindow({10, 0}), PointF(10, 320));

    ZRGraphics::window().configure({.uiScale = 1.5, .contentScale = 2});
    EXPECT_EQ(ZRGraphics::getPTScale(), 3);
    EXPECT_EQ(ZRGraphics::getScaledDimensions(), SizeF(400, 640));
    // The position is scaled by the content scale of 2 and the size is not: x is 10 * 2 = 20, and
    // y is 640 - 20 * 2 - 40 = 560.
    EXPECT_EQ(ZRGraphics::screenRectToUi({10, 20, 30, 40}), RectF(20, 560, 30, 40));

    // On Android the content scale is left out of the dimensions.
    platform::Device::GetInstance().description().family = platform::DeviceFamily::Android;
    EXPECT_EQ(ZRGraphics::getScaledDimensions(), SizeF(200, 320));
}

TEST(ZRGraphicsTest, RectanglesThatTouchDoNotOverlap) {
    EXPECT_FALSE(ZRGraphics::isRectsOverlapped({0, 0, 10, 10}, {10, 0, 10, 10}));
    EXPECT_FALSE(ZRGraphics::isRectsOverlapped({0, 10, 10, 10}, {0, 0, 10, 10}));
    EXPECT_TRUE(ZRGraphics::isRectsOverlapped({0, 0, 10, 10}, {2, 2, 1, 1}));
}

TEST(ZRGraphicsTest, SpritesAreSizedForTheTextureScale) {
    TestClient client;
    client.writeContent("banner.svg", "<svg width='200' height='100'/>");
    // The name asks for a png and the svg of that name serves it, at half its 200 by 100.
    EXPECT_EQ(ZRGraphics::spriteNode("banner.png")->getSprite()->getDimensions(), SizeF(100, 50));
}

} // namespace
} // namespace veldrane
