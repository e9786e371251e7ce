#pragma once

namespace veldrane::ModesFeature {

void Register();

} // namespace veldrane::ModesFeature
