/*
 * Draws pages and compares single pixels of the captured window, and counts how often a document
 * is painted. The first tests check how properties, layers, line breaks, timed bars, scrolled
 * boxes and provided pictures look. The repaint tests put a counting screen behind the window and
 * compare the document's paint count before and after some frames: an unchanged page must cost
 * nothing, a change one painting, and anything moving with time one painting a frame. Frames run
 * before the first count let the layout settle, since a late layout would add paintings of its
 * own.
 */
#include "DocumentFixture.h"
#include "platform/gfx/TextureCache.h"
#include "platform/gfx/device/Screen.h"
#include "platform/rml/ElementState.h"
#include "platform/rml/Hooks.h"
#include "platform/rml/style/Cascade.h"

namespace veldrane::rml {
namespace {

class PaintTest : public DocumentFixture {
protected:
    // Captures the window anew for each pixel, so it sees changes made just before the call. The
    // differences of the three channels are added up and may reach 12 together, which leaves room
    // for rounding and smoothed edges; alpha is not compared. The plus signs in the message print
    // the channels as numbers.
    void expectPixel(int x, int y, gfx::Rgba expected, std::string_view what) {
        const gfx::Rgba seen = gfx::Window::GetInstance().capture(1).at(x, y);
        const int distance =
            std::abs(seen.r - expected.r) + std::abs(seen.g - expected.g) + std::abs(seen.b - expected.b);
        EXPECT_LE(distance, 12) << what << ": " << +seen.r << " " << +seen.g << " " << +seen.b;
    }
};

TEST_F(PaintTest, DrawsEachProperty) {
    struct Case {
        std::string_view style;
        int x, y;
        gfx::Rgba expected;
    };
    // The box is 100 by 100 on black. The gradient runs from the right, so x = 25 is 75% along,
    // halfway from green to blue. Tint multiplies: #888 leaves 136 of 255 red. Without saturation
    // red turns into its grey, about 0.3 of 255. Doubling #444 takes 68 to 136. The corner at 5, 5
    // lies some 64 from the centre, outside a circle of radius 50 and outside the square once it
    // is turned by 45 degrees.
    constexpr Case kCases[] = {
        {"background:#f00;opacity:0.5", 50, 50, {128, 0, 0}},
        {"background:#f00;border-radius:50%", 5, 5, {0, 0, 0}},
        {"border:10px #00f;aux-color:#0f0", 5, 50, {0, 255, 0}},
        {"background:linear-gradient(to left,#f00,#0f0 50%,#00f)", 25, 50, {0, 128, 128}},
        {"background:url(red.svg);tint:#888", 50, 50, {136, 0, 0}},
        {"background:url(red.svg);saturate:0", 50, 50, {76, 76, 76}},
        {"background:#444;brightness:2", 50, 50, {136, 136, 136}},
        {"background:#f00;rotation:45", 5, 5, {0, 0, 0}},
        {"background:#f00;visibility:hidden", 50, 50, {0, 0, 0}},
    };
    gfx::Window::GetInstance().setSize({120, 120});
    client.writeContent("red.svg", "<svg width='8' height='8'><rect width='8' height='8' fill='#f00'/></svg>");
    load("<div id='a'/>", "body{background:#000} #a{width:100px;height:100px}");
    for (const Case& c : kCases) {
        // Replaces the whole style attribute, so nothing is carried over from the case before,
        // such as its opacity.
        byId("a")->SetAttribute("style", c.style);
        expectPixel(c.x, c.y, c.expected, c.style);
    }
}

TEST_F(PaintTest, FloatsLieOverLaterBlocksAndNegativeLayersUnderThem) {
    // The negative margin pulls the second block up by its full height, so all three boxes share
    // the top 20 pixels. The float comes first in the markup and still covers the block; the blue
    // box comes last but its negative layer puts it below the block.
    load(
        "<div><div style='float:left;width:20px;background:#f00'/></div><div style='margin-top:-20px;background:#0f0'/>"
        "<div style='position:absolute;top:0;width:99px;z-index:-1;background:#00f'/>",
        "div{height:20px}");
    expectPixel(10, 10, {255, 0, 0}, "float");
    expectPixel(50, 10, {0, 255, 0}, "block");
}

TEST_F(PaintTest, AnInlineBorderStopsWhereTheLineBreaks) {
    // Text and page are both black, so the red border is all that can be seen.
    load("<div id='d'><span id='s'>aaaaaa bbbbbb</span></div>",
         "body{background:#000;color:#000;line-height:30px} #s{border:4px #f00}");
    // The first word needs its own width plus 4 for the border at its start. The 12 added leave it
    // room, but not enough for the second word, so the line breaks between them.
    byId("d")->SetProperty("width", byId("s")->GetStringWidth("aaaaaa") + 12);
    const PointF corner = byId("s")->GetAbsoluteOffset();
    // The fragments are measured from the element's own offset, so that corner is added to get
    // window positions.
    const std::vector<RectF>& fragments = boxOf(*byId("s")).fragments;
    ASSERT_EQ(fragments.size(), 2u);
    const auto edgeOf = [&](const RectF& fragment, bool right) {
        // Two pixels inside the edge is the middle of the 4 pixel border, and half the height
        // keeps clear of the top and bottom borders.
        return corner +
               PointF(right ? fragment.right() - 2 : fragment.left() + 2, fragment.top() + fragment.size.h / 2);
    };
    const auto expectEdge = [&](const RectF& fragment, bool right, gfx::Rgba color, std::string_view what) {
        const PointF point = edgeOf(fragment, right);
        expectPixel(static_cast<int>(point.x), static_cast<int>(point.y), color, what);
    };
    expectEdge(fragments[0], false, {255, 0, 0}, "the start");
    // The border closes at the two ends of the whole span and stays open where the line breaks.
    expectEdge(fragments[0], true, {0, 0, 0}, "the first break");
    expectEdge(fragments[1], false, {0, 0, 0}, "the second break");
    expectEdge(fragments[1], true, {255, 0, 0}, "the end");
}

TEST_F(PaintTest, AProgressBarRunsByTheServerTime) {
    load("<progress id='p' style='width:100px;color:#f00;background:#000'/>");
    byId("p")->SetAttribute("starts", TestClient::kStartTime);
    // The span is 100 seconds and 25 of them pass, so 25 of the 100 pixels are filled: x = 20 is
    // red and x = 30 is not. When the bar drains, the same moment reads as 1 - 0.25.
    byId("p")->SetAttribute("ends", TestClient::kStartTime + 100);
    client.skip(25);
    expectPixel(20, 5, {255, 0, 0}, "filled");
    expectPixel(30, 5, {0, 0, 0}, "empty");
    byId("p")->SetAttribute("drains", true);
    EXPECT_EQ(byId("p")->GetValue(), "0.75");
}

TEST_F(PaintTest, AScrolledBoxInsideAScrollingPageIsDrawnWhereItsBoundsSay) {
    gfx::Window::GetInstance().setSize({120, 200});
    // The page fits the window: 4 + 60 + 100 + 4 is 168 of 200, so the outer box has nothing to
    // scroll. The list is 90 + 24 + 90 = 204 high in a frame of 100, which allows a scroll of up
    // to 104.
    load("<div class='page'><div id='body' class='body'><div class='head'/><div id='frame'><div class='list'>"
         "<div class='gap'/><div class='banner'><div id='mark'/></div><div class='gap'/></div></div></div></div>",
         "body{background:#000} .page{position:absolute;left:0;right:0;top:0;bottom:0;display:flex;"
         "flex-direction:column} .body{flex:1;min-height:0;padding:4px;overflow-y:auto} .head{height:60px}"
         "#frame{height:100px;overflow-y:auto} .list{display:flex;flex-direction:column} .gap{height:90px}"
         ".banner{position:relative;padding:2px} #mark{height:20px;background:#0f0}");
    client.frame();
    byId("frame")->SetScrollTop(70);
    client.frame();
    const RectF bounds = byId("mark")->GetRenderedBounds();
    // Padding, head, first gap and the banner's padding add up to 156, and the scroll takes off
    // 70, which leaves 86. The mark is 20 high, so its middle is sampled at 96.
    EXPECT_EQ(bounds.top(), 4 + 60 + 90 + 2 - 70);
    expectPixel(50, static_cast<int>(bounds.top() + bounds.size.h / 2), {0, 255, 0}, "the box where its bounds say");
    expectPixel(50, 4 + 60 + 90 + 2 + 10, {0, 0, 0}, "nothing where it was before the scroll");
}

struct GreenPicture final : Picture {
    // No width or height is styled for the images, so this size decides their layout.
    SizeF getSize() const override { return {30, 10}; }
    void draw(gfx::Canvas& canvas, const RectF& box) override { canvas.fillRect(box, gfx::Rgba(0, 255, 0)); }
};

// Serves both kinds of picture alike: the composite is asked for by the image's source, the scene
// view by SetRenderScene.
struct GreenProvider final : ImageProvider {
    Ref<Picture> createComposite(Element&, const std::string&) override { return make<GreenPicture>(); }
    Ref<Picture> createSceneView(Element&, const std::string&) override { return make<GreenPicture>(); }
};

TEST_F(PaintTest, ShowsThePicturesOfTheProvider) {
    // Comes before the load, so that the provider is there when the images ask for their pictures.
    Runtime::install<ImageProvider, GreenProvider>();
    load("<img src='hero.xml'/><img id='scene'/>", "img{float:left}");
    byId("scene")->SetRenderScene("preview");
    client.frame();
    // The second float stands right of the first one, which is 30 wide.
    EXPECT_EQ(box("scene"), "30 0 30 10");
    expectPixel(15, 5, {0, 255, 0}, "composite");
    expectPixel(45, 5, {0, 255, 0}, "scene");
}

/// Stands for the display, and counts the batches that reach it.
class CountingScreen final : public gfx::Screen {
public:
    // Set back to zero by the test once the page has settled.
    int batches = 0;

    // Reports a new output the first time and a kept one from then on, as a display does that
    // still holds the last frame.
    Output retainOutput(int, int) override { return std::exchange(_isNew, false) ? Output::New : Output::Kept; }
    void present(const gfx::Damage&) override {}
    void clear(const std::shared_ptr<gfx::Bitmap>&, gfx::Rgba) override {}
    void draw(const gfx::Batch&) override { ++batches; }

private:
    bool _isNew = true;
};

// Puts the screen behind the window for the length of one test. The window is a singleton and
// outlives the fixture, so the destructor has to detach the screen before that member is
// destroyed.
class RepaintTest : public PaintTest {
protected:
    RepaintTest() { gfx::Window::GetInstance().showHeadlessOn(&screen); }
    ~RepaintTest() override { gfx::Window::GetInstance().showHeadlessOn(nullptr); }

    // The count belongs to the current document and is therefore compared with an earlier reading
    // of the same document.
    std::size_t paints() const { return document->documentState().paintedCount; }

    CountingScreen screen;
};

TEST_F(RepaintTest, AnUnchangedPageIsPaintedOnceAndItsPaintingShownAgain) {
    client.writeContent("red.svg", "<svg width='8' height='8'><rect width='8' height='8' fill='#f00'/></svg>");
    load("<div id='a'>Gold 120</div><img src='red.svg' style='width:40px;height:40px'/><progress value='0.5'/>",
         "body{background:#000;color:#fff} #a{height:30px;background:#00f}");
    // The picture's size is known once it is first drawn, which lays the page out again.
    client.frames(2);
    const std::size_t first = paints();
    EXPECT_GE(first, 1U);
    screen.batches = 0;
    client.frames(30);
    // Three separate savings are checked: the document is not painted, no shapes are drawn for it,
    // and no batch reaches the display.
    EXPECT_EQ(paints(), first);
    EXPECT_EQ(gfx::Window::GetInstance().getStatistics().shapes, 0U) << "the page was drawn again";
    EXPECT_EQ(screen.batches, 0) << "an unchanged frame reached the display";
    // The picture follows a block of 30, so y = 40 is inside it.
    expectPixel(10, 40, {255, 0, 0}, "the picture, when the painting is shown again");
}

TEST_F(RepaintTest, AChangeIsPaintedInTheNextFrame) {
    struct Case {
        std::string_view what;
        std::function<void()> change;
        int x, y;
        gfx::Rgba expected;
    };
    // The lambdas look up their elements when they run, so they act on the page loaded for their
    // own case. Down the page the bar lies from 30 to 40 and the list from 40 to 60; a scroll by
    // 20, one row, brings up the cyan row. Hover is set directly on the element, without a
    // pointer.
    const Case kCases[] = {
        {"style", [this] { byId("a")->SetProperty("background-color", "#0f0"); }, 10, 10, {0, 255, 0}},
        {"content",
         [this] { byId("a")->SetInnerRML(markup("<div style='height:30px;background:#f0f'/>")); },
         10,
         10,
         {255, 0, 255}},
        {"an attribute drawn from", [this] { byId("p")->SetAttribute("value", 1); }, 90, 35, {255, 0, 0}},
        {"hover", [this] { cascade::setPseudoClass(*byId("a"), kHover, true); }, 10, 10, {255, 255, 0}},
        {"a scroll", [this] { byId("list")->SetScrollTop(20); }, 10, 50, {0, 255, 255}},
        {"its position", [this] { document->SetOffset({0, 100}); }, 10, 110, {0, 0, 255}},
        {"its visibility", [this] { document->Hide(); }, 10, 10, {0, 0, 0}},
    };
    for (const Case& c : kCases) {
        // Each case starts from a fresh page, so an earlier change cannot produce the expected
        // colour.
        load("<div id='a'/><progress id='p' value='0'/><div id='list'><div class='row'/><div class='row cyan'/></div>",
             "body{background:#000} #a{height:30px;background:#00f} #a:hover{background:#ff0}"
             "#p{display:block;width:100px;height:10px;color:#f00;background:#000}"
             "#list{height:20px;overflow-y:auto} .row{height:20px} .cyan{background:#0ff}");
        client.frames(2);
        const std::size_t before = paints();
        c.change();
        client.frame();
        // Hiding takes the page away without painting it; the other changes cost exactly one
        // painting, even where two could be expected for style and layout.
        EXPECT_EQ(paints(), before + (c.what == "its visibility" ? 0 : 1)) << c.what;
        expectPixel(c.x, c.y, c.expected, c.what);
        document->Close();
        client.frame();
    }
}

TEST_F(RepaintTest, WhatChangesWithTimeIsPaintedInEveryFrame) {
    client.writeContent("red.svg", "<svg width='8' height='8'><rect width='8' height='8' fill='#f00'/></svg>");
    load("<progress id='p' style='width:100px;height:10px;color:#f00;background:#000'/>"
         "<div id='spin' style='width:10px;height:10px;background:url(red.svg)'/>",
         "@keyframes turn{from{rotation:0} to{rotation:360}} .go{animation:turn 10s}");
    byId("p")->SetAttribute("starts", TestClient::kStartTime);
    byId("p")->SetAttribute("ends", TestClient::kStartTime + 100);
    client.frame();
    std::size_t before = paints();
    // Nothing is changed between these frames: the passing time alone must cause the paintings.
    client.frames(5);
    EXPECT_EQ(paints(), before + 5) << "a timed bar";

    // Stops the timed bar. If it kept running, it would paint each frame too and the animation's
    // count would prove nothing.
    byId("p")->SetAttribute("ends", 0);
    byId("spin")->AddClass("go");
    client.frame();
    before = paints();
    client.frames(5);
    EXPECT_EQ(paints(), before + 5) << "an animation";

    // Pixels that a texture gives in place of others show at once, though the page did not change.
    byId("spin")->CancelAnimation("turn");
    // With the bar and the animation both stopped the page is still, so a further painting can
    // come only from the texture.
    client.frames(2);
    before = paints();
    // The image is changed in the shared cache and no element is touched; the document has to
    // notice that a texture it painted from has new pixels.
    gfx::TextureCache::GetInstance().get("red.svg")->replacePixels(gfx::Image(4, 4, gfx::Rgba(0, 0, 255)));
    client.frame();
    EXPECT_EQ(paints(), before + 1) << "new pixels of a texture";
}

} // namespace
} // namespace veldrane::rml
