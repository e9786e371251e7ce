/*
 * Calls the set-up functions of five parts of the formation feature in a fixed sequence,
 * `CombatPreset::_subclass()` first, ahead of the document, screens, components and views; it
 * keeps no state of its own.
 */
#include "game/military/marches/formation/Register.h"

#include "game/military/marches/formation/FormationDocument.h"
#include "game/military/marches/formation/MarchComponents.h"
#include "game/military/marches/presets/CombatPreset.h"
#include "game/military/marches/presets/CombatPresetScreens.h"
#include "game/military/marches/views/ArmyTroopViews.h"

namespace veldrane::FormationFeature {

void Register() {
    CombatPreset::_subclass();
    FormationDocument::Register();
    CombatPresetScreens::Register();
    MarchComponents::Register();
    ArmiesViewTroop::Register();
}

} // namespace veldrane::FormationFeature
