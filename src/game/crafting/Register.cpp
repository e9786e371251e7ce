/*
 * Registers the crafting feature's types in one call: requirement rows and checks, then static
 * definitions, then the player's synced records, and finally the crafting screens.
 */
#include "game/crafting/Register.h"
#include "game/crafting/CraftRequirementRows.h"

#include "game/crafting/BattleGear.h"
#include "game/crafting/CraftDefinitions.h"
#include "game/crafting/CraftImprovable.h"
#include "game/crafting/CraftItemQuality.h"
#include "game/crafting/CraftRequirementChecks.h"
#include "game/crafting/CraftSet.h"
#include "game/crafting/CraftVial.h"
#include "game/crafting/EmpireCraftItem.h"
#include "game/crafting/EmpireCraftResource.h"
#include "game/crafting/Enchantable.h"
#include "game/crafting/GearBuff.h"
#include "game/crafting/GearTarget.h"
#include "game/crafting/GemSet.h"
#include "game/crafting/SetGearLevelManager.h"
#include "game/crafting/SyncedCrafting.h"
#include "game/crafting/screens/Register.h"

namespace veldrane::CraftingFeature {

void Register() {
    // The requirement rows and checks are separate registrations, and both run before any data
    // class is registered.
    CraftRequirementRows::Register();
    CraftRequirementChecks::Register();
    BattleGear::Subclass();
    CraftItemQuality::Subclass();
    CraftAugment::Subclass();
    CraftImprovableQuality::Subclass();
    CraftImprovableStar::Subclass();
    CraftRecipe::Subclass();
    CraftCore::Subclass();
    CraftCoreHiddenRecipe::Subclass();
    CraftPiece::Subclass();
    CraftGem::Subclass();
    CraftResource::Subclass();
    CraftBanner::Subclass();
    CraftBannerPowerup::Subclass();
    CraftVial::Subclass();
    CraftIngredient::Subclass();
    Enchantable::Subclass();
    EnchantableCostReduction::Subclass();
    GearTarget::Subclass();
    GemSet::Subclass();
    GearBuff::Subclass();
    // These four are registered by name alone, on StaticData itself. GearBuff::getCategory finds
    // its class through the text "GearBuffCategory", so a change of spelling here would make it
    // return null.
    StaticData::Subclass("GearBuffCategory");
    StaticData::Subclass("CraftQualityCalculator");
    StaticData::Subclass("RelicSpecialEvent");
    StaticData::Subclass("SpecialEventGear");
    CraftSet::Subclass();
    PersistentSetQualityDef::Subclass();
    SetGearLevelingBonus::Subclass();

    // Synced records register through _subclass, unlike the static definitions above. Several of
    // them refer to those definitions: GemPreset looks up each CraftGem while it updates, and
    // EmpireCraftItemBuff finds its GearBuff by id.
    EmpireCraftItem::_subclass();
    EmpireCraftItemBuff::_subclass();
    EmpireCraftResource::_subclass();
    EmpireCraftSet::_subclass();
    EmpireSetGearExp::_subclass();
    SyncedCrafting::_subclass();
    GemPreset::_subclass();

    // The screens come last, when every crafting data class above has been registered.
    CraftingScreens::Register();
}

} // namespace veldrane::CraftingFeature
