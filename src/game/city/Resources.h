#pragma once

#include <algorithm>
#include <array>
#include <string_view>

/// The five city resources, by their currencies' internal names.
namespace veldrane::Resources {

namespace city {
inline constexpr std::string_view stone = "stone";
inline constexpr std::string_view wood = "wood";
inline constexpr std::string_view ore = "ore";
inline constexpr std::string_view food = "food";
inline constexpr std::string_view coin = "coin";
} // namespace city

/// The order in which bars and cost rows show them.
inline constexpr std::array cityOrder = {city::stone, city::wood, city::ore, city::food, city::coin};

constexpr bool IsCityResource(std::string_view name) {
    return std::find(cityOrder.begin(), cityOrder.end(), name) != cityOrder.end();
}

} // namespace veldrane::Resources
