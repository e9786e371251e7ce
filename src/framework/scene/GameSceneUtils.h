#pragma once

#include "platform/scenegraph/mesh/Light.h"

/// The two standard lights of the lit scenes, for slots 0 and 1.
namespace veldrane::GameSceneUtils {

Ref<scenegraph::Light> CreateGroundLight();
Ref<scenegraph::Light> CreateSunLight();

} // namespace veldrane::GameSceneUtils
