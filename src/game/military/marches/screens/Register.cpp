/*
 * Runs the registrations of the march screens in one call: ActionDataDef's subclassing, the rally
 * screens, then the army selector under its own document name.
 */
#include "game/military/marches/screens/Register.h"

#include "framework/ui/documents/Documents.h"
#include "game/military/marches/map/ArmyRadialMenuRenderer.h"
#include "game/military/marches/rallies/RallyScreens.h"
#include "game/military/marches/screens/ArmySelectorButton.h"

namespace veldrane::MarchScreens {

void Register() {
    ActionDataDef::Subclass();
    RallyScreens::Register();
    Documents::Register<ArmySelectorButton>(ArmySelectorButton::kDocument);
}

} // namespace veldrane::MarchScreens
