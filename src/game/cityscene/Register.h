/*
 * Declares the single call that registers the city scene feature.
 */
#pragma once

namespace veldrane::CitySceneFeature {

void Register();

} // namespace veldrane::CitySceneFeature
