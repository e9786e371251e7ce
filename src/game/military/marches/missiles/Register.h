#pragma once

/// The missile silo, its missiles and the prospector gems that serve marches.
namespace veldrane::MissilesFeature {

void Register();

} // namespace veldrane::MissilesFeature
