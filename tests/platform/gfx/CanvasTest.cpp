/*
 * Draws small scenes into a 40 by 40 window and checks single pixels of the captured image. Each
 * scene is a painter that the window calls with a canvas during the capture, so the checks inside
 * a painter run at that moment and those on the image afterwards. Positions are in window units,
 * and a capture at scale 2 has two pixels for each unit.
 */
#include "base/Errors.h"
#include "platform/gfx/Window.h"
#include "support/Pixels.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>

namespace veldrane::gfx {
namespace {

constexpr Rgba kRed{255, 0, 0};
constexpr Rgba kGreen{0, 255, 0};
constexpr Rgba kBlue{0, 0, 255};
constexpr Rgba kGrey{100, 100, 100};

class CanvasTest : public testing::Test {
protected:
    CanvasTest() { window.setSize({40, 40}); }

    Image draw(const Window::Painter& painter, double scale = 1) {
        // The connection ends with this call, so the painter is gone before the next draw() and
        // scenes do not pile up.
        const Connection connection = window.addPainter(input::Layer::Scenes, painter);
        return window.capture(scale);
    }

    /// Red on the left, blue on the right.
    static Ref<Texture> twoTone() {
        Image image(2, 1, kRed);
        image.at(1, 0) = kBlue;
        const Ref<Texture> texture = Texture::FromImage({});
        // Nearest filtering keeps the two colours from blending when the two pixels are stretched,
        // so a test can expect pure red or blue.
        texture->replacePixels(image, TextureFilter::Nearest);
        return texture;
    }

    TestClient client;
    Window& window = Window::GetInstance();
};

TEST_F(CanvasTest, TranslucentShapesCoverEachPixelOnce) {
    const Image image = draw([](Canvas& canvas) { canvas.fillRect({4, 4, 32, 32}, kWhite.withOpacity(0.5), 8); });
    // Rows 12 to 27 lie between the corners, as 4 + 8 = 12 and 36 - 8 = 28. Half-opaque white on
    // black gives 128; where pieces of the shape overlapped, a pixel would be covered twice and
    // come out near 191.
    for (int y = 12; y < 28; ++y) {
        for (int x = 4; x < 36; ++x)
            ASSERT_PRED2(isNear, image.at(x, y), Rgba(128, 128, 128)) << x << ", " << y;
    }
    EXPECT_EQ(image.at(3, 20), kBlack);
    EXPECT_EQ(image.at(4, 4), kBlack);
    // The centre of this pixel is 5.5 * 1.414 = 7.8 from the corner's centre at (12, 12), just
    // inside the radius of 8, so it is only partly covered and darker than the full 128.
    EXPECT_GT(image.at(6, 6).r, 20) << "the corner is smoothed";
    EXPECT_LT(image.at(6, 6).r, 120);
}

TEST_F(CanvasTest, BordersHaveTheirOwnWidthsAndColours) {
    // Widths and colours run top, right, bottom, left. The top takes rows 0 to 3, the right column
    // 39, the left columns 0 and 1, and the bottom has no width, so its white never shows.
    const Image image =
        draw([](Canvas& canvas) { canvas.strokeRect({0, 0, 40, 40}, {4, 1, 0, 2}, {kRed, kGreen, kWhite, kBlue}); });
    EXPECT_EQ(image.at(20, 3), kRed);
    EXPECT_EQ(image.at(20, 4), kBlack);
    EXPECT_EQ(image.at(39, 20), kGreen);
    EXPECT_EQ(image.at(38, 20), kBlack);
    EXPECT_EQ(image.at(1, 20), kBlue);
    EXPECT_EQ(image.at(20, 39), kBlack);
}

TEST_F(CanvasTest, GradientsRunAcrossTheShape) {
    const Image image = draw([](Canvas& canvas) {
        canvas.fillRect({0, 0, 40, 20}, {kRed, kBlue, Fill::Direction::Right});
        canvas.fillRect({0, 20, 40, 20}, {kBlack, kWhite}, 4);
    });
    // A pixel takes the colour at its centre, so x = 10 is 10.5 / 40 of the way across.
    EXPECT_PRED2(isNear, image.at(10, 5), kRed.mix(kBlue, 10.5 / 40));
    // Without a direction the gradient runs downwards: row 35 has its centre 15.5 below the
    // shape's top at 20, out of a height of 20.
    EXPECT_PRED2(isNear, image.at(20, 35), kBlack.mix(kWhite, 15.5 / 20));
}

TEST_F(CanvasTest, ScopesNestTransformsAndClips) {
    const Image image = draw([](Canvas& canvas) {
        {
            const Canvas::Scope outer(canvas);
            canvas.translate({20, 0});
            // In window units this clip covers x 10 to 30 and y 0 to 30, because the move by 20
            // comes first. The quarter turn after it swings the red square to the left of x = 20,
            // which leaves red only from 10 to 20.
            canvas.clip({-10, 0, 20, 30});
            canvas.transform(Affine::Rotation(std::numbers::pi / 2));
            // This save has no matching restore: the scope must undo it along with everything
            // else, or the blue square below would be turned and clipped.
            canvas.save();
            canvas.fillRect({0, 0, 100, 100}, kRed);
            // After the turn, x from 31 to 36 becomes y from 31 to 36, just below the clip's edge
            // at 30.
            EXPECT_FALSE(canvas.isVisible({31, 0, 5, 5}));
        }
        canvas.fillRect({0, 35, 5, 5}, kBlue);
    });
    EXPECT_EQ(image.at(15, 15), kRed);
    EXPECT_EQ(image.at(25, 15), kBlack);
    EXPECT_EQ(image.at(5, 15), kBlack);
    EXPECT_EQ(image.at(15, 32), kBlack);
    EXPECT_EQ(image.at(2, 37), kBlue);
}

TEST_F(CanvasTest, TintBrightnessAndBlendChangeTheColour) {
    // Each change acts on grey 100 drawn over blue. Fading by half gives 100 / 2 = 50 in red and
    // green and 50 + 127.5, so 178, in blue. Adding stops at 255, and multiplying by the blue
    // below leaves only the blue part, 100.
    const std::pair<Window::Painter, Rgba> cases[] = {
        {[](Canvas& canvas) { canvas.tint(kRed); }, {100, 0, 0}},
        {[](Canvas& canvas) { canvas.fade(0.5); }, {50, 50, 178}},
        {[](Canvas& canvas) { canvas.brighten(0.5); }, {50, 50, 50}},
        {[](Canvas& canvas) { canvas.brighten(1.5); }, {150, 150, 150}},
        {[](Canvas& canvas) { canvas.setBlend({BlendFactor::One, BlendFactor::One}); }, {100, 100, 255}},
        {[](Canvas& canvas) { canvas.setBlend({BlendFactor::DestinationColor, BlendFactor::Zero}); }, {0, 0, 100}},
    };
    for (const auto& [change, expected] : cases) {
        const Image image = draw([&](Canvas& canvas) {
            canvas.fillRect({0, 0, 4, 4}, kBlue);
            change(canvas);
            canvas.fillRect({0, 0, 4, 4}, kGrey);
        });
        EXPECT_PRED2(isNear, image.at(1, 2), expected);
    }
}

TEST_F(CanvasTest, ImagesAreCutAndMirrored) {
    const Image image = draw([texture = twoTone()](Canvas& canvas) {
        canvas.drawImage(*texture, {0, 0, 40, 10});
        // A negative width reads the source from right to left, which mirrors the image.
        canvas.drawImage(*texture, {0, 10, 40, 10}, {.source = RectF(2, 0, -2, 1)});
        canvas.drawImage(*texture, {0, 20, 40, 10}, {.source = RectF(1, 0, 1, 1)});
    });
    EXPECT_EQ(image.at(5, 5), kRed);
    EXPECT_EQ(image.at(5, 15), kBlue);
    EXPECT_EQ(image.at(5, 25), kBlue);
    // The three images share one texture and must therefore be drawn together in a single batch.
    EXPECT_EQ(window.getStatistics().batches, 1U);
}

TEST_F(CanvasTest, ATargetLooksLikeDrawingDirectly) {
    const Ref<Texture> target = Texture::RenderTarget({20, 20});
    const Image image = draw(
        [&](Canvas& canvas) {
            canvas.fillRect({0, 0, 40, 40}, kBlue);
            canvas.translate({20, 20});
            // The target has its own origin: if the move by (20, 20) still applied, the red would
            // fall outside its 20 by 20 area. It comes back into force with popTarget() and places
            // the image.
            canvas.pushTarget(*target);
            canvas.fillRect({0, 0, 10, 20}, kRed.withOpacity(0.5));
            canvas.popTarget();
            canvas.fade(0.5);
            canvas.drawImage(*target, {0, 0, 20, 20});
        },
        2);
    // Pixel 50 at scale 2 is unit 25, which is 5 inside the target. Red at 0.5, faded by 0.5,
    // covers a quarter: 255 * 0.25 = 64 red over 191 blue. Pixel 70 falls on the part of the
    // target left empty, where the blue must stay untouched.
    EXPECT_PRED2(isNear, image.at(50, 50), Rgba(64, 0, 191));
    EXPECT_EQ(image.at(70, 50), kBlue);
    EXPECT_EQ(image.at(10, 10), kBlue);
}

TEST_F(CanvasTest, TextStandsOnItsBaselineWithinItsMeasure) {
    const Typeface font({}, 12);
    const Image image = draw([&](Canvas& canvas) { canvas.drawText(font, "HHH", {2, 20}, kWhite); }, 2);
    int bottom = 0;
    int right = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.at(x, y).r > 128) {
                bottom = y + 1;
                right = std::max(right, x + 1);
            }
        }
    }
    // The baseline is at 20 units, thus row 40, and an H has nothing below it.
    EXPECT_EQ(bottom, 40);
    // The text starts at 2 units and the result is doubled for the scale; the slack allows for the
    // space beside the last letter.
    EXPECT_NEAR(right, 2 * (2 + font.measure("HHH")) - 2, 2);
    EXPECT_EQ(window.getStatistics().batches, 1U);
}

TEST_F(CanvasTest, WildGeometryIsHarmless) {
    const Ref<Texture> texture = twoTone();
    const Image image = draw([&](Canvas& canvas) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // The first three vertices make a triangle that covers the whole window from far outside
        // it. The fourth has no valid position, so a triangle using it must draw nothing, or red
        // would show.
        const Vertex vertices[] = {
            {{-1e20, -1e20}, kGreen}, {{1e20, -1e20}, kGreen}, {{0, 1e20}, kGreen}, {{nan, 3}, kRed, {nan, 1e30}}};
        canvas.drawTriangles(vertices, std::array{0, 1, 2});
        canvas.drawTriangles(vertices, std::array{0, 1, 3}, texture.get());
        // There are four vertices, so index 4 is one past the end and must throw instead of being
        // read.
        EXPECT_THROW(canvas.drawTriangles(vertices, std::array{0, 1, 4}), ScriptError);
        // A scale of zero flattens the rectangle to nothing, even with its huge radius, so the
        // green stays.
        canvas.transform(Affine::Scale(0, 0));
        canvas.fillRect({0, 0, 40, 40}, kRed, 1e9);
    });
    EXPECT_EQ(image.at(20, 20), kGreen);
}

} // namespace
} // namespace veldrane::gfx
