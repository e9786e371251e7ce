#pragma once

#include <string_view>

/// The fishing hut's page: the building's head, the fishing level with its experience, and the fishing places.
namespace veldrane::FishingScreens {

inline constexpr std::string_view kHutPage = "v_build_fishing_hut_upgrade.rml";
/// The items that give fishing experience.
inline constexpr std::string_view kExperienceItems = "FishingXP";

void Register();

} // namespace veldrane::FishingScreens
