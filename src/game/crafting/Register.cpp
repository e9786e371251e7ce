#include "game/crafting/Register.h"

#include "game/crafting/BattleGear.h"
#include "game/crafting/CraftItemQuality.h"
#include "game/crafting/CraftVial.h"
#include "game/crafting/EmpireCraftItem.h"
#include "game/crafting/EmpireCraftResource.h"
#include "game/crafting/GearBuff.h"
#include "game/crafting/SyncedCrafting.h"

namespace veldrane::CraftingFeature {

void Register() {
    BattleGear::Subclass();
    GearBuff::Subclass();
    CraftVial::Subclass();
    CraftIngredient::Subclass();
    SyncedCrafting::_subclass();
    CraftItemQuality::Subclass();
    CraftCore::Subclass();
    CraftPiece::Subclass();
    CraftGem::Subclass();
    CraftBanner::Subclass();
    CraftResource::Subclass();
    CraftRecipe::Subclass();
    SetGearLevelingBonus::Subclass();
    EmpireCraftItem::_subclass();
    EmpireCraftResource::_subclass();
}

} // namespace veldrane::CraftingFeature
