#pragma once

#include "base/math/Color.h"

#include <cstdint>
#include <string_view>

/// Conversions between colour values and the colour texts of documents. Texts cut fractional channels toward zero.
namespace veldrane::ColorUtils {

/// "255, 235, 127, 0" becomes "#ffeb7f00". Throws ScriptError unless the text starts with four numbers.
std::string colorPropertyToRGBA(std::string_view property);
/// "FF8800" becomes "#ff8800ff"; eight digits carry their own alpha. Throws ScriptError on other than hex digits.
std::string colorHexToRGBA(std::string_view hex);
/// "#rrggbb", without the alpha.
std::string colorToRMLString(const ColorB& color);

/// The opaque colour 0xRRGGBB. The top byte is ignored.
constexpr ColorB uintToColorB_RGB(std::uint32_t rgb) {
    return ColorB((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
}
std::string uintToRMLString_RGB(std::uint32_t rgb);

/// Scales each channel of base by that channel of factor, read as a fraction of 255.
ColorB blendColorB(const ColorB& base, const ColorB& factor);
ColorB colorFToB(const ColorF& color);
ColorF colorBToF(const ColorB& color);

} // namespace veldrane::ColorUtils
