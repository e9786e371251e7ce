/*
 * Paints a display list onto a canvas, or replays the last recording while it still holds.
 * paintDocument() builds the list and compares it, with a sum of work counters, to what the
 * document's state keeps from last time. For each item paint() sets up the canvas and hands over
 * to a short-lived Painter, which works in the element's border box. Tint, opacity and brightness
 * are canvas state, but the colour shift is not, so the Painter's fills, texts and textures apply
 * it themselves.
 */
#include "platform/rml/paint/Painter.h"

#include "base/Numbers.h"
#include "platform/gfx/TextureCache.h"
#include "platform/rml/Document.h"
#include "platform/rml/layout/Layout.h"
#include "platform/rml/style/Cascade.h"

#include <cmath>

namespace veldrane::rml {

void paint(gfx::Canvas& canvas, const DisplayList& list) {
    for (const DisplayItem& item : list) {
        const Vector2f extent = boxOf(*item.element).extent;
        if (item.effects.opacity <= 0 || item.transform.scale() <= 0)
            continue;
        const gfx::Canvas::Scope scope(canvas);
        // The clip is in screen coordinates, so it has to be set before the transform.
        canvas.clip(item.clip);
        canvas.transform(item.transform);
        if (!canvas.isVisible({0, 0, extent.x, extent.y}))
            continue;
        canvas.tint(item.effects.tint);
        canvas.fade(item.effects.opacity);
        canvas.brighten(item.effects.brightness);
        Painter(canvas, item).drawItem(item.part);
    }
}

namespace {

/// The work done so far on the documents that the items show, which grows with each change that may show; none when
/// one of them moves or draws something that changes with time.
std::optional<std::size_t> changesOf(const DisplayList& items) {
    std::vector<const Document*> documents;
    std::size_t changes = 0;
    for (const DisplayItem& item : items) {
        if (item.element->drawsOverTime())
            return std::nullopt;
        const Document* document = item.element->owner();
        if (!document)
            document = dynamic_cast<const Document*>(item.element);
        if (!document || std::ranges::find(documents, document) != documents.end())
            continue;
        documents.push_back(document);
        const DocumentState& state = document->documentState();
        if (!state.advancing.empty())
            return std::nullopt;
        // The counters grow, so for the same documents an equal sum means that none has moved.
        // With 3 + 5 + 2 in a page and 1 + 4 + 1 in its iframe the sum is 16; restyling one
        // element makes it 17.
        changes += state.changeCount + state.styledCount + state.laidOutCount;
    }
    return changes;
}

} // namespace

void paintDocument(gfx::Canvas& canvas, Document& document) {
    DisplayList items = buildDisplayList(document);
    std::unique_ptr<Painting>& last = document.documentState().painting;
    // A document that does not show keeps no pixels for later.
    if (items.empty()) {
        last.reset();
        return;
    }
    // Must follow buildDisplayList(), whose styling and layout raise the counters.
    const std::optional<std::size_t> changes = changesOf(items);
    // Two empty counts compare equal, so "changes" is also tested by itself: what varies with time
    // is painted on each call. Comparing the items catches a different set of elements,
    // transforms, clips or effects. A replay that returns false leads to a full painting.
    if (last && changes && last->changes == changes && last->items == items && canvas.replay(last->recording))
        return;
    if (!last)
        last = std::make_unique<Painting>();
    ++document.documentState().paintedCount;
    canvas.beginRecording(last->recording);
    paint(canvas, items);
    canvas.endRecording();
    last->items = std::move(items);
    last->changes = changes;
}

// Keeps references to the item's effects and the element's style, so a painter must not outlive
// the item or a restyling. _style is initialised through _element, which therefore has to be
// declared first.
Painter::Painter(gfx::Canvas& canvas, const DisplayItem& item)
    : _canvas(canvas), _element(*item.element), _style(styleOf(_element)), _effects(item.effects) {}

void Painter::drawItem(DisplayItem::Part part) const {
    switch (part) {
    case DisplayItem::Part::Box: return drawBox();
    case DisplayItem::Part::Text: return drawRuns();
    case DisplayItem::Part::ScrollIndicator: return drawScrollIndicator();
    }
}

gfx::CornerRadii Painter::radii() const {
    // Percentages refer to the shorter side of the whole box: 50% on 80 by 40 gives 20 at each
    // corner.
    const double side = std::min(boxOf(_element).size.w, boxOf(_element).size.h);
    const auto radius = [&](const Length& length) { return std::max(length.of(side), 0.0); };
    const Corners& corners = _style.paint.radius;
    return {radius(corners.topLeft), radius(corners.topRight), radius(corners.bottomRight), radius(corners.bottomLeft)};
}

gfx::CornerRadii Painter::radii(Edges edges) const {
    gfx::CornerRadii corners = radii();
    if (!edges.start)
        corners.topLeft = corners.bottomLeft = 0;
    if (!edges.end)
        corners.topRight = corners.bottomRight = 0;
    return corners;
}

void Painter::fill(const RectF& rect, const ColorF& color, const gfx::CornerRadii& radii) const {
    if (color.a > 0)
        _canvas.fillRect(rect, shade(color), radii);
}

void Painter::drawTexture(gfx::Texture& texture, const RectF& box, ImageFit fit) const {
    const SizeF size = texture.getSize();
    if (size.w <= 0 || size.h <= 0 || box.size.w <= 0 || box.size.h <= 0)
        return;
    const auto centred = [](const RectF& outer, SizeF inner) {
        return RectF(outer.pos + Vector2f(outer.size.w - inner.w, outer.size.h - inner.h) / 2, inner);
    };
    const double across = box.size.w / size.w, down = box.size.h / size.h;
    gfx::ImageOptions options{.radii = radii()};
    // A texture of 200 by 100 in a box of 100 by 100 has the ratios 0.5 and 1. Cover divides the
    // box by the larger and shows the middle 100 by 100 of the texture; Contain multiplies the
    // texture by the smaller and fills 100 by 50, starting 25 down.
    if (fit == ImageFit::Cover)
        options.source = centred({{}, size}, box.size / std::max(across, down));
    const RectF destination = fit == ImageFit::Contain ? centred(box, size * std::min(across, down)) : box;
    _canvas.drawImage(*texture.shifted(_effects.shift), destination, options);
}

void Painter::drawText(std::string_view text, PointF baseline, const ColorF& color) const {
    const gfx::Typeface font = cascade::fontOf(_style);
    if (const TextShadow& shadow = _style.ink.shadow; shadow.color.a > 0)
        _canvas.drawText(font, text, baseline + Vector2f(shadow.x, shadow.y), shade(shadow.color));
    _canvas.drawText(font, text, baseline, shade(color));
}

void Painter::drawBox() const {
    const Box& box = boxOf(_element);
    const RectF whole({}, box.size);
    // An inline box on three lines has three pieces: the first has only a start, the second
    // neither end, the third only an end. Any other box is one piece with both.
    const std::span<const RectF> pieces = box.isInline ? std::span<const RectF>(box.fragments) : std::span(&whole, 1);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // Where an inline element breaks across lines, its border and corners stop short of the break.
        const Edges edges{.start = i == 0, .end = i + 1 == pieces.size()};
        drawBackground(pieces[i], edges);
        drawBorder(pieces[i], edges);
    }
    if (const Ref<Picture>& particles = _element.state().particles) {
        const gfx::Canvas::Scope scope(_canvas);
        particles->draw(_canvas, whole);
    }
    _element.drawContent(*this, box.contentBox());
}

void Painter::drawBackground(const RectF& rect, Edges edges) const {
    const PaintStyle& paint = _style.paint;
    fill(rect, paint.background, radii(edges));
    // drawGradient() reads the first and the last stop unasked, so an empty list must not reach
    // it.
    if (!paint.backdrop.gradient.stops.empty())
        drawGradient(rect, paint.backdrop.gradient);
    if (const Ref<gfx::Texture> texture = gfx::TextureCache::GetInstance().get(paint.backdrop.texture))
        drawTexture(*texture, rect, paint.backdropFit);
}

/// Runs along the axis that is nearest to its angle, as one strip from each stop to the next.
void Painter::drawGradient(const RectF& rect, const Gradient& gradient) const {
    // Adding 45 centres each quarter on its axis, and the second fmod lifts negative angles: -100
    // becomes -55, then 305, hence quarter 3. Quarters 0 to 3 run up, right, down and left.
    const auto quarter = toInt(std::fmod(std::fmod(gradient.degrees + 45, 360) + 360, 360) / 90);
    const bool isVertical = quarter % 2 == 0;
    std::vector<Gradient::Stop> stops = gradient.stops;
    // The strips are filled only down or right, so up and left use mirrored stops: 0 and 0.3
    // become 0.7 and 1, reversed to keep the offsets ascending.
    if (quarter == 0 || quarter == 3) {
        std::ranges::reverse(stops);
        for (Gradient::Stop& stop : stops)
            stop.offset = 1 - stop.offset;
    }
    // Carries the end colours out to the edges of the box. Where a stop stands there already, the
    // extra strip has no length and is skipped below.
    stops.insert(stops.begin(), {0, stops.front().color});
    stops.push_back({1, stops.back().color});

    for (std::size_t i = 1; i < stops.size(); ++i) {
        const Gradient::Stop &from = stops[i - 1], &to = stops[i];
        if (to.offset <= from.offset)
            continue;
        // Only corners on the box's own edge stay round. Stops at 0.25 and 0.75 make three strips,
        // of which the middle one is square.
        gfx::CornerRadii corners = radii();
        if (from.offset > 0)
            corners.topLeft = (isVertical ? corners.topRight : corners.bottomLeft) = 0;
        if (to.offset < 1)
            corners.bottomRight = (isVertical ? corners.bottomLeft : corners.topRight) = 0;
        RectF strip = rect;
        (isVertical ? strip.pos.y : strip.pos.x) += from.offset * (isVertical ? rect.size.h : rect.size.w);
        (isVertical ? strip.size.h : strip.size.w) *= to.offset - from.offset;
        const auto direction = isVertical ? gfx::Fill::Direction::Down : gfx::Fill::Direction::Right;
        _canvas.fillRect(strip, {shade(from.color), shade(to.color), direction}, corners);
    }
}

void Painter::drawBorder(const RectF& rect, Edges edges) const {
    Sides<double> widths = _style.box.border;
    widths.left = edges.start ? widths.left : 0;
    widths.right = edges.end ? widths.right : 0;
    if (widths == Sides<double>())
        return;
    const auto colorOf = [&](const std::optional<ColorF>& side) {
        // auxColor overrides all four sides; without it a side's own colour counts, and failing
        // that the text colour.
        return shade(_style.paint.auxColor.value_or(side.value_or(_style.ink.color)));
    };
    const auto& colors = _style.paint.borderColor;
    _canvas.strokeRect(rect, {widths.top, widths.right, widths.bottom, widths.left},
                       {colorOf(colors.top), colorOf(colors.right), colorOf(colors.bottom), colorOf(colors.left)},
                       radii(edges));
}

void Painter::drawRuns() const {
    const Box& box = boxOf(_element);
    const std::optional<Marquee>& marquee = _element.state().marquee;
    const RectF content = box.contentBox();
    for (const TextRun& run : box.runs) {
        if (!marquee || run.width <= content.size.w + kTolerance) {
            drawText(run.text, run.origin, _style.ink.color);
            continue;
        }
        // The text follows itself at a distance, like a ribbon on two rollers.
        const double period = run.width + 3 * _style.text.size;
        // A run 300 wide at font size 20 has a period of 360. After 400 the copies stand at -40
        // and 320 from the origin. When the shift wraps to 0, the second copy has just reached the
        // origin, so no jump shows.
        const PointF origin = run.origin - Vector2f(std::fmod(marquee->travelled, period), 0);
        _canvas.clip({content.left(), 0, content.size.w, box.extent.y});
        drawText(run.text, origin, _style.ink.color);
        drawText(run.text, origin + Vector2f(period, 0), _style.ink.color);
    }
}

void Painter::drawScrollIndicator() const {
    constexpr ColorF kColor(1, 1, 1, 0.4);
    if (_style.scroll.hidesIndicator || _style.scroll.paging != Axes::None)
        return;
    const double thickness = 3 * _style.units.pointScale;
    const RectF view = layout::paddingBox(_element);
    const Vector2f range = _element.GetScroller().GetRange(), offset = _element.GetScroller().GetOffset();
    const auto thumb = [&](double track, double position, double most) {
        // With a track of 200 and 600 left to scroll the thumb is 50 long, and at offset 300 it
        // starts at 75. The minimum keeps it visible in long content, and the clamp holds it on
        // the track when the offset passes either end. "most" must be above 0, as both callers
        // check.
        const double length = std::max(track * track / (track + most), 6 * thickness);
        return std::pair((track - length) * std::clamp(position / most, 0.0, 1.0), length);
    };
    if (range.y > 0) {
        const auto [start, length] = thumb(view.size.h, offset.y, range.y);
        fill({view.right() - thickness, view.top() + start, thickness, length}, kColor, thickness / 2);
    } else if (range.x > 0) {
        const auto [start, length] = thumb(view.size.w, offset.x, range.x);
        fill({view.left() + start, view.bottom() - thickness, length, thickness}, kColor, thickness / 2);
    }
}

} // namespace veldrane::rml
