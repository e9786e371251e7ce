#pragma once

#include <string>
#include <string_view>

/// The advisors who speak to the player in messages and prompts.
namespace veldrane::Advisor {

/// The image of an advisor, by its name.
inline std::string GetImage(std::string_view name) {
    return std::string(name) + ".png";
}

} // namespace veldrane::Advisor
