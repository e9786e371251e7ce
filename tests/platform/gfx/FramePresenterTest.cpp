#include "platform/gfx/device/FramePresenter.h"
#include "base/Runtime.h"
#include "platform/gfx/device/SdlBackend.h"
#include "platform/gfx/device/SoftwareBackend.h"
#include "support/CountingScreen.h"

#include <SDL2/SDL.h>
#include <fmt/core.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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

/// OpenGL carried out on the processor, as on a machine without a graphics card, showing frames in the window's own
/// pixels. SDL's offscreen driver gives both without a display.
struct WindowPixels {
    std::unique_ptr<SDL_Window, decltype(&SDL_DestroyWindow)> window{
        SDL_CreateWindow("Frames", 0, 0, kSide, kSide, SDL_WINDOW_HIDDEN), SDL_DestroyWindow};
    std::unique_ptr<SDL_Renderer, decltype(&SDL_DestroyRenderer)> renderer{
        window ? SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_TARGETTEXTURE) : nullptr, SDL_DestroyRenderer};
    SdlBackend backend{renderer.get()};
    FramePresenter presenter{backend};
    Ref<Texture> picture = Screen::checkered();
    /// See-through layers over the picture, each a batch of its own.
    int layers = 0;

    bool show(PointF mover) {
        return presenter.present({kSide, kSide}, {}, {kSide, kSide}, [&](Canvas& canvas) {
            canvas.fillRect({0, 0, kSide, kSide}, Rgba(30, 60, 90));
            canvas.drawImage(*picture, {3, 3, 37, 29});
            for (int layer = 0; layer < layers; ++layer) {
                canvas.save();
                canvas.clip({0, 0, kSide, kSide - 1.0 * layer});
                canvas.fillRect({2.0 + layer, 2, 40, 40}, Rgba(200, 120, 40, 90));
                canvas.restore();
            }
            canvas.fillRect({mover, {10, 10}}, Rgba(0, 0, 255, 128));
            canvas.fillRect({20, 20, 12, 12}, Rgba(255, 0, 0, 128));
        });
    }

    /// What the window shows, as red, green and blue.
    std::vector<std::uint32_t> pixels() const {
        const SDL_Surface* surface = SDL_GetWindowSurface(window.get());
        std::vector<std::uint32_t> shown;
        for (int y = 0; y < surface->h; ++y)
            for (int x = 0; x < surface->w; ++x) {
                const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
                Uint8 r = 0, g = 0, b = 0;
                SDL_GetRGB(reinterpret_cast<const Uint32*>(row)[x], surface->format, &r, &g, &b);
                shown.push_back(Uint32{r} << 16 | Uint32{g} << 8 | b);
            }
        return shown;
    }
};

/// Runs in a process of its own, whose video is the offscreen driver's from the start.
void showOnlyWhatMovedInTheWindowsPixels() {
    const Runtime runtime;
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        std::exit(2);
    WindowPixels screen;
    if (!screen.renderer || !screen.backend.showInWindowPixels(screen.window.get()))
        std::exit(3);
    if (!screen.show({4, 4}) || screen.show({4, 4}))
        std::exit(4);
    // A mark where the frame did not change stays, since only what changed is sent to the window.
    SDL_Surface* surface = SDL_GetWindowSurface(screen.window.get());
    static_cast<Uint32*>(surface->pixels)[kSide - 1] = SDL_MapRGB(surface->format, 1, 2, 3);
    if (!screen.show({16, 16}))
        std::exit(5);
    std::vector<std::uint32_t> shown = screen.pixels();
    if (shown[kSide - 1] != 0x010203)
        std::exit(6);
    shown[kSide - 1] = 0;

    WindowPixels fresh;
    if (!fresh.backend.showInWindowPixels(fresh.window.get()) || !fresh.show({16, 16}))
        std::exit(7);
    std::vector<std::uint32_t> whole = fresh.pixels();
    whole[kSide - 1] = 0;
    if (shown != whole)
        std::exit(8);

    // Long enough for the layers under the moving square to be copied from a backdrop.
    screen.layers = 3;
    for (int x = 0; x < 40; ++x)
        screen.show({x % 30 + 0.5, 16});
    WindowPixels last;
    last.layers = 3;
    if (!last.backend.showInWindowPixels(last.window.get()) || !last.show({39 % 30 + 0.5, 16}))
        std::exit(9);
    shown = screen.pixels();
    shown[kSide - 1] = 0;
    whole = last.pixels();
    whole[kSide - 1] = 0;
    std::exit(shown == whole ? 0 : 10);
}

TEST(FramePresenterTest, ShowsWhatMovedInTheWindowsOwnPixelsAsAWholeFrameWould) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(showOnlyWhatMovedInTheWindowsPixels(), testing::ExitedWithCode(0), "");
}

/// An output that keeps its pixels from frame to frame, drawn in software, which notes the colours that reach it
/// (not those drawn into targets).
class KeptOutput final : public gfx::Screen {
public:
    Image image{kSide, kSide};
    std::vector<Rgba> colors;
    /// Of what is drawn into targets, such as a backdrop.
    std::vector<Rgba> colorsInTargets;

    Output retainOutput(int, int) override { return std::exchange(_isNew, false) ? Output::New : Output::Kept; }
    void present(const Damage&) override {}
    void clear(const std::shared_ptr<Bitmap>& target, Rgba color) override { _backend.clear(target, color); }
    void draw(const Batch& batch) override {
        for (const int index : batch.indices)
            (batch.target ? colorsInTargets : colors).push_back(batch.vertices[static_cast<std::size_t>(index)].color);
        _backend.draw(batch);
    }

private:
    SoftwareBackend _backend{image};
    bool _isNew = true;
};

TEST(FramePresenterTest, AFrameMostlyChangedIsDrawnWholeButForWhatAnOpaqueCoverHides) {
    const Runtime runtime;
    constexpr Rgba kUnder{0, 0, 255, 128};
    const Ref<Texture> cover = Texture::FromImage(Image(4, 4, Rgba(0, 120, 0)));
    const auto paint = [&](double mover) {
        return [=](Canvas& canvas) {
            canvas.fillRect({0, 0, kSide, kSide}, Rgba(30, 60, 90));
            canvas.fillRect({4, 4, 8, 8}, kUnder);
            canvas.drawImage(*cover, {0, 0, kSide, kSide});
            // Most of the output, moving from one frame to the next.
            canvas.fillRect({mover, 2, 40, 44}, Rgba(255, 0, 0, 128));
        };
    };
    KeptOutput output;
    FramePresenter presenter(output);
    ASSERT_TRUE(presenter.present({kSide, kSide}, {}, {kSide, kSide}, paint(2)));
    output.colors.clear();
    ASSERT_TRUE(presenter.present({kSide, kSide}, {}, {kSide, kSide}, paint(6)));
    EXPECT_EQ(std::ranges::count(output.colors, kUnder), 0) << "what lies under the cover was drawn again";

    KeptOutput fresh;
    FramePresenter whole(fresh);
    whole.present({kSide, kSide}, {}, {kSide, kSide}, paint(6));
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            ASSERT_EQ(output.image.at(x, y), fresh.image.at(x, y)) << x << ", " << y;
}

/// Layers that stay as they are under a square that moves every frame, as a city's ground and buildings lie under a
/// hammer that swings; `shift` moves one of the layers, and `frames` draws that many more frames, each showing what
/// reached the output in that frame.
struct Layered {
    static constexpr Rgba kLayer{200, 120, 40, 90};
    static constexpr Rgba kMover{0, 0, 255, 128};

    KeptOutput output;
    FramePresenter presenter{output};
    int frame = 0;
    double shift = 0;
    /// The square is a glow over most of the output, which changes in place rather than moves.
    bool glows = false;

    /// A clip of its own makes each layer a batch of its own, as pictures of their own do.
    static void layer(Canvas& canvas, int layer, const RectF& rect = {2, 2, 40, 40}) {
        canvas.save();
        canvas.clip({0, 0, kSide, kSide - 1.0 * layer});
        canvas.fillRect({rect.pos + PointF(layer, layer), rect.size}, kLayer);
        canvas.restore();
    }

    static void paint(Canvas& canvas, int frame, double shift, bool glows) {
        canvas.fillRect({0, 0, kSide, kSide}, Rgba(30, 60, 90));
        for (int index = 0; index < 4; ++index)
            layer(canvas, index);
        // A small layer among them, which may move.
        layer(canvas, 4, {28 + shift, 28, 6, 6});
        if (glows)
            canvas.fillRect({2, 2, 44, 44}, Rgba(255, 255, 0, frame % 20 * 10));
        else
            canvas.fillRect({4.0 + frame % 20, 10, 12, 12}, kMover);
    }

    void show() {
        ++frame;
        output.colors.clear();
        presenter.present({kSide, kSide}, {}, {kSide, kSide},
                          [&](Canvas& canvas) { paint(canvas, frame, shift, glows); });
    }

    /// What a fresh output shows of the last frame.
    Image whole() const {
        KeptOutput fresh;
        FramePresenter presenter(fresh);
        presenter.present({kSide, kSide}, {}, {kSide, kSide},
                          [&](Canvas& canvas) { paint(canvas, frame, shift, glows); });
        return fresh.image;
    }

    bool drewLayers() const { return std::ranges::count(output.colors, kLayer) > 0; }
};

/// What a fresh output shows of a frame.
Image drawnWhole(const std::function<void(Canvas&)>& paint) {
    KeptOutput fresh;
    FramePresenter presenter(fresh);
    presenter.present({kSide, kSide}, {}, {kSide, kSide}, paint);
    return fresh.image;
}

void expectSame(const Image& shown, const Image& whole) {
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            ASSERT_EQ(shown.at(x, y), whole.at(x, y)) << x << ", " << y;
}

TEST(FramePresenterTest, LayersThatStayUnderWhatMovesAreCopiedFromABackdropAsTheyWereDrawn) {
    const Runtime runtime;
    Layered scene;
    scene.show();
    scene.show();
    EXPECT_TRUE(scene.drewLayers()) << "with no backdrop yet, the layers under the square are drawn again";
    // Half a second of frames shows that a backdrop pays for itself.
    for (int frame = 0; frame < 35; ++frame)
        scene.show();
    EXPECT_FALSE(scene.drewLayers()) << "the layers under the square were drawn again, each of them";
    expectSame(scene.output.image, scene.whole());

    // A layer of the backdrop moves: the backdrop is mended where it did, and the output is still the frame's.
    scene.shift = 1;
    scene.show();
    expectSame(scene.output.image, scene.whole());
    scene.show();
    EXPECT_FALSE(scene.drewLayers()) << "a mended backdrop was let go";
    expectSame(scene.output.image, scene.whole());

    // A frame drawn whole, as after the output lost its pixels, leaves the backdrop unknown, so the layers are drawn
    // again until it has been drawn anew.
    scene.presenter.invalidate();
    scene.show();
    scene.show();
    EXPECT_TRUE(scene.drewLayers());
    expectSame(scene.output.image, scene.whole());
}

TEST(FramePresenterTest, AGlowOverMostOfTheOutputIsDrawnOverTheBackdrop) {
    const Runtime runtime;
    Layered scene;
    scene.glows = true;
    for (int frame = 0; frame < 35; ++frame)
        scene.show();
    // Each frame changes more than half of the output, but only where the glow lies, over a copy of what lies below.
    EXPECT_FALSE(scene.drewLayers());
    expectSame(scene.output.image, scene.whole());

    // A glow over somewhat less of the output is drawn again only where it lies, not over the whole.
    const auto paint = [](int frame) {
        return [=](Canvas& canvas) {
            canvas.fillRect({0, 0, kSide, kSide}, Rgba(30, 60, 90));
            for (int index = 0; index < 4; ++index)
                Layered::layer(canvas, index);
            canvas.fillRect({2, 2, 30, 40}, Rgba(255, 255, 0, frame % 20 * 10));
        };
    };
    gfx::CountingScreen counted;
    FramePresenter presenter(counted);
    for (int frame = 0; frame < 40; ++frame) {
        counted.pixels = 0;
        presenter.present({kSide, kSide}, {}, {kSide, kSide}, paint(frame));
    }
    // One copy of the backdrop and the glow over it, in the glow's part with the pixels about it.
    constexpr double kPart = 33.0 * 43.0;
    EXPECT_GT(kPart, counted.outputPixels() / 2);
    EXPECT_LE(counted.pixels, 2 * kPart);
}

/// What a recorder finds changed from one frame to the next.
Damage damageBetween(const std::function<void(Canvas&)>& first, const std::function<void(Canvas&)>& second) {
    FrameRecorder recorder;
    for (const auto* paint : {&first, &second}) {
        recorder.begin();
        Canvas canvas(&recorder, {kSide, kSide}, {});
        recorder.clear(nullptr, kBlack);
        (*paint)(canvas);
        canvas.flush();
    }
    return recorder.damage();
}

double areaOf(const Damage& damage) {
    double area = 0;
    for (const PixelRect& rect : damage.rects)
        area += static_cast<double>(rect.right - rect.left) * (rect.bottom - rect.top);
    return area;
}

/// A picture 64 texels a side, clear but for a block of colour.
Ref<Texture> clearBut(const PixelRect& block) {
    Image art(64, 64, Rgba(0, 0, 0, 0));
    for (int y = block.top; y < block.bottom; ++y)
        for (int x = block.left; x < block.right; ++x)
            art.at(x, y) = Rgba(200, 180, 60);
    return Texture::FromImage(art);
}

/// Squares that move apart from each other, each over the other's corner, on a picture.
void paintMovers(Canvas& canvas, Texture& picture, double shift) {
    canvas.fillRect({0, 0, kSide, kSide}, Rgba(30, 60, 90));
    canvas.drawImage(picture, {3, 3, 37, 29});
    canvas.fillRect({4 + shift, 4, 16, 16}, Rgba(0, 0, 255, 128));
    canvas.fillRect({14 + shift, 14, 16, 16}, Rgba(255, 0, 0, 128));
}

TEST(FramePresenterTest, ShapesThatOverlapAreDrawnAgainWhereTheyLieAndNowhereTwice) {
    const Runtime runtime;
    const Ref<Texture> picture = Screen::checkered();
    const Damage damage = damageBetween([&](Canvas& canvas) { paintMovers(canvas, *picture, 0); },
                                        [&](Canvas& canvas) { paintMovers(canvas, *picture, 2); });
    ASSERT_FALSE(damage.everything);
    PixelRect around{kSide, kSide, 0, 0};
    for (std::size_t index = 0; index < damage.rects.size(); ++index) {
        const PixelRect& rect = damage.rects[index];
        around = {std::min(around.left, rect.left), std::min(around.top, rect.top), std::max(around.right, rect.right),
                  std::max(around.bottom, rect.bottom)};
        for (std::size_t other = 0; other < index; ++other) {
            const PixelRect& next = damage.rects[other];
            EXPECT_TRUE(rect.right <= next.left || next.right <= rect.left || rect.bottom <= next.top ||
                        next.bottom <= rect.top)
                << "parts " << index << " and " << other << " overlap";
        }
    }
    // The two corners that neither square covers are left out: well under the box around both.
    const double box = static_cast<double>(around.right - around.left) * (around.bottom - around.top);
    EXPECT_LT(areaOf(damage), 0.8 * box);

    // Drawn in those parts, the frame comes out as it does drawn whole.
    KeptOutput output;
    FramePresenter presenter(output);
    for (const double shift : {0.0, 2.0, 4.0, 5.5})
        presenter.present({kSide, kSide}, {}, {kSide, kSide},
                          [&](Canvas& canvas) { paintMovers(canvas, *picture, shift); });
    expectSame(output.image, drawnWhole([&](Canvas& canvas) { paintMovers(canvas, *picture, 5.5); }));
}

TEST(FramePresenterTest, APictureThatChangesIsDrawnAgainOnlyWhereItsTexelsShow) {
    const Runtime runtime;
    // Clear but for a block at its bottom right, as a building stands in the middle of its picture.
    const Ref<Texture> picture = clearBut({40, 40, 64, 64});
    const Ref<Texture> ground = Screen::checkered();
    const auto paint = [&](int frame) {
        return [&picture, &ground, frame](Canvas& canvas) {
            canvas.fillRect({0, 0, kSide, kSide}, Rgba(30, 60, 90));
            canvas.drawImage(*ground, {3, 3, 37, 29});
            // Its tint changes in every frame, as a glow's does.
            canvas.drawImage(*picture, {0, 0, kSide, kSide},
                             {.color = Rgba(255, 255, 255, static_cast<std::uint8_t>(120 + frame * 10))});
        };
    };
    const Damage damage = damageBetween(paint(0), paint(1));
    ASSERT_FALSE(damage.everything);
    // The block shows in the bottom right 18 by 18 pixels; what filtering takes and the grid of parts add a little.
    EXPECT_GT(areaOf(damage), 18.0 * 18);
    EXPECT_LT(areaOf(damage), kSide * kSide / 2.0);

    KeptOutput output;
    FramePresenter presenter(output);
    for (int frame = 0; frame < 5; ++frame)
        presenter.present({kSide, kSide}, {}, {kSide, kSide}, paint(frame));
    expectSame(output.image, drawnWhole(paint(4)));
}

TEST(FramePresenterTest, APictureIsNotDrawnAgainWhereItShowsOnlyClearTexels) {
    const Runtime runtime;
    // Clear in its left half, as a tile of the ground is in its corners.
    const Ref<Texture> picture = clearBut({32, 0, 64, 64});
    static constexpr Rgba kTint{255, 255, 254};
    const auto paint = [&](double mover) {
        return [&picture, mover](Canvas& canvas) {
            canvas.fillRect({0, 0, kSide, kSide}, Rgba(30, 60, 90));
            canvas.fillRect({mover, 10, 8, 8}, Rgba(0, 0, 255, 128));
            // Over the square, but clear where the square moves.
            canvas.drawImage(*picture, {0, 0, kSide, kSide}, {.color = kTint});
        };
    };
    KeptOutput output;
    FramePresenter presenter(output);
    presenter.present({kSide, kSide}, {}, {kSide, kSide}, paint(4));
    output.colors.clear();
    presenter.present({kSide, kSide}, {}, {kSide, kSide}, paint(6));
    EXPECT_EQ(std::ranges::count(output.colors, kTint), 0) << "the picture was drawn where it is clear";
    expectSame(output.image, drawnWhole(paint(6)));
}

TEST(FramePresenterTest, ABackdropEndsUnderAnAnimationWhosePictureChangesEveryFrame) {
    const Runtime runtime;
    // An animation of many pictures, each shown in few of the frames weighed.
    std::vector<Ref<Texture>> pictures;
    for (int index = 0; index < 10; ++index)
        pictures.push_back(Texture::FromImage(Image(4, 4, Rgba(index * 25, 120, 0, 200))));
    const auto paint = [&](int frame) {
        return [&pictures, frame](Canvas& canvas) {
            canvas.fillRect({0, 0, kSide, kSide}, Rgba(30, 60, 90));
            for (int index = 0; index < 4; ++index)
                Layered::layer(canvas, index);
            // The pictures of an animation, one of them in each frame.
            canvas.drawImage(*pictures[static_cast<std::size_t>(frame) % pictures.size()], {10, 10, 12, 12});
            Layered::layer(canvas, 4, {30, 30, 8, 8});
        };
    };
    KeptOutput output;
    FramePresenter presenter(output);
    for (int frame = 0; frame < 70; ++frame)
        presenter.present({kSide, kSide}, {}, {kSide, kSide}, paint(frame));
    output.colors.clear();
    presenter.present({kSide, kSide}, {}, {kSide, kSide}, paint(70));
    EXPECT_EQ(std::ranges::count(output.colors, Layered::kLayer), 0)
        << "the layers under the animation were drawn again";
    expectSame(output.image, drawnWhole(paint(70)));
}

TEST(FramePresenterTest, NoBackdropIsKeptWhereWhatMovesLiesBelowMostOfWhatIsDrawn) {
    const Runtime runtime;
    KeptOutput output;
    FramePresenter presenter(output);
    const auto paint = [](int frame) {
        return [=](Canvas& canvas) {
            canvas.fillRect({0, 0, kSide, kSide}, Rgba(30, 60, 90));
            // Moves under the layers: a backdrop below it would hold only the fill, and save nothing.
            canvas.save();
            canvas.clip({0, 0, kSide, kSide});
            canvas.fillRect({4.0 + frame, 10, 12, 12}, Layered::kMover);
            canvas.restore();
            for (int index = 0; index < 4; ++index)
                Layered::layer(canvas, index);
        };
    };
    for (int frame = 0; frame < 20; ++frame)
        presenter.present({kSide, kSide}, {}, {kSide, kSide}, paint(frame));
    output.colors.clear();
    presenter.present({kSide, kSide}, {}, {kSide, kSide}, paint(20));
    EXPECT_EQ(std::ranges::count(output.colors, Layered::kLayer), 4 * 6) << "each layer once, over the moved part";
}

// A figure that walks under the buildings while a hammer swings over them, as in a city seen close: the backdrop ends
// under the hammer, and where the figure moved it is mended from a ground of what lies below the figure, not through
// each of the ground's layers; a ground that then changes is let go, and the output stays the frame's throughout.
TEST(FramePresenterTest, ABackdropIsMendedFromTheGroundUnderAFigureThatWalksBelowIt) {
    const Runtime runtime;
    static constexpr Rgba kGround{40, 160, 60, 90};
    static constexpr Rgba kWalker{250, 250, 250, 200};
    const auto paint = [](int frame, double groundShift) {
        return [=](Canvas& canvas) {
            canvas.fillRect({0, 0, kSide, kSide}, Rgba(30, 60, 90));
            for (int index = 0; index < 4; ++index) {
                canvas.save();
                canvas.clip({0, 0, kSide, kSide - 1.0 * index});
                canvas.fillRect({2.0 + index + groundShift, 2.0 + index, 40, 40}, kGround);
                canvas.restore();
            }
            canvas.save();
            canvas.clip({0, 0, kSide, kSide - 5.0});
            canvas.fillRect({6.0 + frame % 10, 34, 4, 4}, kWalker);
            canvas.restore();
            for (int index = 0; index < 2; ++index)
                Layered::layer(canvas, 6 + index, {4, 4, 36, 36});
            canvas.fillRect({4.0 + frame % 20, 6, 14, 14}, Layered::kMover);
        };
    };
    KeptOutput output;
    FramePresenter presenter(output);
    int frame = 0;
    double groundShift = 0;
    const auto show = [&] {
        ++frame;
        output.colors.clear();
        output.colorsInTargets.clear();
        presenter.present({kSide, kSide}, {}, {kSide, kSide}, paint(frame, groundShift));
        expectSame(output.image, drawnWhole(paint(frame, groundShift)));
    };
    for (int settle = 0; settle < 70; ++settle)
        show();
    show();
    EXPECT_EQ(std::ranges::count(output.colors, Layered::kLayer), 0) << "the buildings were drawn under the hammer";
    EXPECT_GT(std::ranges::count(output.colorsInTargets, Layered::kLayer), 0) << "the backdrop was not mended";
    EXPECT_EQ(std::ranges::count(output.colorsInTargets, kGround) + std::ranges::count(output.colors, kGround), 0)
        << "the backdrop was mended through the ground's layers";

    // The ground moves: it no longer holds what the frame draws there, and the backdrop is mended through them.
    groundShift = 1;
    show();
    groundShift = 0;
    show();
    show();
    EXPECT_GT(std::ranges::count(output.colorsInTargets, kGround) + std::ranges::count(output.colors, kGround), 0)
        << "a ground out of date was copied";
}

// The same city, where the figure first walks with nothing moving above it and the hammer starts swinging later; then a
// picture out of sight comes and goes among the ground's layers, and the figure walks behind two of them. The backdrop
// first ends under the figure and is then drawn on from there, keeping what lay below as the ground; nothing drawn
// out of sight spoils the ground; and a ground spoilt by the figure's new place is drawn again below it once that
// pays. The output stays the frame's throughout.
TEST(FramePresenterTest, AGroundIsKeptUnderABackdropDrawnOnAndDrawnAgainWhereItWasSpoilt) {
    const Runtime runtime;
    static constexpr std::array<Rgba, 4> kGrounds{
        {{40, 160, 60, 90}, {50, 160, 60, 90}, {60, 160, 60, 90}, {70, 160, 60, 90}}};
    static constexpr Rgba kWalker{250, 250, 250, 200};
    struct Scene {
        int frame = 0;
        bool hammer = false;
        bool outOfSight = false;
        bool behind = false;
    };
    const auto paint = [](Scene scene) {
        return [=](Canvas& canvas) {
            canvas.fillRect({0, 0, kSide, kSide}, Rgba(30, 60, 90));
            const auto walker = [&] {
                canvas.save();
                canvas.clip({0, 0, kSide, kSide - 5.0});
                canvas.fillRect({6.0 + scene.frame % 10, 30, 4, 4}, kWalker);
                canvas.restore();
            };
            for (std::size_t index = 0; index < kGrounds.size(); ++index) {
                if (scene.behind && index == 2)
                    walker();
                canvas.save();
                canvas.clip({0, 0, kSide, kSide - 1.0 * static_cast<double>(index)});
                canvas.fillRect({2.0 + static_cast<double>(index), 2.0 + static_cast<double>(index), 40, 40},
                                kGrounds[index]);
                if (index == 1 && scene.outOfSight) {
                    // Triangles go to the display as they are, as a scene's meshes do, wherever they lie.
                    const std::array corners{Vertex(PointF(-20, -20), kWalker), Vertex(PointF(-16, -20), kWalker),
                                             Vertex(PointF(-16, -16), kWalker)};
                    constexpr std::array kTriangle{0, 1, 2};
                    canvas.drawTriangles(corners, kTriangle);
                }
                canvas.restore();
            }
            if (!scene.behind)
                walker();
            for (int index = 0; index < 2; ++index)
                Layered::layer(canvas, 6 + index, {4, 4, 36, 36});
            canvas.fillRect({4.0 + (scene.hammer ? scene.frame % 20 : 0), 6, 14, 14}, Layered::kMover);
        };
    };
    KeptOutput output;
    FramePresenter presenter(output);
    Scene scene;
    const auto show = [&](int frames) {
        for (int count = 0; count < frames; ++count) {
            ++scene.frame;
            output.colors.clear();
            output.colorsInTargets.clear();
            presenter.present({kSide, kSide}, {}, {kSide, kSide}, paint(scene));
            expectSame(output.image, drawnWhole(paint(scene)));
        }
    };
    const auto drawn = [&](std::size_t ground) {
        return std::ranges::count(output.colors, kGrounds[ground]) +
               std::ranges::count(output.colorsInTargets, kGrounds[ground]);
    };
    show(70);
    scene.hammer = true;
    show(100);
    EXPECT_EQ(std::ranges::count(output.colors, Layered::kLayer), 0) << "the buildings were drawn under the hammer";
    EXPECT_GT(std::ranges::count(output.colorsInTargets, kWalker), 0) << "the backdrop holds no figure to mend";
    for (std::size_t ground = 0; ground < kGrounds.size(); ++ground)
        EXPECT_EQ(drawn(ground), 0) << "the backdrop drawn on was mended through ground layer " << ground;

    scene.outOfSight = true;
    show(1);
    scene.outOfSight = false;
    show(1);
    for (std::size_t ground = 0; ground < kGrounds.size(); ++ground)
        EXPECT_EQ(drawn(ground), 0) << "a picture out of sight spoilt the ground under layer " << ground;

    // Behind the last two layers, the figure lies in the ground, which is let go and later drawn below it.
    scene.behind = true;
    show(1);
    EXPECT_GT(drawn(0), 0) << "a ground that no longer holds what the frame draws was copied";
    show(150);
    EXPECT_EQ(drawn(0) + drawn(1), 0) << "no ground was drawn again below the figure";
    EXPECT_GT(drawn(2), 0) << "the layers over the figure were not mended";
}

/// The city under what a window lays over it while its figures move: a lesson's dimming that fades in over the whole
/// canvas and stays, and a notice that slides in over the hammer, waits and slides out, with and without the dimming,
/// while the figure walks in front of the ground and behind it. The canvas is letterboxed at a scale that is not
/// whole, as a window of another shape shows it.
struct UnderOverlays {
    static constexpr SizeF kCanvas{60, 64};
    static constexpr Rgba kGround{40, 160, 60, 90};
    static constexpr Rgba kWalker{250, 250, 250, 200};
    static constexpr Affine kPlacement = Affine::Scale(0.75, 0.75) * Affine::Translation(1, 0);

    int frame = 0;
    bool behind = false;
    int dimming = 0;
    double notice = -30;
    Ref<Texture> badge = Screen::checkered();

    void paint(Canvas& canvas) const {
        canvas.fillRect({{0, 0}, kCanvas}, Rgba(30, 60, 90));
        const auto walker = [&] {
            canvas.save();
            canvas.clip({0, 0, kCanvas.w, kCanvas.h - 5});
            canvas.fillRect({7.0 + frame % 12, 40, 5, 5}, kWalker);
            canvas.restore();
        };
        for (int index = 0; index < 4; ++index) {
            if (behind && index == 2)
                walker();
            canvas.save();
            canvas.clip({0, 0, kCanvas.w, kCanvas.h - 1.0 * index});
            canvas.fillRect({2.0 + index, 2.0 + index, 50, 54}, kGround);
            canvas.restore();
        }
        if (!behind)
            walker();
        for (int index = 0; index < 2; ++index)
            Layered::layer(canvas, 6 + index, {4, 4, 46, 50});
        canvas.fillRect({5.0 + frame % 25, 8, 16, 16}, Layered::kMover);
        if (dimming > 0)
            canvas.fillRect({{0, 0}, kCanvas}, Rgba(0, 0, 0, dimming));
        if (notice > -30) {
            canvas.fillRect({notice, 12, 28, 14}, Rgba(20, 20, 20, 210), CornerRadii(3));
            canvas.drawImage(*badge, {notice + 2, 14, 9, 9});
        }
    }

    /// Draws every frame through `show`, which presents it and tells whether the output is still right to go on; a
    /// frame that ends a stretch of the play asks `show` to look even where it looks only now and then.
    void play(const std::function<bool(bool endsStretch)>& show) {
        bool right = true;
        const auto frames = [&](int count, const std::function<void(int)>& step = {}) {
            for (int index = 0; right && index < count; ++index) {
                ++frame;
                if (step)
                    step(index);
                right = show(index + 1 == count);
            }
        };
        const auto slide = [&](double from, double to, int count) {
            frames(count, [&](int index) { notice = from + (to - from) * (index + 1) / count; });
        };
        // The backdrop and its ground settle under the hammer and the walker.
        frames(100);
        for (const bool walksBehind : {false, true}) {
            behind = walksBehind;
            frames(walksBehind ? 150 : 0);
            // The dimming fades in over everything that moves, then stays.
            frames(8, [&](int index) { dimming = 20 * (index + 1); });
            frames(60);
            // The notice comes over the hammer under the dimming, waits, and goes.
            slide(-28, 14, 10);
            frames(40);
            slide(14, -29, 10);
            notice = -30;
            // The dimming goes at once; the notice then comes over the hammer alone.
            dimming = 0;
            frames(40);
            slide(-28, 10, 6);
            frames(40);
            notice = -30;
            frames(40);
        }
    }

    std::string describe() const {
        return fmt::format("frame {}, dimming {}, notice at {}{}", frame, dimming, notice, behind ? ", behind" : "");
    }
};

/// Every frame shows what the same frame drawn whole does.
TEST(FramePresenterTest, ADimmingAndANoticeOverWhatMovesShowAsTheWholeFrameWould) {
    const Runtime runtime;
    UnderOverlays scene;
    KeptOutput output;
    FramePresenter presenter(output);
    const auto paint = [&](Canvas& canvas) { scene.paint(canvas); };
    scene.play([&](bool) {
        presenter.present(UnderOverlays::kCanvas, UnderOverlays::kPlacement, {kSide, kSide}, paint);
        KeptOutput fresh;
        FramePresenter whole(fresh);
        whole.present(UnderOverlays::kCanvas, UnderOverlays::kPlacement, {kSide, kSide}, paint);
        SCOPED_TRACE(scene.describe());
        expectSame(output.image, fresh.image);
        return !testing::Test::HasFatalFailure();
    });
}

/// The same in the window's own pixels, as a window on a machine without a graphics card shows them, where the
/// backdrop and the ground are the display's own targets: looked at as each stretch of the play ends. Runs in a
/// process of its own, whose video is the offscreen driver's from the start.
void showUnderOverlaysInTheWindowsPixels() {
    const Runtime runtime;
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        std::exit(2);
    UnderOverlays scene;
    const auto paint = [&](Canvas& canvas) { scene.paint(canvas); };
    WindowPixels screen;
    if (!screen.renderer || !screen.backend.showInWindowPixels(screen.window.get()))
        std::exit(3);
    int looked = 0;
    bool same = true;
    scene.play([&](bool endsStretch) {
        screen.presenter.present(UnderOverlays::kCanvas, UnderOverlays::kPlacement, {kSide, kSide}, paint);
        if (!endsStretch)
            return true;
        WindowPixels fresh;
        if (!fresh.backend.showInWindowPixels(fresh.window.get()))
            std::exit(4);
        fresh.presenter.present(UnderOverlays::kCanvas, UnderOverlays::kPlacement, {kSide, kSide}, paint);
        ++looked;
        same = screen.pixels() == fresh.pixels();
        if (!same)
            fmt::print(stderr, "{}\n", scene.describe());
        return same;
    });
    std::exit(!same ? 5 : looked < 10 ? 6 : 0);
}

TEST(FramePresenterTest, ADimmingAndANoticeOverWhatMovesShowInTheWindowsOwnPixelsAsTheWholeFrameWould) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(showUnderOverlaysInTheWindowsPixels(), testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace veldrane::gfx
