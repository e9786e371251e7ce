#pragma once

#include "base/math/Quaternion.h"
#include "base/math/Size.h"
#include "framework/engine/Font.h"
#include "platform/scenegraph/graph/TextNode.h"

namespace veldrane {

namespace SpriteUtils {

enum class SCALE_MODE {
    /// Fits wholly inside the target.
    SHOW_ALL,
    /// Covers the target.
    COVER,
};

/// In pixels.
SizeF GetDimensionFromTexture(std::string_view texture);
/// One factor for both axes; 1 for a size without area.
double ScaleToTargetDimension(SizeF size, SizeF target, SCALE_MODE mode = SCALE_MODE::SHOW_ALL);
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
