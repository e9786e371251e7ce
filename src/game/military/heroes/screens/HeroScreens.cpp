/*
 * Ties four document controllers to the names that they declare themselves in kDocument, so a name
 * is changed in its class alone. A further controller needs its own line in Register.
 */
#include "game/military/heroes/screens/HeroScreens.h"

#include "framework/ui/documents/Documents.h"
#include "game/military/heroes/presets/HeroPresetsPage.h"
#include "game/military/heroes/screens/HeroEquipmentPage.h"
#include "game/military/heroes/screens/HeroLevelupPopup.h"
#include "game/military/heroes/screens/HeroStatsPopup.h"

namespace veldrane::HeroScreens {

void Register() {
    Documents::Register<HeroEquipmentPage>(HeroEquipmentPage::kDocument);
    Documents::Register<HeroLevelupPopup>(HeroLevelupPopup::kDocument);
    Documents::Register<HeroPresetsPage>(HeroPresetsPage::kDocument);
    Documents::Register<HeroStatsPopup>(HeroStatsPopup::kDocument);
}

} // namespace veldrane::HeroScreens
