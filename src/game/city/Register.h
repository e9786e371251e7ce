#pragma once

namespace veldrane::CityFeature {

void Register();

} // namespace veldrane::CityFeature
