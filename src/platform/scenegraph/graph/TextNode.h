#pragma once

#include "platform/gfx/Canvas.h"
#include "platform/scenegraph/graph/Node.h"

namespace veldrane::scenegraph {

enum class VerticalAlign { Top, Center, Bottom };

/// Text in the node's colour. Without dimensions, the alignments say which edge of the text lies at the node's
/// position; with them, it is wrapped and aligned in a box around that position.
class TextNode final : public Node {
public:
    explicit TextNode(std::string text = {}, gfx::TextAlign horizontal = gfx::TextAlign::Center,
                      VerticalAlign vertical = VerticalAlign::Center, std::optional<SizeF> dimensions = {});

    const std::string& getText() const { return _text; }
    void setText(std::string text);
    /// The size is in the node's units.
    void setFont(std::string_view face, double size);
    void setAlignment(gfx::TextAlign horizontal, VerticalAlign vertical);
    void setDimensions(std::optional<SizeF> dimensions);
    /// A copy of the text in that colour, drawn beneath it and shifted by the offset in the node's units (y down);
    /// none when absent. The shadow takes the opacity of the node's colour, not its tint.
    void setShadow(std::optional<ColorB> color, Vector2f offset = {1, 1});
    const std::optional<ColorB>& getShadowColor() const { return _shadow; }
    /// What the text takes up, before the node's scale.
    SizeF getTextSize() const;
    VerticalAlign getVerticalAlign() const { return _vertical; }

private:
    void collectContent(RenderQueue& queue, const Placement& placement) const override;
    Bounds contentBounds() const override;
    void changed();
    /// With y down.
    const RectF& box() const;

    std::string _text;
    gfx::Typeface _font{{}, 16};
    gfx::TextAlign _horizontal;
    VerticalAlign _vertical;
    std::optional<SizeF> _dimensions;
    std::optional<ColorB> _shadow;
    Vector2f _shadowOffset{1, 1};
    mutable std::optional<RectF> _box;
};

} // namespace veldrane::scenegraph
