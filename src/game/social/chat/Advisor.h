#pragma once

#include "base/NotBuilt.h"

#include <string>
#include <string_view>

/// The advisors who speak to the player in messages and prompts.
namespace veldrane::Advisor {

/// The image of an advisor, by its name.
inline std::string GetImage(std::string_view name) {
    NOT_BUILT("Advisor::GetImage");
    return std::string(name) + ".png";
}

} // namespace veldrane::Advisor
