#pragma once

namespace veldrane::MilitaryFeature {

void Register();

} // namespace veldrane::MilitaryFeature
