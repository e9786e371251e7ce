#pragma once

#include "base/Numbers.h"
#include "base/Value.h"

#include <string>

namespace veldrane::HeroCapturedProfileVariant {

/// The bounty on a captured hero, with thousands separators.
inline std::string getBountyFormattedText(const Value& amount) {
    return comma_format(amount.number());
}

} // namespace veldrane::HeroCapturedProfileVariant
