/*
 * Draws text as one textured quad a glyph. `drawText` picks a raster size from the font's size in
 * output pixels, fetches each glyph at that size and submits its quad with its atlas page as the
 * texture. `drawTextBlock` wraps the text and passes it on line by line, so each line counts as a
 * shape.
 */
#include "platform/gfx/Canvas.h"

#include "base/Utf8.h"
#include "platform/gfx/device/FontFile.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace veldrane::gfx {
namespace {

/// Up to this size, glyphs are drawn at the nearest whole size and laid exactly on the pixels.
constexpr double kLargestExactSize = 48;
/// Larger ones are scaled from a few sizes, so that zooming does not fill the atlas.
constexpr double kCoarseStep = 16;
constexpr double kLargestRasterSize = 192;

double rasterSizeFor(double pixels) {
    // 13.4 gives 13 and 0.3 gives 1, while 50 gives 64, as does all else above 48 up to 64.
    if (pixels <= kLargestExactSize)
        return std::max(std::round(pixels), 1.0);
    return std::min(std::ceil(pixels / kCoarseStep) * kCoarseStep, kLargestRasterSize);
}

std::array<Vertex, 4> glyphQuad(const Glyph& glyph, PointF pen, double scale, Rgba color) {
    const Vector2f page(glyph.page->image.width(), glyph.page->image.height());
    const auto corner = [&](double x, double y) {
        const Vector2f within(x * glyph.source.size.w, y * glyph.source.size.h);
        return Vertex(pen + (glyph.offset + within) * scale, color, (glyph.source.pos + within).div(page));
    };
    return {corner(0, 0), corner(1, 0), corner(1, 1), corner(0, 1)};
}

} // namespace

void Canvas::drawText(const Typeface& font, std::string_view text, PointF origin, Rgba color) {
    if (!beginShape() || !(font.size() > 0))
        return;
    const double margin = font.size();
    if (!isVisible({origin.x - margin, origin.y - 2 * margin, font.measure(text) + 2 * margin, 3 * margin}))
        return;

    const double pixels = font.size() / pixelSize();
    const double rasterSize = rasterSizeFor(pixels);
    // Small glyphs map one atlas pixel to one output pixel, even where the size was rounded. A
    // size of 50 pixels at scale 1 shrinks its glyphs by 50 / 64.
    const double scale = pixels <= kLargestExactSize ? pixelSize() : font.size() / rasterSize;
    PointF pen = origin;
    while (!text.empty()) {
        const char32_t character = utf8::next(text);
        const Glyph& glyph = font._file->glyph(character, static_cast<int>(rasterSize));
        if (glyph.page)
            submit(glyphQuad(glyph, snap(pen), scale, color), quadIndices(1), glyph.page);
        // The pen itself stays unrounded, so errors do not add up: advances of 7.4 pixels put
        // glyphs at 0, 7, 15 and 22. Glyphs without a page still move it.
        pen.x += font._file->advance(character) * font.size();
    }
}

void Canvas::drawTextBlock(const Typeface& font, std::string_view text, const RectF& box, Rgba color, TextAlign align) {
    // A line of 60 in a box of 100 starts 0, 20 or 40 in. The height of the box is not read, so
    // long text runs past it.
    const double shareBefore = align == TextAlign::Left ? 0 : align == TextAlign::Center ? 0.5 : 1;
    double baseline = box.top() + font.ascent();
    for (const TextLine& line : font.wrap(text, box.size.w)) {
        drawText(font, line.text, {box.left() + (box.size.w - line.width) * shareBefore, baseline}, color);
        baseline += font.lineHeight();
    }
}

} // namespace veldrane::gfx
