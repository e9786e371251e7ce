#pragma once

/// What the building pages share.
namespace veldrane::BuildingUICommon {

/// True when the build queue is full, after offering a way out.
bool ShowBuildQueuePopup();

} // namespace veldrane::BuildingUICommon
