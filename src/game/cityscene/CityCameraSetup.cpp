/*
 * Keeps the camera setup passed in, but replaces its default position and terrain bounds with
 * numbers from the CITY sheet, each read with its own fallback value.
 */
#include "game/cityscene/CityCameraSetup.h"

#include "framework/data/SheetConstants.h"

namespace veldrane {

CityCameraSetup::CityCameraSetup(const CameraSetup& params) : CameraSetup(params) {
    const auto read = [](Key key, double fallback) { return SheetConstants::GetNumber("CITY", key, fallback); };
    defaultCameraPos = {read("DEFAULT_X", 1725), read("DEFAULT_Y", 0), read("DEFAULT_Z", 1435)};
    maxContentBound = {read("TERRAIN_MAX_X", 5300), read("TERRAIN_MAX_Y", 0), read("TERRAIN_MAX_Z", 4300)};
    minContentBound = {read("TERRAIN_MIN_X", 175), read("TERRAIN_MIN_Y", 0), read("TERRAIN_MIN_Z", -2500)};
}

} // namespace veldrane
