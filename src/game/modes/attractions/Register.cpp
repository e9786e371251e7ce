#include "game/modes/attractions/Register.h"

#include "game/modes/attractions/CasSpinLayout.h"
#include "game/modes/attractions/CasinoGame.h"
#include "game/modes/attractions/EmpireCas.h"
#include "game/modes/attractions/FishingLevel.h"
#include "game/modes/attractions/TreasureMaps.h"
#include "game/modes/attractions/screens/CasinoScreens.h"

namespace veldrane::AttractionsFeature {

void Register() {
    EmpireCas::_subclass();
    CasSpinLayout::Subclass();
    CasinoGame::Subclass();
    CasinoScreens::Register();
    FishingLevelDef::Subclass();
    FishingLevel::_subclass();
    EmpireTreasureMap::_subclass();
    TreasureMapItem::Subclass();
    TreasureMapPiece::Subclass();
}

} // namespace veldrane::AttractionsFeature
