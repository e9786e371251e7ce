#pragma once

#include "game/cityscene/buildings/RenderBuilding.h"

namespace veldrane::RenderBuildingLoader {

/// Makes a gift building, a road or a plain render building, by what stands in the slot now.
Ref<RenderBuilding> CreateBuilding(BuildingViewClass viewClass, const Vector3f& position, int slot,
                                   std::optional<Quaternion> rotation = {}, std::optional<Vector3f> scale = {},
                                   const Ref<SyncedBuilding>& synced_building = {});

} // namespace veldrane::RenderBuildingLoader
