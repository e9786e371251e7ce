#pragma once

#include "base/math/Color.h"
#include "base/math/Vector.h"

#include <string_view>

/// The colours, fonts and offsets that the world's tiles are drawn with.
namespace veldrane::TileConstants {

inline const ColorB kColorWhite{255, 255, 255, 255};
inline const ColorB kColorGrey{150, 150, 150, 255};
inline const ColorB kColorLightRed{255, 170, 170, 255};
inline const ColorB kColorGlow{255, 240, 160, 200};
inline const ColorB kColorSelfName{120, 230, 120, 255};
inline const ColorB kColorAllyName{120, 190, 255, 255};
inline const ColorB kColorEnemyName{255, 130, 120, 255};
inline const ColorB kColorHealthHigh{90, 210, 90, 255};
inline const ColorB kColorHealthMid{235, 200, 60, 255};
inline const ColorB kColorHealthLow{225, 70, 60, 255};

inline constexpr std::string_view kFontFace = "default";
inline constexpr double kFontSmall = 11;
inline constexpr double kFontMedium = 14;

/// Where the object of a tile stands on it, and its name and level below and beside it.
inline const Vector3f kObjectOffset{0, 14, 0};
inline const Vector3f kNameOffset{0, -24, 0};
inline const Vector3f kLevelPlaqueOffset{-42, 10, 0};

} // namespace veldrane::TileConstants
