#pragma once

#include "platform/scenegraph/graph/SpriteNode.h"

#include <span>

namespace veldrane {

class RenderBuildingBase;
class StaticClass;

/// How this game marks its buildings.
namespace RenderBuildingVariant {

struct UpgradeParams {
    std::string_view kTexture = "upgradearrow_01.png";
    SizeF kSize{14, 20};
    Vector3f kOffset{15, 7, 0};
    ColorB kTint{150, 255, 15, 255};
    std::optional<scenegraph::Billboard> billboard = {};
};

inline const UpgradeParams gUpgradeParams;

struct StateCallback {
    std::string_view uid;
    void (*callback)(RenderBuildingBase&);
};

/// These take the place of the city's own state rules.
inline constexpr std::span<const StateCallback> additionalCallback;

/// Whether the building goes without a plaque.
bool ignoreLevelTextVariant(const RenderBuildingBase& render_building);
Vector3f GetConstructionAnimPosition(const StaticClass& static_data_class);

} // namespace RenderBuildingVariant

namespace RenderBuildingLevelVariant {

/// Where the plaque goes when the art does not say.
inline Vector3f getOverlayOffsetVariant(const RenderBuildingBase&, double x, double y) {
    return {x, y, 0};
}

} // namespace RenderBuildingLevelVariant

} // namespace veldrane
