#pragma once

#include <string_view>

namespace veldrane::MapScrollerConstantsVariant {

/// Posted when a map is flung faster than its threshold, which is in points a second.
inline constexpr std::string_view LARGE_INERTIA_SCROLL = "largeInteriaScrollEvent";
inline constexpr double CITY_MAP_LARGE_INTERIA_SCROLL_THRESHOLD = 200;
inline constexpr double CITY_MAP_LARGE_INTERIA_SCROLL_THRESHOLD_SQUARED =
    CITY_MAP_LARGE_INTERIA_SCROLL_THRESHOLD * CITY_MAP_LARGE_INTERIA_SCROLL_THRESHOLD;
inline constexpr double WORLD_MAP_LARGE_INTERIA_SCROLL_THRESHOLD = 200;
inline constexpr double WORLD_MAP_LARGE_INTERIA_SCROLL_THRESHOLD_SQUARED =
    WORLD_MAP_LARGE_INTERIA_SCROLL_THRESHOLD * WORLD_MAP_LARGE_INTERIA_SCROLL_THRESHOLD;

} // namespace veldrane::MapScrollerConstantsVariant
