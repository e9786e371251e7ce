#pragma once

#include "base/NotBuilt.h"
#include "framework/data/GameFeatureCohort.h"
#include "framework/data/SheetConstants.h"
#include "game/city/Empire.h"
#include "game/world/TileLocation.h"

namespace veldrane {

class FavorItem;

namespace TeleportationHelper {

inline constexpr std::string_view CITY_TELEPORT_REQUESTED_NOTIFICATION = "CITY_TELEPORT_REQUESTED_NOTIFICATION";
inline constexpr std::string_view CITY_TELEPORT_REQUEST_FAILED_NOTIFICATION =
    "CITY_TELEPORT_REQUEST_FAILED_NOTIFICATION";

} // namespace TeleportationHelper

namespace ProvinceTeleportHelper {

inline bool isInviteFeatureAvailable() {
    return GameFeatureCohort::isActive("ProvinceInviteFeature");
}

inline bool isJoinFeatureAvailable() {
    const double highestLevel = SheetConstants::GetNumber("USER", "PROVINCE_JOIN_LEVEL_GATE");
    return GameFeatureCohort::isActive("ProvinceJoinFeature") &&
           (highestLevel == 0 || highestLevel >= Empire::getLevel());
}

} // namespace ProvinceTeleportHelper

/// The menu on a world tile that teleports the city there.
class TeleportMenuRenderer {
public:
    /// Anchors a new menu under the tile's text, as the world's one radial menu.
    static void OpenAt(const TileLocation&, const FavorItem& /*teleport*/) {
        NOT_BUILT("TeleportMenuRenderer::OpenAt");
    }
};

} // namespace veldrane
