/*
 * Builds two directional setups with fixed values: a dim one that points straight down and a
 * brighter, slanted one.
 */
#include "framework/scene/GameSceneUtils.h"

#include "base/math/Quaternion.h"

#include <numbers>

namespace veldrane {

Ref<scenegraph::Light> GameSceneUtils::CreateGroundLight() {
    const auto light = make<scenegraph::Light>("SkyAndBounce", 0);
    light->direction = {0, -1, 0};
    light->ambient = {0.1, 0.1, 0.1, 0};
    light->diffuse = {0.5, 0.5, 0.5, 0};
    light->specular = {0, 0, 0, 0};
    return light;
}

Ref<scenegraph::Light> GameSceneUtils::CreateSunLight() {
    const auto light = make<scenegraph::Light>("Sunlight", 1);
    // The vector is about one unit long, and the rotation by 36 degrees around the x axis keeps
    // that length.
    light->direction = Quaternion({1, 0, 0}, 0.2 * std::numbers::pi) * Vector3f(-0.447, -0.775, -0.447);
    light->diffuse = {1.5, 1.5, 1.5, 0};
    // The sun's specular slot holds the colour of its shadows.
    light->specular = {0, 0, 0, 0.4};
    return light;
}

} // namespace veldrane
