#include "game/crafting/screens/Register.h"

#include "game/crafting/screens/CraftingPages.h"
#include "game/crafting/screens/GearPages.h"

namespace veldrane::CraftingScreens {

void Register() {
    CraftingPages::Register();
    GearPages::Register();
}

} // namespace veldrane::CraftingScreens
