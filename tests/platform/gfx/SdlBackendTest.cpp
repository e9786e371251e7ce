#include "platform/gfx/device/SdlBackend.h"
#include "base/Runtime.h"
#include "platform/gfx/Canvas.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace veldrane::gfx {
namespace {

constexpr int kSide = 24;
constexpr Rgba kRed{255, 0, 0};
constexpr Rgba kBlue{0, 0, 255};

/// SDL's software renderer, which takes upright rectangles as copies and all else as triangles.
class SdlBackendTest : public testing::Test {
protected:
    Rgba at(int x, int y) const {
        const auto* pixels = static_cast<const Rgba*>(surface->pixels);
        return pixels[y * surface->pitch / int{sizeof(Rgba)} + x];
    }

    /// Draws through a fresh canvas, as one frame does.
    void draw(const std::function<void(Canvas&)>& paint) {
        Canvas canvas(&backend, {kSide, kSide});
        paint(canvas);
        canvas.flush();
        SDL_RenderFlush(renderer.get());
    }

    static std::array<Vertex, 4> square(PointF origin, double side, Rgba color, RectF part = {0, 0, 1, 1}) {
        return {Vertex(origin, color, {part.left(), part.top()}),
                Vertex(origin + PointF(side, 0), color, {part.right(), part.top()}),
                Vertex(origin + PointF(side, side), color, {part.right(), part.bottom()}),
                Vertex(origin + PointF(0, side), color, {part.left(), part.bottom()})};
    }

    Runtime runtime;
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface{
        SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_RGBA32), SDL_FreeSurface};
    std::unique_ptr<SDL_Renderer, decltype(&SDL_DestroyRenderer)> renderer{SDL_CreateSoftwareRenderer(surface.get()),
                                                                           SDL_DestroyRenderer};
    SdlBackend backend{renderer.get()};
};

TEST_F(SdlBackendTest, RectanglesCoverThePixelsWhoseCentresTheyHoldInTheirTint) {
    const Ref<Texture> white = Texture::FromImage(Image(4, 4, kWhite));
    draw([&](Canvas& canvas) {
        // Just short of a whole size, which must not lose a row or a column.
        canvas.drawQuads(square({2.3, 3.7}, 3.99999, kRed), white.get());
        canvas.drawQuads(square({12, 12}, 4, kWhite), white.get());
        canvas.drawQuads(square({18, 2}, 3, kBlue));
    });
    for (const auto& [x, y, expected] : std::vector<std::tuple<int, int, Rgba>>{
             {2, 4, kRed},
             {5, 7, kRed},
             {1, 4, {}},
             {6, 4, {}},
             {2, 3, {}},
             {2, 8, {}},
             // The tint of the red square stays with it, and plain colour needs no texture.
             {12, 12, kWhite},
             {15, 15, kWhite},
             {16, 15, {}},
             {18, 2, kBlue},
             {20, 4, kBlue},
             {21, 2, {}}}) {
        SCOPED_TRACE(testing::Message() << x << ", " << y);
        EXPECT_EQ(at(x, y), expected);
    }
}

TEST_F(SdlBackendTest, PartsMirrorsAndTurnedQuadsShowWhatTheTextureHoldsThere) {
    Image image(2, 1, kRed);
    image.at(1, 0) = kBlue;
    const Ref<Texture> twoTone = Texture::FromImage(image);
    twoTone->replacePixels(image, TextureFilter::Nearest);
    draw([&](Canvas& canvas) {
        canvas.drawQuads(square({0, 0}, 4, kWhite, {0.5, 0, 0.5, 1}), twoTone.get());
        // Mirrored, so drawn as triangles: blue comes first.
        canvas.drawQuads(square({8, 0}, 4, kWhite, {1, 0, -1, 1}), twoTone.get());
        // Tinted and then plain again, through the triangles: the tint of the copy must not linger.
        canvas.drawQuads(square({0, 8}, 4, {255, 255, 255, 128}), twoTone.get());
        std::array turned = square({8, 8}, 8, kWhite);
        std::rotate(turned.begin(), turned.begin() + 1, turned.end());
        canvas.drawQuads(turned, twoTone.get());
    });
    EXPECT_EQ(at(1, 1), kBlue);
    EXPECT_EQ(at(8, 1), kBlue);
    EXPECT_EQ(at(11, 1), kRed);
    EXPECT_LT(at(0, 9).a, 255);
    EXPECT_EQ(at(9, 9).a, 255);
}

} // namespace
} // namespace veldrane::gfx
