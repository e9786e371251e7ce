/*
 * Gathers the registration of the six groups of crafting screens behind one call, so a caller need
 * not know the groups; a new group has to be added here.
 */
#include "game/crafting/screens/Register.h"

#include "game/crafting/screens/CraftablePopups.h"
#include "game/crafting/screens/CraftingPages.h"
#include "game/crafting/screens/ForgePages.h"
#include "game/crafting/screens/GearPages.h"
#include "game/crafting/screens/ReagentTable.h"
#include "game/crafting/screens/SwapPage.h"

namespace veldrane::CraftingScreens {

void Register() {
    CraftingPages::Register();
    GearPages::Register();
    ReagentTableView::Register();
    CraftablePopups::Register();
    ForgePages::Register();
    SwapPage::Register();
}

} // namespace veldrane::CraftingScreens
