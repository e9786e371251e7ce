/*
 * Holds compile-time constants for the casino's look: light colours, default image and emitter
 * names, and a display switch.
 */
#pragma once

#include <array>
#include <string_view>

namespace veldrane {

/// The deployment's casino settings.
namespace CasVariant {

using Colour = std::array<int, 4>;

struct Light {
    Colour normal_min, normal_max, hr_min, hr_max;
};

// Min and max are not ordered channel by channel: normal_min starts at 255 and normal_max at 146.
// Code that picks a value between them must accept either end as the larger.
inline constexpr Light light{.normal_min = {255, 66, 66, 255},
                             .normal_max = {146, 39, 39, 255},
                             .hr_min = {97, 23, 94, 255},
                             .hr_max = {255, 218, 102, 255}};
inline constexpr std::string_view prize_box_default = "cas_box.png";
inline constexpr std::string_view prize_box_default_s = "cas_box_s.png";
inline constexpr std::string_view emitter_casino_select_tile_default = "emitter_casino_select_tile.pex";
inline constexpr std::string_view prize_cell_default = "cas_home_cell.png";
inline constexpr bool display_last_won_prize = true;

} // namespace CasVariant

} // namespace veldrane
