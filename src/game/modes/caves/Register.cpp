/*
 * Registers the prize cave's record classes and panels, then hands the HUD the pair of functions
 * that show and hide its shortcut as a toggle.
 */
#include "game/modes/caves/Register.h"

#include "game/hud/HudPieces.h"
#include "game/modes/caves/entry/PrizeCaveHotKey.h"
#include "game/modes/caves/model/EmpireDungeon.h"
#include "game/modes/caves/model/PrizeCave.h"
#include "game/modes/caves/screens/PrizeCavePanels.h"

namespace veldrane::PrizeCaves {

void Register() {
    EmpireDungeon::_subclass();
    PrizeCave::Subclass();
    PrizeCaveMonster::Subclass();
    PrizeCavePanels::Register();
    HudPieces::AddToggle(HudPiece::PrizeCaveHotKey, PrizeCaveHotKey::show, PrizeCaveHotKey::hide);
}

} // namespace veldrane::PrizeCaves
