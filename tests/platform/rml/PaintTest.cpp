#include "DocumentFixture.h"
#include "platform/rml/ElementState.h"
#include "platform/rml/Hooks.h"

namespace veldrane::rml {
namespace {

class PaintTest : public DocumentFixture {
protected:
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
        byId("a")->SetAttribute("style", c.style);
        expectPixel(c.x, c.y, c.expected, c.style);
    }
}

TEST_F(PaintTest, FloatsLieOverLaterBlocksAndNegativeLayersUnderThem) {
    load(
        "<div><div style='float:left;width:20px;background:#f00'/></div><div style='margin-top:-20px;background:#0f0'/>"
        "<div style='position:absolute;top:0;width:99px;z-index:-1;background:#00f'/>",
        "div{height:20px}");
    expectPixel(10, 10, {255, 0, 0}, "float");
    expectPixel(50, 10, {0, 255, 0}, "block");
}

TEST_F(PaintTest, AnInlineBorderStopsWhereTheLineBreaks) {
    load("<div id='d'><span id='s'>aaaaaa bbbbbb</span></div>",
         "body{background:#000;color:#000;line-height:30px} #s{border:4px #f00}");
    byId("d")->SetProperty("width", byId("s")->GetStringWidth("aaaaaa") + 12);
    const PointF corner = byId("s")->GetAbsoluteOffset();
    const std::vector<RectF>& fragments = boxOf(*byId("s")).fragments;
    ASSERT_EQ(fragments.size(), 2u);
    const auto edgeOf = [&](const RectF& fragment, bool right) {
        return corner +
               PointF(right ? fragment.right() - 2 : fragment.left() + 2, fragment.top() + fragment.size.h / 2);
    };
    const auto expectEdge = [&](const RectF& fragment, bool right, gfx::Rgba color, std::string_view what) {
        const PointF point = edgeOf(fragment, right);
        expectPixel(static_cast<int>(point.x), static_cast<int>(point.y), color, what);
    };
    expectEdge(fragments[0], false, {255, 0, 0}, "the start");
    expectEdge(fragments[0], true, {0, 0, 0}, "the first break");
    expectEdge(fragments[1], false, {0, 0, 0}, "the second break");
    expectEdge(fragments[1], true, {255, 0, 0}, "the end");
}

TEST_F(PaintTest, AProgressBarRunsByTheServerTime) {
    load("<progress id='p' style='width:100px;color:#f00;background:#000'/>");
    byId("p")->SetAttribute("starts", TestClient::kStartTime);
    byId("p")->SetAttribute("ends", TestClient::kStartTime + 100);
    client.skip(25);
    expectPixel(20, 5, {255, 0, 0}, "filled");
    expectPixel(30, 5, {0, 0, 0}, "empty");
    byId("p")->SetAttribute("drains", true);
    EXPECT_EQ(byId("p")->GetValue(), "0.75");
}

TEST_F(PaintTest, AScrolledBoxInsideAScrollingPageIsDrawnWhereItsBoundsSay) {
    gfx::Window::GetInstance().setSize({120, 200});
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
    EXPECT_EQ(bounds.top(), 4 + 60 + 90 + 2 - 70);
    expectPixel(50, static_cast<int>(bounds.top() + bounds.size.h / 2), {0, 255, 0}, "the box where its bounds say");
    expectPixel(50, 4 + 60 + 90 + 2 + 10, {0, 0, 0}, "nothing where it was before the scroll");
}

struct GreenPicture final : Picture {
    SizeF getSize() const override { return {30, 10}; }
    void draw(gfx::Canvas& canvas, const RectF& box) override { canvas.fillRect(box, gfx::Rgba(0, 255, 0)); }
};

struct GreenProvider final : ImageProvider {
    Ref<Picture> createComposite(Element&, const std::string&) override { return make<GreenPicture>(); }
    Ref<Picture> createSceneView(Element&, const std::string&) override { return make<GreenPicture>(); }
};

TEST_F(PaintTest, ShowsThePicturesOfTheProvider) {
    Runtime::install<ImageProvider, GreenProvider>();
    load("<img src='hero.xml'/><img id='scene'/>", "img{float:left}");
    byId("scene")->SetRenderScene("preview");
    client.frame();
    EXPECT_EQ(box("scene"), "30 0 30 10");
    expectPixel(15, 5, {0, 255, 0}, "composite");
    expectPixel(45, 5, {0, 255, 0}, "scene");
}

} // namespace
} // namespace veldrane::rml
