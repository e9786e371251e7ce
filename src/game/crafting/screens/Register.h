#pragma once

namespace veldrane::CraftingScreens {

void Register();

} // namespace veldrane::CraftingScreens
