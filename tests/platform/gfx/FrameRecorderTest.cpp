/*
 * Records frames into a FrameRecorder, straight or through a Canvas, and checks what damage()
 * reports between the last two. A frame runs from begin() through a clear and the draws to the
 * canvas's flush, and damage() is asked after that. Where redrawing is tested, replay(backend)
 * first puts the earlier frame on an image, then replay(backend, damage) patches it, and the
 * result must match, pixel for pixel, the new frame drawn whole by a fresh recorder. The fixture's
 * recorder lives through a whole test, so a frame is compared with whatever was recorded just
 * before it, even by an earlier case of a loop.
 */
#include "platform/gfx/device/FrameRecorder.h"
#include "base/Numbers.h"
#include "base/Runtime.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/device/SoftwareBackend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace veldrane::gfx {
namespace {

constexpr int kSide = 64;
constexpr Rgba kRed{255, 0, 0};
constexpr Rgba kSeeThroughBlue{0, 0, 255, 128};

// Corners run top left, top right, bottom right, bottom left, with texture coordinates from 0 to 1
// in step with them. The index lists below rely on this order: 0, 1, 2 and 0, 2, 3 split the
// square along one diagonal without overlap.
std::array<Vertex, 4> square(PointF origin, double side, Rgba color) {
    return {Vertex(origin, color, {0, 0}), Vertex(origin + PointF(side, 0), color, {1, 0}),
            Vertex(origin + PointF(side, side), color, {1, 1}), Vertex(origin + PointF(0, side), color, {0, 1})};
}

// The right and bottom edges are left out, so rectangles that merely touch share no pixel: one
// from 4 to 14 holds 4 and 13 but not 14. An empty list covers nothing.
bool covers(const std::vector<PixelRect>& rects, int x, int y) {
    return std::ranges::any_of(rects, [&](const PixelRect& rect) {
        return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
    });
}

/// A scene of a few shapes, some of them see-through so that a pixel drawn twice would show.
struct Scene {
    PointF mover{4, 4};
    Rgba background = Rgba(20, 40, 60);
    bool extra = false;
    Texture* picture = nullptr;
    Texture* target = nullptr;
    Rgba targetColor = kRed;

    void paint(Canvas& canvas) const {
        canvas.fillRect({0, 0, kSide, kSide}, background);
        if (target) {
            // The target is filled before the canvas draws it as an image, and popped in between
            // so that the image lands on the canvas and not in the target itself.
            canvas.pushTarget(*target);
            canvas.fillRect({0, 0, 8, 8}, targetColor);
            canvas.popTarget();
            canvas.drawImage(*target, {40, 40, 8, 8});
        }
        if (picture)
            canvas.drawImage(*picture, {30, 4, 10, 10});
        canvas.drawQuads(square(mover, 10, kSeeThroughBlue));
        canvas.drawQuads(square({20, 20}, 16, kSeeThroughBlue));
        if (extra)
            canvas.drawQuads(square({44, 8}, 6, kRed));
        canvas.drawQuads(square({6, 40}, 12, kSeeThroughBlue));
    }
};

class FrameRecorderTest : public testing::Test {
protected:
    // Records one whole frame. The clear goes to the recorder directly, ahead of the canvas's
    // shapes, and the flush hands over what the canvas still holds, so that damage() can be asked
    // as soon as this returns.
    void record(const Scene& scene, Rgba clearColor = kBlack) {
        recorder.begin();
        Canvas canvas(&recorder, {kSide, kSide});
        recorder.clear(nullptr, clearColor);
        scene.paint(canvas);
        canvas.flush();
    }

    /// What the scene looks like drawn whole into a fresh image.
    static Image drawn(const Scene& scene) {
        // A recorder of its own leaves the fixture's kept frames alone, and the plain replay makes
        // the picture independent of any damage.
        FrameRecorder fresh;
        Image image(kSide, kSide);
        SoftwareBackend backend(image);
        Canvas canvas(&fresh, {kSide, kSide});
        fresh.clear(nullptr, kBlack);
        scene.paint(canvas);
        canvas.flush();
        fresh.replay(backend);
        return image;
    }

    // Declared ahead of the recorder, so it is built first and destroyed last.
    Runtime runtime;
    FrameRecorder recorder;
};

TEST_F(FrameRecorderTest, AFrameLikeTheLastDamagesNothing) {
    const Scene scene;
    record(scene);
    EXPECT_TRUE(recorder.damage().everything) << "there was no frame before the first";
    record(scene);
    EXPECT_TRUE(recorder.damage().isNone());
}

TEST_F(FrameRecorderTest, ShapesThatMoveCameOrWentDamageOnlyTheirPixels) {
    const Ref<Texture> picture = Texture::FromImage(Image(4, 4, kRed));
    // The square goes from 4..14 by 4..14 to 8..18 by 6..16. Of the damaged points, (5, 5) lies
    // only in the old place and (17, 15) only in the new one, so both places must be reported.
    Scene moved{.mover = {8, 6}};
    Scene added{.extra = true};
    Scene pictured{.picture = picture.get()};
    struct Case {
        const char* what;
        Scene before;
        Scene after;
        /// Inside the damage, and outside it.
        std::vector<PointF> damaged, spared;
    };
    // The extra square spans 44..50 by 8..14 and the picture 30..40 by 4..14, which puts (46, 10)
    // and (35, 8) inside them. The spared points lie on shapes that stay put or on bare
    // background, which is the same in both frames.
    for (const Case& test : std::vector<Case>{
             {"moved", {}, moved, {{5, 5}, {17, 15}}, {{25, 25}, {10, 45}, {50, 50}}},
             {"added", {}, added, {{46, 10}}, {{5, 5}, {25, 25}, {10, 45}}},
             {"removed", added, {}, {{46, 10}}, {{5, 5}, {25, 25}, {10, 45}}},
             {"shown", {}, pictured, {{35, 8}}, {{5, 5}, {25, 25}, {10, 45}}},
         }) {
        SCOPED_TRACE(test.what);
        // The damage of this first frame, against the last one of the case before, is not looked
        // at. It just sets what the next frame is compared with.
        record(test.before);
        record(test.after);
        const Damage damage = recorder.damage();
        ASSERT_FALSE(damage.everything);
        for (const PointF point : test.damaged)
            EXPECT_TRUE(covers(damage.rects, toInt(point.x), toInt(point.y))) << point.toString();
        for (const PointF point : test.spared)
            EXPECT_FALSE(covers(damage.rects, toInt(point.x), toInt(point.y))) << point.toString();
        // No two rectangles may share a pixel, or a see-through shape redrawn in both would blend
        // there twice. A pair is apart when, along either axis, one ends at or before the start of
        // the other.
        for (std::size_t i = 0; i < damage.rects.size(); ++i)
            for (std::size_t j = i + 1; j < damage.rects.size(); ++j) {
                const PixelRect& a = damage.rects[i];
                const PixelRect& b = damage.rects[j];
                EXPECT_TRUE(a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top);
            }
    }
}

TEST_F(FrameRecorderTest, PixelsChangedInPlaceDamageWhereTheyShow) {
    const auto bitmap = std::make_shared<Bitmap>(Bitmap{.image = Image(4, 4, kRed)});
    const std::array corners = square({10, 10}, 8, kWhite);
    constexpr std::array kIndices{0, 1, 2, 0, 2, 3};
    // Draws into the recorder without a canvas, so that the test holds the very bitmap that the
    // command names.
    const auto frame = [&] {
        recorder.begin();
        recorder.clear(nullptr, kBlack);
        recorder.draw({.texture = bitmap, .clip = {0, 0, kSide, kSide}, .vertices = corners, .indices = kIndices});
    };
    frame();
    frame();
    EXPECT_TRUE(recorder.damage().isNone());
    // The command stays the same to the last vertex, so the version is the one sign that the
    // pixels may differ. The damage is then where the bitmap shows, 10..18 both ways, which holds
    // (14, 14) but not (30, 30).
    ++bitmap->version;
    frame();
    const Damage damage = recorder.damage();
    ASSERT_FALSE(damage.everything);
    EXPECT_TRUE(covers(damage.rects, 14, 14));
    EXPECT_FALSE(covers(damage.rects, 30, 30));
}

TEST_F(FrameRecorderTest, PixelsChangedInPlaceElsewhereInATextureDamageNothingThatShowsOthers) {
    // Two halves of a page, as of glyphs, shown in two places; then one glyph is added to the right half.
    const auto page = std::make_shared<Bitmap>(Bitmap{.image = Image(16, 16, kRed)});
    // Squeezes u into one half of the page: from 0 it runs 0 to 0.5, texels 0 to 8, and from 0.5
    // it runs 0.5 to 1, texels 8 to 16. The height v still spans the whole page.
    const auto half = [](PointF origin, float from) {
        std::array corners = square(origin, 8, kWhite);
        for (Vertex& corner : corners)
            corner.u = from + corner.u / 2;
        return corners;
    };
    const std::array left = half({4, 4}, 0);
    const std::array right = half({40, 40}, 0.5F);
    // The second square's indices are the first's plus 4. Both squares go in one draw call, so
    // telling them apart takes more than comparing whole commands.
    constexpr std::array kIndices{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    std::array<Vertex, 8> both{};
    std::ranges::copy(left, both.begin());
    std::ranges::copy(right, both.begin() + 4);
    Image screen(kSide, kSide);
    SoftwareBackend backend(screen);
    const auto frame = [&] {
        recorder.begin();
        recorder.clear(nullptr, kBlack);
        recorder.draw({.texture = page, .clip = {0, 0, kSide, kSide}, .vertices = both, .indices = kIndices});
    };
    struct Case {
        const char* what;
        std::function<void()> change;
        bool damagesLeft, damagesRight;
    };
    // The rectangle given to changed() surrounds the edited texel. Texel 13 is past the middle, 8,
    // so only the right square samples it; texel 2 belongs to the left. A bare version bump gives
    // no place, so both squares count. The edits pile up on the one page from case to case.
    for (const Case& test : std::vector<Case>{
             {"on the right",
              [&] {
                  page->image.at(13, 3) = kWhite;
                  page->changed({12, 2, 15, 5});
              },
              false, true},
             {"on the left",
              [&] {
                  page->image.at(2, 10) = kWhite;
                  page->changed({1, 9, 4, 12});
              },
              true, false},
             {"nobody said where", [&] { ++page->version; }, true, true},
         }) {
        SCOPED_TRACE(test.what);
        // The whole replay brings the screen up to date with the page before it is changed, since
        // the damage is later drawn over it. The second frame proves that nothing is pending from
        // the case before.
        frame();
        recorder.replay(backend);
        frame();
        EXPECT_TRUE(recorder.damage().isNone());
        test.change();
        frame();
        const Damage damage = recorder.damage();
        ASSERT_FALSE(damage.everything);
        // The points need not lie on the edited texels. Rows 2 to 5 of 16 show at about 41 to 42.5
        // on the right square, yet (44, 44) must be covered: the damage reaches beyond the texels
        // themselves.
        EXPECT_EQ(covers(damage.rects, 8, 8), test.damagesLeft);
        EXPECT_EQ(covers(damage.rects, 44, 44), test.damagesRight);
        recorder.replay(backend, damage);
        FrameRecorder fresh;
        Image expected(kSide, kSide);
        SoftwareBackend whole(expected);
        fresh.begin();
        fresh.clear(nullptr, kBlack);
        fresh.draw({.texture = page, .clip = {0, 0, kSide, kSide}, .vertices = both, .indices = kIndices});
        fresh.replay(whole);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                ASSERT_EQ(screen.at(x, y), expected.at(x, y)) << x << ", " << y;
    }
}

TEST_F(FrameRecorderTest, AShapeOfManyTrianglesThatComesOrGoesDamagesOnlyItsOwnPixels) {
    // A figure of 40 triangles among shapes of their own textures, which are drawn each as a command of its own.
    std::vector<Ref<Texture>> pictures;
    for (int index = 0; index < 6; ++index)
        pictures.push_back(Texture::FromImage(Image(2, 2, Rgba(40 * index, 100, 200))));
    // The figure is recorded between the first picture and the other five, so when it comes or
    // goes, the later commands shift along the list though they are unchanged. Matching the frames
    // by position alone would damage those pictures too.
    const auto paint = [&](Canvas& canvas, bool figure) {
        canvas.fillRect({0, 0, kSide, kSide}, Rgba(20, 40, 60));
        canvas.drawImage(*pictures[0], {2, 2, 8, 8});
        // Twenty overlapping squares of two triangles, five to a row over four rows, span 4..14 by
        // 20..29. The many see-through layers make any pixel drawn twice stand out.
        if (figure)
            for (int part = 0; part < 20; ++part)
                canvas.drawQuads(square({4.0 + part % 5, 20.0 + part / 5}, 6, kSeeThroughBlue));
        for (int index = 1; index < 6; ++index)
            canvas.drawImage(*pictures[static_cast<std::size_t>(index)], {10.0 * index, 50, 6, 6});
    };
    for (const bool comes : {true, false}) {
        SCOPED_TRACE(comes ? "comes" : "goes");
        Image screen(kSide, kSide);
        SoftwareBackend backend(screen);
        const auto frame = [&](bool figure) {
            recorder.begin();
            Canvas canvas(&recorder, {kSide, kSide});
            recorder.clear(nullptr, kBlack);
            paint(canvas, figure);
            canvas.flush();
        };
        // The frame without the change is replayed whole, as the damage of the next one makes
        // sense only over it.
        frame(!comes);
        recorder.replay(backend);
        frame(comes);
        const Damage damage = recorder.damage();
        ASSERT_FALSE(damage.everything);
        EXPECT_TRUE(covers(damage.rects, 8, 22));
        for (int index = 1; index < 6; ++index)
            EXPECT_FALSE(covers(damage.rects, 10 * index + 3, 53)) << "the picture at " << 10 * index;
        recorder.replay(backend, damage);
        FrameRecorder fresh;
        Image expected(kSide, kSide);
        SoftwareBackend whole(expected);
        fresh.begin();
        Canvas canvas(&fresh, {kSide, kSide});
        fresh.clear(nullptr, kBlack);
        paint(canvas, comes);
        canvas.flush();
        fresh.replay(whole);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                ASSERT_EQ(screen.at(x, y), expected.at(x, y)) << x << ", " << y;
    }
}

/// A run that ends lets go of its last frames, and with them of the bitmaps that they drew.
TEST_F(FrameRecorderTest, ForgettingLetsGoOfTheBitmapsOfTheFramesKept) {
    auto bitmap = std::make_shared<Bitmap>(Bitmap{.image = Image(4, 4, kRed)});
    const std::weak_ptr<Bitmap> drawn = bitmap;
    const std::array corners = square({10, 10}, 8, kWhite);
    constexpr std::array kIndices{0, 1, 2, 0, 2, 3};
    // Two frames, so that the last one and the one it is compared with both hold the bitmap, and
    // forget() has to drop both.
    for (int frame = 0; frame < 2; ++frame) {
        recorder.begin();
        recorder.clear(nullptr, kBlack);
        recorder.draw({.texture = bitmap, .clip = {0, 0, kSide, kSide}, .vertices = corners, .indices = kIndices});
    }
    // The test gives up its own reference first, so the weak pointer now tells whether the
    // recorder still holds one.
    bitmap.reset();
    EXPECT_FALSE(drawn.expired()) << "the frames kept hold the bitmap";
    recorder.forget();
    EXPECT_TRUE(drawn.expired());
    record({});
    EXPECT_TRUE(recorder.damage().everything) << "no frame is kept to compare with";
}

TEST_F(FrameRecorderTest, ATargetOrTheClearThatChangesDamagesEverything) {
    const Ref<Texture> target = Texture::RenderTarget({8, 8});
    record({.target = target.get()});
    record({.target = target.get()});
    EXPECT_TRUE(recorder.damage().isNone());
    // The quad that shows the target is unchanged; what is painted inside the target differs.
    record({.target = target.get(), .targetColor = kSeeThroughBlue});
    EXPECT_TRUE(recorder.damage().everything) << "what a target holds may show anywhere";
    record({}, kBlack);
    // The scene's opaque background covers the whole canvas, so the new clear colour shows
    // nowhere, yet a changed clear still damages everything.
    record({}, kRed);
    EXPECT_TRUE(recorder.damage().everything);
}

TEST_F(FrameRecorderTest, RedrawingTheDamageOverTheLastFrameGivesTheNewOne) {
    const Ref<Texture> picture = Texture::FromImage(Image(4, 4, kRed));
    const Scene first{.extra = true};
    const Scene second{.mover = {9, 7}, .picture = picture.get()};
    Image screen(kSide, kSide);
    SoftwareBackend backend(screen);
    // The first frame must be on the screen before the second's damage is drawn. Between them the
    // square moves, the extra one goes and the picture comes, so all three kinds of change meet in
    // one redraw.
    record(first);
    recorder.replay(backend);
    record(second);
    const Damage damage = recorder.damage();
    ASSERT_FALSE(damage.everything);
    recorder.replay(backend, damage);

    const Image expected = drawn(second);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            ASSERT_EQ(screen.at(x, y), expected.at(x, y)) << x << ", " << y;
}

/// Keeps the colours of the triangles that reach the device, and draws them.
class CountingBackend final : public Backend {
public:
    explicit CountingBackend(Image& image) : _backend(image) {}

    void clear(const std::shared_ptr<Bitmap>& target, Rgba color) override { _backend.clear(target, color); }
    void draw(const Batch& batch) override {
        // Adds a colour for each index, so a square gives six entries. Tests can tell whether a
        // shape was drawn, but the count is not a number of shapes.
        for (const int index : batch.indices)
            colors.push_back(batch.vertices[static_cast<std::size_t>(index)].color);
        _backend.draw(batch);
    }

    std::vector<Rgba> colors;

private:
    SoftwareBackend _backend;
};

TEST_F(FrameRecorderTest, WhatAnOpaqueRectangleHidesOfTheDamageIsNotDrawnAgain) {
    constexpr Rgba kGreen{0, 200, 0};
    Image opaque(16, 16, kWhite);
    Image holed = opaque;
    // One half-clear texel among 256 is enough to let what lies beneath show through, so the cover
    // may no longer hide it.
    holed.at(6, 6) = kWhite.withOpacity(0.5);
    struct Case {
        const char* what;
        Image cover;
        bool hides;
    };
    for (const Case& test : std::vector<Case>{{"opaque", opaque, true}, {"with a see-through texel", holed, false}}) {
        SCOPED_TRACE(test.what);
        const Ref<Texture> cover = Texture::FromImage(test.cover);
        // A see-through square under the cover and another over it, and one beside it that moves.
        const auto paint = [&](Canvas& canvas, double beside) {
            canvas.fillRect({0, 0, kSide, kSide}, Rgba(20, 40, 60));
            // This square spans 12..32 and the cover 8..40, so it is wholly covered. Skipping it
            // is right only while the cover is opaque.
            canvas.drawQuads(square({12, 12}, 20, kSeeThroughBlue));
            canvas.drawImage(*cover, {8, 8, 32, 32});
            canvas.drawQuads(square({20, 20}, 8, kGreen.withOpacity(0.5)));
            canvas.drawQuads(square({beside, 50}, 6, kRed));
        };
        const auto frame = [&](double beside, double moved) {
            recorder.begin();
            Canvas canvas(&recorder, {kSide, kSide});
            recorder.clear(nullptr, kBlack);
            paint(canvas, beside);
            // Moves from 14..18 to 18..22 across, on top of the cover and within the square
            // beneath, so damage falls where skipping matters.
            canvas.drawQuads(square({moved, 16}, 4, kRed));
            canvas.flush();
        };
        Image screen(kSide, kSide);
        CountingBackend backend(screen);
        frame(44, 14);
        recorder.replay(backend);
        frame(50, 18);
        const Damage damage = recorder.damage();
        ASSERT_FALSE(damage.everything);
        // Drops the colours of the whole replay, leaving those of the damage redraw to be counted.
        backend.colors.clear();
        recorder.replay(backend, damage);

        const bool drewUnder = std::ranges::count(backend.colors, kSeeThroughBlue) > 0;
        EXPECT_EQ(drewUnder, !test.hides) << "the square under the cover";
        EXPECT_GT(std::ranges::count(backend.colors, kGreen.withOpacity(0.5)), 0) << "the square over it";
        FrameRecorder fresh;
        Image expected(kSide, kSide);
        SoftwareBackend whole(expected);
        {
            fresh.begin();
            Canvas canvas(&fresh, {kSide, kSide});
            fresh.clear(nullptr, kBlack);
            // These positions, 50 here and 18 below, must stay the same as those of the second
            // frame above, which this image stands for.
            paint(canvas, 50);
            canvas.drawQuads(square({18, 16}, 4, kRed));
            canvas.flush();
        }
        fresh.replay(whole);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                ASSERT_EQ(screen.at(x, y), expected.at(x, y)) << x << ", " << y;
    }
}

} // namespace
} // namespace veldrane::gfx
