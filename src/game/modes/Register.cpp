#include "game/modes/Register.h"

#include "game/modes/caves/EmpireDungeon.h"
#include "game/modes/caves/TreasureMaps.h"
#include "game/modes/dungeon/DungeonAbilityType.h"

namespace veldrane::ModesFeature {

void Register() {
    EmpireDungeon::_subclass();
    EmpireTreasureMap::_subclass();
    TreasureMapItem::Subclass();
    TreasureMapPiece::Subclass();
    DungeonAbilityType::Subclass();
}

} // namespace veldrane::ModesFeature
