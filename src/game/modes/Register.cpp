/*
 * Gathers the registration of the game modes in one function, which calls the dungeon's types,
 * records and screens one by one and hands caves, alliance caves and attractions to their own
 * registration functions. The calls run once per call of Register, in the order written.
 */
#include "game/modes/Register.h"

#include "game/modes/attractions/Register.h"
#include "game/modes/caves/Register.h"
#include "game/modes/caves/alliance/Register.h"
#include "game/modes/dungeon/DungeonAbilityType.h"
#include "game/modes/dungeon/DungeonItemUses.h"
#include "game/modes/dungeon/model/DungeonBoosts.h"
#include "game/modes/dungeon/model/DungeonConsumable.h"
#include "game/modes/dungeon/model/DungeonHero.h"
#include "game/modes/dungeon/model/DungeonInventory.h"
#include "game/modes/dungeon/model/DungeonMonsterType.h"
#include "game/modes/dungeon/model/DungeonPartyFloorInfo.h"
#include "game/modes/dungeon/model/DungeonPetMonster.h"
#include "game/modes/dungeon/model/EmpireExplorerDungeon.h"
#include "game/modes/dungeon/model/ExplorerDungeonMove.h"
#include "game/modes/dungeon/model/ExplorerDungeonType.h"
#include "game/modes/dungeon/scene/DungeonScene.h"
#include "game/modes/dungeon/screens/DungeonEntryScreens.h"

namespace veldrane::ModesFeature {

void Register() {
    DungeonItemUses::Register();
    PrizeCaves::Register();
    DungeonAbilityType::Subclass();
    DungeonMonsterType::Subclass();
    ExplorerDungeonType::Subclass();
    EmpireExplorerDungeon::_subclass();
    ExplorerDungeonMove::_subclass();
    DungeonHero::_subclass();
    DungeonConsumable::_subclass();
    DungeonBoosts::_subclass();
    DungeonInventory::_subclass();
    DungeonPetMonster::_subclass();
    DungeonPartyFloorInfo::_subclass();
    // No include above carries this type's name, so its declaration arrives through one of the
    // listed headers. Keep that in mind before trimming includes that look unused.
    CityExplorerDungeonLevel::_subclass();
    DungeonEntryScreens::Register();
    DungeonScene::Register();
    AttractionsFeature::Register();
    AllianceCaveFeature::Register();
}

} // namespace veldrane::ModesFeature
