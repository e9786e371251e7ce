#pragma once

namespace veldrane::CraftingFeature {

void Register();

} // namespace veldrane::CraftingFeature
