#pragma once

namespace veldrane::WorldFeature {

void Register();

} // namespace veldrane::WorldFeature
