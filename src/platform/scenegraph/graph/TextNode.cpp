/*
 * Lays a text out around the node's origin and queues it, after its shadow if it has one. The
 * layout is a single box, measured on first need and kept until `changed` drops it. Drawing and
 * bounds both read that box, so they agree.
 */
#include "platform/scenegraph/graph/TextNode.h"

#include "platform/scenegraph/graph/RenderQueue.h"

namespace veldrane::scenegraph {

namespace {

/// Keeps rounding from wrapping a text that was measured to fit.
constexpr double kSlack = 0.01;

/// 0 for the first edge, a half for the middle and 1 for the last edge.
template <class Align> double shareOf(Align align) {
    // Dividing by 2.0 matters: in whole numbers the middle, 1 / 2, would come out as 0.
    return static_cast<int>(align) / 2.0;
}

} // namespace

TextNode::TextNode(std::string text, gfx::TextAlign horizontal, VerticalAlign vertical, std::optional<SizeF> dimensions)
    : _text(std::move(text)), _horizontal(horizontal), _vertical(vertical), _dimensions(dimensions) {}

void TextNode::setText(std::string text) {
    if (text == _text)
        return;
    _text = std::move(text);
    changed();
}

void TextNode::setFont(std::string_view face, double size) {
    _font = gfx::Typeface(face, size);
    changed();
}

void TextNode::setAlignment(gfx::TextAlign horizontal, VerticalAlign vertical) {
    _horizontal = horizontal;
    _vertical = vertical;
    changed();
}

void TextNode::setDimensions(std::optional<SizeF> dimensions) {
    _dimensions = dimensions;
    changed();
}

void TextNode::setShadow(std::optional<ColorB> color, Vector2f offset) {
    _shadow = color;
    _shadowOffset = offset;
}

SizeF TextNode::getTextSize() const {
    return _font.measure(_text, _dimensions ? _dimensions->w : 0);
}

void TextNode::changed() {
    // `box` returns a held value without checking it, so whatever affects measuring or alignment
    // has to come through here.
    _box.reset();
    invalidateBounds();
}

const RectF& TextNode::box() const {
    if (_box)
        return *_box;
    const SizeF text = getTextSize();
    const SizeF frame = _dimensions.value_or(SizeF());
    // A frame with a width gives the box that whole width, which leaves horizontal alignment to
    // `addText`.
    const SizeF size(frame.w > 0 ? frame.w : text.w + kSlack, text.h);
    // Without a frame this is negative, which hangs the text on the origin: 20 high and in the
    // middle, it starts at -20 * 0.5 = -10. In a frame 50 high, 30 are spare, and it starts at 15
    // - 25 = -10 too.
    const SizeF spare = frame - size;
    return _box.emplace(
        PointF(spare.w * shareOf(_horizontal) - frame.w / 2, spare.h * shareOf(_vertical) - frame.h / 2), size);
}

void TextNode::collectContent(RenderQueue& queue, const Placement& placement) const {
    if (_text.empty())
        return;
    // Collected first at the same depth, the shadow is drawn first.
    if (_shadow) {
        // Only the alpha of the placement's colour is used, so the shadow fades with the node but
        // is not tinted by it.
        const Placement shade{placement.world, gfx::Rgba(*_shadow).withOpacity(placement.color.a / 255.0)};
        const RectF shifted(box().pos + _shadowOffset, box().size);
        queue.addText(shade, {&_font, _text, shifted, _horizontal});
    }
    queue.addText(placement, {&_font, _text, box(), _horizontal});
}

Bounds TextNode::contentBounds() const {
    Bounds bounds;
    // The box has y down and the node y up, hence the signs: a top of -10 lies at 10.
    bounds.add(Vector3f(box().left(), -box().top(), 0));
    bounds.add(Vector3f(box().right(), -box().bottom(), 0));
    return bounds;
}

} // namespace veldrane::scenegraph
