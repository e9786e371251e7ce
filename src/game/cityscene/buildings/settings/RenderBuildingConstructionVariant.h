#pragma once

#include "base/math/Color.h"
#include "base/math/Vector.h"

#include <span>
#include <string_view>

namespace veldrane {

/// A frame animation that hangs below a building.
struct AnimationConfig {
    std::string_view filename;
    double fps = 10;
    Vector3f scale{1, 1, 1};
    Vector3f position = {};
    double order = 0;
};

/// How construction, and plots that wait for it, look in this game.
namespace RenderBuildingConstructionVariant {

namespace kTileParams {
inline constexpr double kWidth = 100;
inline constexpr std::string_view kAnim = "building_hammer.xml";
inline constexpr bool kShowConstructionAnim = true;
inline constexpr bool kShowConstructionEffect = true;
} // namespace kTileParams

inline const Vector3f kDefaultConstructionAnimPos{10, 30, 5};
inline const Vector3f kWallConstructionAnimPos{40, 90, 5};
inline const Vector3f kExpansionConstructionAnimPos{0, 5, 5};

inline const ColorB kDefaultReadyToDisplayTint{50, 50, 50, 150};
inline const ColorB kDefaultReadyToBuildTint{255, 255, 255, 200};

inline constexpr std::span<const AnimationConfig> kConstructionAnims;
inline constexpr std::span<const AnimationConfig> kReadyToBuildAnims;

} // namespace RenderBuildingConstructionVariant

} // namespace veldrane
