#pragma once

#include "base/NotBuilt.h"
#include "base/Numbers.h"

namespace veldrane {

/// The value in the unit of that named bonus; empty for a bonus that is not displayed.
inline std::string localizeBonusByUID(double value, std::string_view /*uid*/, bool /*withPlus*/ = false) {
    NOT_BUILT("localizeBonusByUID");
    return numberToText(value);
}

inline std::string localizeBonusByUnit(double value, std::string_view /*unit*/, bool /*withPlus*/ = false) {
    NOT_BUILT("localizeBonusByUnit");
    return numberToText(value);
}

} // namespace veldrane
