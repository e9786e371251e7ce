#pragma once

namespace veldrane::ChatFeature {

void Register();

} // namespace veldrane::ChatFeature
