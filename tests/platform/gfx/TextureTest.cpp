/*
 * Drives the texture cache and its textures through a TestClient that writes art files, steps
 * frames and watches the log. A file is written first, get() then loads it or hands out a
 * placeholder, and find() shows whether the cache still keeps a name without loading it. Lifetimes
 * are tested by holding or dropping references, clearing groups and letting frames pass. The SVG
 * tests also paint into the window and compare the bytes in use and the captured pixels.
 */
#include "platform/gfx/TextureCache.h"
#include "platform/gfx/Window.h"
#include "platform/storage/Files.h"
#include "support/LiveObjects.h"
#include "support/Pixels.h"
#include "support/TestClient.h"

#include <fmt/core.h>
#include <gtest/gtest.h>

namespace veldrane::gfx {
namespace {

// Four wide and two high, with the left half red and the right half clear, so a pixel on either
// side of the middle tells whether it was drawn in the right place.
constexpr std::string_view kHalfRed = R"(<svg viewBox="0 0 4 2"><rect width="2" height="2" fill="#f00"/></svg>)";

class TextureTest : public testing::Test {
protected:
    TestClient client;
    TextureCache& cache = TextureCache::GetInstance();
};

TEST_F(TextureTest, ALeakCheckNamesTheTexturesThatCameOrWent) {
    client.writeContent("art/flag.svg", kHalfRed);
    LiveObjects objects;
    const LiveObjects::Census before = objects.census();
    Ref<Texture> flag = cache.get("flag.png");
    // No such file is written, so this is a placeholder, and the census must count it like a
    // loaded texture: 0 to 2 in all.
    const Ref<Texture> missing = cache.get("gone.png");
    const std::string growth = LiveObjects::growth(before, objects.census());
    EXPECT_NE(growth.find("Texture: 0 -> 2\n"), std::string::npos) << growth;
    EXPECT_NE(growth.find("Texture \"flag.png\": 0 -> 1\n"), std::string::npos) << growth;
    EXPECT_NE(growth.find("Texture \"gone.png\": 0 -> 1\n"), std::string::npos) << growth;

    const LiveObjects::Census both = objects.census();
    // Both holds on the flag must go, this reference and the group's, before the count drops. The
    // missing one is still held above, so it must not be named.
    flag = {};
    cache.getCurrentGroup()->clear();
    const std::string shrink = LiveObjects::growth(both, objects.census());
    EXPECT_NE(shrink.find("Texture \"flag.png\": 1 -> 0\n"), std::string::npos) << shrink;
    EXPECT_EQ(shrink.find("gone.png"), std::string::npos) << shrink;
}

TEST_F(TextureTest, ArtThatNoOneHoldsOrAsksForIsLetGoAfterAWhile) {
    for (const char* name : {"held", "asked", "forgotten", "other"})
        client.writeContent(fmt::format("art/{}.svg", name), kHalfRed);
    const Ref<Texture> held = cache.get("held.png");
    cache.get("forgotten.png");
    // Of the three textures tested, one is held by a reference, one is asked for on every pass,
    // and the last has neither to keep it.
    for (int frame = 0; frame < 400; ++frame) {
        cache.get("asked.png");
        client.frame();
    }
    cache.get("other.png");
    EXPECT_TRUE(cache.find("held.png"));
    EXPECT_TRUE(cache.find("asked.png"));
    // The file is still there, so get() would load it anew and hide that it was let go; find()
    // does not.
    EXPECT_FALSE(cache.find("forgotten.png"));
    // Asked for again, it loads again.
    EXPECT_TRUE(cache.get("forgotten.png")->isValid());
}

TEST_F(TextureTest, AScenesGroupKeepsItsArtUntilItIsCleared) {
    client.writeContent("art/flag.svg", kHalfRed);
    const Ref<TextureGroup> group = make<TextureGroup>("scene");
    // What is asked for while the group is pushed belongs to it. It is popped before the wait, so
    // that its hold, and not its place on the stack, is what keeps the flag.
    cache.pushGroup(group);
    cache.get("flag.png");
    cache.popGroup();
    client.frames(400);
    client.writeContent("art/other.svg", kHalfRed);
    cache.get("other.png");
    EXPECT_TRUE(cache.find("flag.png"));
    group->clear();
    EXPECT_FALSE(cache.find("flag.png"));
}

TEST_F(TextureTest, AnSvgKeepsOnlyTheSizesItWasDrawnAtLately) {
    client.writeContent("art/flag.svg", kHalfRed);
    const Ref<Texture> texture = cache.get("flag.png");
    Window& window = Window::GetInstance();
    window.setSize({256, 128});
    double side = 4;
    const Connection painter = window.addPainter(
        input::Layer::Scenes, [&](Canvas& canvas) { canvas.drawImage(*texture, {0, 0, side, side / 2}); });
    window.capture(1);
    const std::uint64_t small = texture->getBytesInUse();
    // The painter captures the side by reference, so the next capture draws the same texture at
    // 256 by 128 and a second size joins the first.
    side = 256;
    window.capture(1);
    const std::uint64_t both = texture->getBytesInUse();
    EXPECT_GT(both, small);
    client.frames(200);
    const Image image = window.capture(1);
    // What is left is what the large size alone takes; the small one has been given back. Pixel
    // (100, 50) is in the red half, which ends at 128.
    EXPECT_EQ(texture->getBytesInUse(), both - small);
    EXPECT_EQ(image.at(100, 50), Rgba(255, 0, 0));
}

TEST_F(TextureTest, AnSvgThatIsNoLongerDrawnGivesBackItsPixelsAndDrawsAgainInItsColoursWhenShown) {
    client.writeContent("art/flag.svg", kHalfRed);
    client.writeContent("art/bar.svg", kHalfRed);
    const Ref<Texture> texture = cache.get("flag.png");
    const Ref<Texture> grey = texture->shifted(ColorShift{.saturation = 0});
    const Ref<Texture> always = cache.get("bar.png");
    Window& window = Window::GetInstance();
    window.setSize({256, 128});
    bool shown = true;
    const Connection painter = window.addPainter(input::Layer::Scenes, [&](Canvas& canvas) {
        canvas.drawImage(*always, {128, 0, 128, 64});
        // The bar is drawn before this return, so it stays in use while the flag and its grey
        // shift go undrawn.
        if (!shown)
            return;
        canvas.drawImage(*texture, {0, 0, 128, 64});
        canvas.drawImage(*grey, {0, 64, 128, 64});
    });
    const Image before = window.capture(1);
    const std::uint64_t alwaysDrawn = always->getBytesInUse();
    ASSERT_GT(grey->getBytesInUse(), 0u);
    ASSERT_GT(texture->getBytesInUse(), grey->getBytesInUse()) << "the pixels of its shift are counted with it";
    ASSERT_NE(before.at(30, 100), before.at(30, 30));

    // The scene that shows it is left: the texture stays loaded, but its pixels go, the last size's too.
    shown = false;
    // Each pass steps the client and also captures, so that the bar is really drawn throughout.
    for (int frame = 0; frame < 200; ++frame) {
        client.frame();
        window.capture(1);
    }
    EXPECT_EQ(texture->getBytesInUse(), 0u);
    // The very same object is still cached: its pixels went, not the texture, so the references
    // held here can be drawn again without another get().
    EXPECT_EQ(cache.find("flag.png"), texture);
    EXPECT_EQ(always->getBytesInUse(), alwaysDrawn) << "what is drawn on every frame keeps its pixels";

    shown = true;
    const Image after = window.capture(1);
    EXPECT_EQ(after.at(30, 30), Rgba(255, 0, 0));
    EXPECT_EQ(after.at(30, 100), before.at(30, 100)) << "the shift is drawn again in its own colours";
    EXPECT_EQ(after.at(100, 100), before.at(100, 100));
}

TEST_F(TextureTest, AnSvgStandsInForAnyEndingAndStaysSharp) {
    client.writeContent("art/flag.svg", kHalfRed);
    const Ref<Texture> texture = cache.get("flag.png");
    EXPECT_TRUE(texture->isValid());
    EXPECT_EQ(texture->getSize(), SizeF(4, 2));
    EXPECT_EQ(cache.get("flag.png"), texture);

    Window& window = Window::GetInstance();
    window.setSize({64, 32});
    const Connection painter =
        window.addPainter(input::Layer::Scenes, [&](Canvas& canvas) { canvas.drawImage(*texture, {0, 0, 64, 32}); });
    const Image image = window.capture(1);
    // The 4 by 2 drawing is shown 16 times larger, which puts its edge exactly at x = 32. Red at
    // 31 and black at 32 mean it was drawn at this size; a small bitmap smoothly stretched would
    // blend there.
    EXPECT_EQ(image.at(31, 16), Rgba(255, 0, 0));
    EXPECT_EQ(image.at(32, 16), kBlack);
}

TEST_F(TextureTest, APngSurvivesSavingAndLoading) {
    // The empty file just yields a path, and the PNG is saved over it before the cache first loads
    // it.
    const std::string path = client.writeContent("dot.png", "");
    ASSERT_TRUE(Image(3, 5, Rgba(1, 2, 3, 4)).savePng(path));
    EXPECT_EQ(cache.get("dot.png")->getSize(), SizeF(3, 5));
    // The last pixel of the 3 by 5 image. With an alpha of 4, colours this small would round to 0
    // if they were multiplied by it on the way.
    EXPECT_EQ(Image::FromPng(*platform::files::read(path))->at(2, 4), Rgba(1, 2, 3, 4));
}

TEST_F(TextureTest, MissingArtIsAPlaceholderUntilItArrives) {
    // An empty name gives nothing at all, not even a placeholder.
    EXPECT_FALSE(cache.get(""));
    EXPECT_FALSE(cache.get("late.png")->isValid());
    EXPECT_FALSE(cache.get("late.png")->isValid());
    EXPECT_FALSE(cache.exists("late.png"));
    // Two requests for the missing file log it once. The placeholder does not make it exist
    // either.
    EXPECT_EQ(client.countLogged("late.png"), 1);

    cache.setPlaceholdersEnabled(false);
    EXPECT_FALSE(cache.get("late.png"));
    client.writeContent("late.svg", kHalfRed);
    // The earlier failures do not stick: once a file can stand in for the name, get() loads it.
    EXPECT_TRUE(cache.get("late.png")->isValid());
}

TEST_F(TextureTest, MalformedArtIsAnErrorThatNamesTheFile) {
    // In turn: no bytes, a PNG signature with no image after it, an element left open, a width far
    // too large, and an SVG without any size.
    const std::pair<std::string, std::string_view> files[] = {
        {"empty.png", ""},
        {"cut.png", "\x89PNG\r\n\x1a\n"},
        {"open.svg", "<svg width='4' height='4'>"},
        {"huge.svg", "<svg width='1e9' height='4'/>"},
        {"sizeless.svg", "<svg/>"},
    };
    for (const auto& [name, contents] : files) {
        client.writeContent(name, contents);
        // The message is expected before get(), since loading is what logs it.
        client.expectLog(name + " is neither");
        EXPECT_FALSE(cache.get(name)->isValid()) << name;
    }
}

TEST_F(TextureTest, GroupsKeepTheirTextures) {
    const Ref<TextureGroup> scene = make<TextureGroup>("scene");
    // Asked for outside the scene's group first and inside it later, so clearing the scene must
    // not take it away. Placeholders will do here, as no files are written.
    cache.get("shared.png");
    cache.pushGroup(scene);
    cache.get("shared.png");
    cache.get("own.png");
    cache.popGroup();
    EXPECT_TRUE(cache.find("own.png"));

    scene->clear();
    EXPECT_FALSE(cache.find("own.png"));
    EXPECT_TRUE(cache.find("shared.png"));
}

TEST_F(TextureTest, ReplacedPixelsReachThoseWhoHoldTheTexture) {
    const Ref<Texture> held = cache.get("zones");
    const std::uint8_t bytes[8] = {};
    // Three pixels of four bytes need 12 and there are 8, so no image is made; two pixels fit
    // exactly.
    EXPECT_FALSE(Image::FromRgbaBytes(3, 1, bytes));
    // The placeholder held since before is filled in place, so its holder sees the new size
    // without asking the cache again.
    cache.replacePixels("zones", *Image::FromRgbaBytes(2, 1, bytes), TextureFilter::Nearest);
    EXPECT_TRUE(held->isValid());
    EXPECT_EQ(held->getSize(), SizeF(2, 1));
}

} // namespace
} // namespace veldrane::gfx
