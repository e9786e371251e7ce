#include "game/crafting/screens/Register.h"

namespace veldrane::CraftingScreens {

void Register() {}

} // namespace veldrane::CraftingScreens
