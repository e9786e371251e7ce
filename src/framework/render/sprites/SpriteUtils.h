#pragma once

#include "base/math/Quaternion.h"
#include "base/math/Size.h"
#include "framework/engine/Font.h"
#include "platform/scenegraph/graph/TextNode.h"

#include <vector>

namespace veldrane {

namespace scenegraph {
class Sprite;
class SpriteNode;
} // namespace scenegraph

namespace SpriteUtils {

enum class SCALE_MODE {
    /// Fits wholly inside the target.
    SHOW_ALL,
    /// Covers the target.
    COVER,
};

/// How a sprite and its node are made or filled.
struct SpriteInfo {
    std::string texture;
    bool flipX = false;
    /// The node's name.
    std::string name;
    Vector3f position;
    /// The texture's own size when not given.
    std::optional<SizeF> dimension;
};

/// In pixels.
SizeF GetDimensionFromTexture(std::string_view texture);
/// The size of pieces laid side by side: their widths added, the height of the tallest.
SizeF GetMaxBoundingBox(const std::vector<SizeF>& sizes);
/// One factor for both axes; 1 for a size without area.
double ScaleToTargetDimension(SizeF size, SizeF target, SCALE_MODE mode = SCALE_MODE::SHOW_ALL);
/// Fills the sprite, or a new one, with the texture, the flip and the dimension.
Ref<scenegraph::Sprite> PrepareSprite(Ref<scenegraph::Sprite> sprite, const SpriteInfo& info);
/// Puts the sprite in the node, or in a new one, named and placed as the info says.
Ref<scenegraph::SpriteNode> PrepareSpriteNode(Ref<scenegraph::SpriteNode> node, Ref<scenegraph::Sprite> sprite,
                                              const SpriteInfo& info);
/// The turn about the z axis that lays `reference` along `line`.
Quaternion CalcRotation(const Vector3f& reference, const Vector3f& line);

} // namespace SpriteUtils

namespace ZRTextNode {

Ref<scenegraph::TextNode> Create(const Font& font, std::string text = {},
                                 gfx::TextAlign horizontal = gfx::TextAlign::Center,
                                 scenegraph::VerticalAlign vertical = scenegraph::VerticalAlign::Center,
                                 std::optional<SizeF> dimensions = {});

} // namespace ZRTextNode

} // namespace veldrane
