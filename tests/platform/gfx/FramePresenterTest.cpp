#include "platform/gfx/device/FramePresenter.h"
#include "base/Runtime.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <memory>

namespace veldrane::gfx {
namespace {

constexpr int kSide = 48;

/// SDL's software renderer with an output of its own, which is what the window shows.
struct Screen {
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface{
        SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_RGBA32), SDL_FreeSurface};
    std::unique_ptr<SDL_Renderer, decltype(&SDL_DestroyRenderer)> renderer{SDL_CreateSoftwareRenderer(surface.get()),
                                                                           SDL_DestroyRenderer};
    SdlBackend backend{renderer.get()};
    FramePresenter presenter{backend};
    Ref<Texture> picture = checkered();

    static Ref<Texture> checkered() {
        Image image(7, 5);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                image.at(x, y) = Rgba(x * 36, y * 50, (x + y) % 2 * 255);
        return Texture::FromImage(image);
    }

    bool show(PointF mover) {
        return presenter.present({kSide, kSide}, {}, {kSide, kSide}, [&](Canvas& canvas) {
            canvas.fillRect({0, 0, kSide, kSide}, Rgba(30, 60, 90));
            // Scaled, so that the texels that a pixel shows depend on where the copy starts.
            canvas.drawImage(*picture, {3, 3, 37, 29});
            canvas.fillRect({mover, {10, 10}}, Rgba(0, 0, 255, 128));
            canvas.fillRect({20, 20, 12, 12}, Rgba(255, 0, 0, 128));
        });
    }

    std::vector<Rgba> pixels() const {
        const auto* first = static_cast<const Rgba*>(surface->pixels);
        return {first, first + kSide * kSide};
    }
};

TEST(FramePresenterTest, ShowsWhatMovedAsAWholeFrameWouldAndNothingWhenNothingDid) {
    const Runtime runtime;
    Screen screen;
    EXPECT_TRUE(screen.show({4, 4}));
    EXPECT_FALSE(screen.show({4, 4}));

    // Over the see-through square, where drawing a pixel twice would show.
    EXPECT_TRUE(screen.show({16, 16}));
    Screen fresh;
    fresh.show({16, 16});
    EXPECT_EQ(screen.pixels(), fresh.pixels());

    screen.presenter.invalidate();
    EXPECT_TRUE(screen.show({16, 16})) << "an output that lost its pixels is drawn again";
}

} // namespace
} // namespace veldrane::gfx
