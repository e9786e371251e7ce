#pragma once

#include <string_view>

/// Notifications of the current city. Neither carries values.
namespace veldrane::CityConstants {

inline constexpr std::string_view CITY_TELEPORTED_PROVINCE_NOTIFICATION = "CITY_TELEPORTED_PROVINCE_NOTIFICATION";
inline constexpr std::string_view CITY_SET_LANDINGPAGE_HERO_NOTIFICATION = "CITY_SET_LANDINGPAGE_HERO_NOTIFICATION";

} // namespace veldrane::CityConstants
