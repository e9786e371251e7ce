#pragma once

#include "base/Ref.h"

namespace veldrane {

class RenderBuilding;
class RenderBuildingBase;

/// What a tap on a slot of the city opens. All of these do nothing without a building.
namespace RenderBuildingTouch {

void onTouchDefault(const Ref<RenderBuilding>& renderBuilding, bool doubleTouch = false);
void onDoubleTouchDefault(const Ref<RenderBuilding>& renderBuilding);
/// Ends the scene's pulse, whichever building has it.
void endBlinking(const Ref<RenderBuildingBase>& building);

} // namespace RenderBuildingTouch

} // namespace veldrane
