#pragma once

#include "base/math/Vector.h"
#include "game/cityscene/settings/MapConstantsVariant.h"

#include <numbers>
#include <optional>
#include <span>
#include <string_view>

namespace veldrane {

/// A look of the whole city. What is empty, the theme does without.
struct CityTheme {
    std::string_view map_file = {};
    const CityPalette* palette = nullptr;
    /// The weather.
    std::string_view full_screen_fx = {};
    Vector3f full_screen_fx_offset = {};
    /// An art state for every building.
    std::string_view building_state = {};
};

/// A setting that differs for some kinds of building.
template <class T> struct ByBuilding {
    struct Row {
        std::string_view uid;
        T value;
    };

    constexpr T operator()(std::string_view uid) const {
        for (const Row& row : rows)
            if (row.uid == uid)
                return row.value;
        return fallback;
    }

    T fallback = {};
    std::span<const Row> rows = {};
};

struct HandPointer {
    struct Flip {
        bool x = false;
        bool y = false;
    };

    std::string_view texture;
    double scale = 1;
    /// In radians about each axis.
    ByBuilding<Vector3f> rotation = {};
    ByBuilding<Vector2f> offset = {};
    ByBuilding<Flip> flip = {};
};

namespace CitySceneConstantsVariant {

inline constexpr CityTheme DefaultTheme{"city_map_big.xml", &MapConstantsVariant::DEFAULT_PALETTE};
inline constexpr CityTheme PrestigeTheme{"city_prestige_01.xml", &MapConstantsVariant::DEFAULT_PALETTE};

inline constexpr ByBuilding<Vector2f>::Row kHandOffsets[] = {{"building_u_wall", {50, 70}}};
inline constexpr std::optional<HandPointer> DefaultHandPointer = HandPointer{
    .texture = "handpoint_icon.png",
    .scale = 0.4,
    .rotation = {.fallback = {0, std::numbers::pi, std::numbers::pi}},
    .offset = {.fallback = {0, 20}, .rows = kHandOffsets},
};

inline constexpr ByBuilding<std::optional<Vector2f>>::Row kCenterOffsets[] = {{"building_u_wall", Vector2f(50, 50)}};
/// From a building's position to what counts as its centre: `BuildingCenterOffset(uid)`.
inline constexpr ByBuilding<std::optional<Vector2f>> BuildingCenterOffset{.rows = kCenterOffsets};

/// Whether the city bar shows the resources, in place of the resource bar.
inline constexpr bool MergedResourceBar = true;
/// How close the camera may come.
inline constexpr double PhoneMinZoomOrtho = 0.6;
inline constexpr double TabletMinZoomOrtho = 0.6;
inline constexpr ColorB flash_color{128, 255, 0};

} // namespace CitySceneConstantsVariant

} // namespace veldrane
