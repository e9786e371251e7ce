/*
 * Holds the map's drawing constants and the colour palettes, which pair a tint for the city with
 * one for its buildings in each of four states.
 */
#pragma once

#include "base/math/Color.h"
#include "platform/gfx/Primitives.h"

namespace veldrane {

struct CityTint {
    ColorB city;
    ColorB building;
};

struct CityPalette {
    CityTint default_tint;
    CityTint battle_tint;
    CityTint razed_tint;
    CityTint victory_tint;
};

namespace MapConstantsVariant {

inline constexpr gfx::BlendFactor SPRITE_LAYER_BLEND_TYPE = gfx::BlendFactor::SourceAlpha;
inline constexpr double CITY_MIN_ZOOM = 0.85;
inline constexpr double CITY_MAX_ZOOM = 2;
/// Just enough depth to put one sprite before another.
inline constexpr double MAP_Z_OFFSET_INC_VAL = 0.0001;

inline constexpr CityPalette DEFAULT_PALETTE{
    .default_tint = {{255, 255, 255}, {255, 255, 255}},
    .battle_tint = {{180, 180, 180}, {180, 180, 180}},
    .razed_tint = {{255, 150, 150}, {255, 150, 150}},
    .victory_tint = {{230, 255, 230}, {230, 255, 230}},
};

// Differs from DEFAULT_PALETTE in the building colours alone. Razed buildings, for example, go
// from 255, 150, 150 to 220, 120, 150 while the city tint stays as it was.
inline constexpr CityPalette WINTER_PALETTE{
    .default_tint = {{255, 255, 255}, {220, 220, 255}},
    .battle_tint = {{180, 180, 180}, {170, 170, 180}},
    .razed_tint = {{255, 150, 150}, {220, 120, 150}},
    .victory_tint = {{230, 255, 230}, {210, 220, 230}},
};

} // namespace MapConstantsVariant

} // namespace veldrane
