/*
 * Holds the game's own choices about which buildings go without a level plaque and where the
 * construction animation sits.
 */
#include "game/cityscene/buildings/settings/RenderBuildingVariant.h"

#include "framework/data/GameFeatureProvince.h"
#include "game/cityscene/buildings/RenderBuildingBase.h"
#include "game/world/tiles/TileExpansion.h"
#include "game/world/tiles/expansions/TileExpansionUtils.h"

namespace veldrane::RenderBuildingVariant {

bool ignoreLevelTextVariant(const RenderBuildingBase& render_building) {
    // The cemetery's answer follows the feature flag on each call, so it gets a plaque while the
    // flag is active; the tribute statue never gets one.
    if (render_building.uid == "building_u_cemetery")
        return !GameFeatureProvince::isActive("GraveyardUpgrades23");
    return render_building.uid == "building_u_tribute_statue";
}

Vector3f GetConstructionAnimPosition(const StaticClass& static_data_class) {
    using namespace RenderBuildingConstructionVariant;
    // Expansions use {0, 5, 5}, other classes {10, 30, 5}.
    return TileExpansionUtils::IsExpansionClass(static_data_class) ? kExpansionConstructionAnimPos
                                                                   : kDefaultConstructionAnimPos;
}

} // namespace veldrane::RenderBuildingVariant
