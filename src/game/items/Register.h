#pragma once

namespace veldrane::ItemsFeature {

void Register();

} // namespace veldrane::ItemsFeature
