#pragma once

#include "platform/gfx/Canvas.h"
#include "platform/rml/paint/DisplayList.h"

namespace veldrane::rml {

void paint(gfx::Canvas& canvas, const DisplayList& list);

/// What was drawn for a document when it was last painted, and what that depended on.
struct Painting {
    DisplayList items;
    /// Of the work done on the documents that it shows, when it was painted; none when it changes over time.
    std::optional<std::size_t> changes;
    gfx::Recording recording;
};

/// Paints what shows of the document, or sends its last painting again when nothing on it has changed since.
void paintDocument(gfx::Canvas& canvas, Document& document);

/// Draws for one element, in the coordinates of its border box and under its effects.
class Painter {
public:
    Painter(gfx::Canvas& canvas, const DisplayItem& item);

    gfx::Canvas& canvas() const { return _canvas; }
    /// The corners of the element's border box.
    gfx::CornerRadii radii() const;

    void fill(const RectF& rect, const ColorF& color, const gfx::CornerRadii& radii = {}) const;
    void drawTexture(gfx::Texture& texture, const RectF& box, ImageFit fit) const;
    /// In the element's font, over its shadow.
    void drawText(std::string_view text, PointF baseline, const ColorF& color) const;

    void drawItem(DisplayItem::Part part) const;

private:
    /// Which ends of the box a piece of it has: a line break cuts the pieces of an inline element apart.
    struct Edges {
        bool start = true, end = true;
    };

    gfx::CornerRadii radii(Edges edges) const;
    gfx::Rgba shade(const ColorF& color) const { return _effects.shift.apply(color); }
    void drawBox() const;
    void drawBackground(const RectF& rect, Edges edges) const;
    void drawGradient(const RectF& rect, const Gradient& gradient) const;
    void drawBorder(const RectF& rect, Edges edges) const;
    void drawRuns() const;
    void drawScrollIndicator() const;

    gfx::Canvas& _canvas;
    Element& _element;
    const ComputedStyle& _style;
    const Effects& _effects;
};

} // namespace veldrane::rml
