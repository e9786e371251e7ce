#pragma once

#include "base/math/Color.h"
#include "base/math/Size.h"
#include "base/math/Vector.h"

/// The measures of level plaques and their digits. Sizes are whole units.
namespace veldrane::TileTextConstantsVariant {

inline const SizeF kDigitSizeSmall{6, 9};
inline const SizeF kDigitSizeLarge{6, 9};
inline const Vector3f kDigitPosSmall{-1, -2, 0};
inline const Vector3f kDigitPosLarge{-0.3, -1.65, 0};
inline const SizeF kPlaqueDimenSmall{19, 22};
inline const SizeF kPlaqueDimenLarge{24, 27};
inline const Vector3f kCharSpacingSmall{4.8, 2.55, 0};
inline const Vector3f kCharSpacingLarge{4.8, 2.55, 0};
inline const ColorB kDigitTint{71, 224, 217, 255};

} // namespace veldrane::TileTextConstantsVariant
