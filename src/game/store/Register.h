#pragma once

namespace veldrane::StoreFeature {

void Register();

} // namespace veldrane::StoreFeature
