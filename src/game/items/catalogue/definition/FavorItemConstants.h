/*
 * Gives names to the strings that items are compared with, so that a slip in a name fails to
 * compile, where a mistyped literal would quietly match nothing. Types, categories, display types
 * and sub-types come first, then particular items, stores, and the words for filtering and
 * sorting. The lists at the end group types for code that treats several alike. All members are
 * static and constexpr, so the struct has no state, needs no object, and can be included from many
 * files without a separate definition.
 */
#pragma once

#include <array>
#include <string_view>

namespace veldrane {

/// The vocabulary of items, as the sheets and the server spell it. Reach it through `FavorItem`.
struct FavorItemConstants {
    // The types are sorted by the names of their constants, with capitals before small letters,
    // which is why kTypeCraftSwap precedes kTypeCraftedItems. The order means nothing to the code.
    // What matters for a new type is that its text differs from that of the other types.
    static constexpr std::string_view kTypeAccountStamina = "AccountStamina";
    static constexpr std::string_view kTypeAccountXp = "AccountXp";
    static constexpr std::string_view kTypeAdornment = "Adornment";
    static constexpr std::string_view kTypeAllianceLeaderTeleport = "AllianceLeaderTeleport";
    static constexpr std::string_view kTypeAllianceResearchDonationLimitReset = "AllianceResearchDonationLimitReset";
    static constexpr std::string_view kTypeAllianceResearchV2SpeedUp = "AllianceResearchV2SpeedUp";
    static constexpr std::string_view kTypeAllianceTerritoryTeleport = "AllianceTerritoryTeleport";
    static constexpr std::string_view kTypeAncientAdvancedTeleport = "AncientAdvancedTeleport";
    static constexpr std::string_view kTypeAncientKingdomBind = "AncientKingdomBind";
    static constexpr std::string_view kTypeAncientRandomHomeTeleport = "AncientRandomHomeTeleport";
    static constexpr std::string_view kTypeAncientRandomTeleport = "AncientRandomTeleport";
    static constexpr std::string_view kTypeApplyCombatPreset = "ApplyCombatPreset";
    static constexpr std::string_view kTypeAscension = "Ascension";
    static constexpr std::string_view kTypeAttack = "Attack";
    static constexpr std::string_view kTypeAttackDataLimit = "AttackDataLimit";
    static constexpr std::string_view kTypeAugmentGemSaver = "AugmentGemSaver";
    static constexpr std::string_view kTypeAvatar = "Avatar";
    static constexpr std::string_view kTypeBaseBundle = "BaseBundle";
    static constexpr std::string_view kTypeBaseSkin = "BaseSkin";
    static constexpr std::string_view kTypeBatchBundle = "BatchBundle";
    static constexpr std::string_view kTypeBeastLevel = "BeastLevel";
    static constexpr std::string_view kTypeBeastSkillPoint = "BeastSkillPoint";
    static constexpr std::string_view kTypeBookmark = "Bookmark";
    static constexpr std::string_view kTypeBuildingMove = "BuildingMove";
    // The text does not follow the name here, as it does for its neighbours: it is one word in
    // small letters. Searching the data for ChangeImage would therefore not find this type.
    static constexpr std::string_view kTypeChangeImage = "profileimage";
    static constexpr std::string_view kTypeChestOpener = "ChestOpener";
    static constexpr std::string_view kTypeCommand = "Command";
    static constexpr std::string_view kTypeCraftSwap = "CraftSwap";
    static constexpr std::string_view kTypeCraftedItems = "CraftedItems";
    static constexpr std::string_view kTypeCredit = "Credit";
    static constexpr std::string_view kTypeDarkEnergy = "DarkEnergy";
    static constexpr std::string_view kTypeDefense = "Defense";
    static constexpr std::string_view kTypeDigSites = "DigSites";
    static constexpr std::string_view kTypeDigsiteShield = "DigsiteShield";
    static constexpr std::string_view kTypeDungeonBoostPotion = "DungeonBoostPotion";
    static constexpr std::string_view kTypeDungeonConsumableItem = "DungeonConsumableItem";
    static constexpr std::string_view kTypeDungeonConsumableReplenish = "DungeonConsumableReplenish";
    static constexpr std::string_view kTypeDungeonFreeKey = "DungeonFreeKey";
    // Not to be confused with kDungeonHealthPotion further down, which has the text
    // pi_ed_repair_kit. This text also serves as a sub-type, through DungeonPotionSubTypes.
    static constexpr std::string_view kTypeDungeonHealthPotion = "DungeonHealthPotion";
    static constexpr std::string_view kTypeDungeonManaPotion = "DungeonManaPotion";
    static constexpr std::string_view kTypeDungeonMovesPotion = "DungeonMovesPotion";
    // The types that start with Empire write Speedup with a small u, while kTypeSpeedUp,
    // kTypeAllianceResearchV2SpeedUp and kTypeTeleportCooldownSpeedUp write SpeedUp. Comparing
    // string views minds the case, so both spellings have to stay exactly as they are.
    static constexpr std::string_view kTypeEmpireConstructionSpeedup = "EmpireConstructionSpeedup";
    static constexpr std::string_view kTypeEmpireConvertTroopsSpeedup = "EmpireConvertTroopsSpeedup";
    static constexpr std::string_view kTypeEmpireCraftCoreSpeedup = "EmpireCraftCoreSpeedup";
    static constexpr std::string_view kTypeEmpireCraftNormalSpeedup = "EmpireCraftNormalSpeedup";
    static constexpr std::string_view kTypeEmpireDungeonSpeedup = "EmpireDungeonSpeedup";
    static constexpr std::string_view kTypeEmpireHealTrapsSpeedup = "EmpireHealTrapsSpeedup";
    static constexpr std::string_view kTypeEmpireHealTroopsSpeedup = "EmpireHealTroopsSpeedup";
    static constexpr std::string_view kTypeEmpireResearchSpeedup = "EmpireResearchSpeedup";
    static constexpr std::string_view kTypeEmpireTrapsSpeedup = "EmpireTrapsSpeedup";
    static constexpr std::string_view kTypeEmpireTroopsSpeedup = "EmpireTroopsSpeedup";
    static constexpr std::string_view kTypeEnemyRenameHero = "EnemyRenameHero";
    static constexpr std::string_view kTypeEquipmentBag = "EquipmentBag";
    static constexpr std::string_view kTypeExecutionSpeedup = "ExecutionSpeedup";
    // Differs from kFavorStore only by its capital. This one is an item type and the other a
    // store, and the two do not compare equal.
    static constexpr std::string_view kTypeFavor = "Favor";
    static constexpr std::string_view kTypeFishingXP = "FishingXP";
    static constexpr std::string_view kTypeFood = "Food";
    static constexpr std::string_view kTypeGemSaver = "GemSaver";
    static constexpr std::string_view kTypeGlory = "Glory";
    static constexpr std::string_view kTypeGroupWarMarchSpeed = "GroupWarMarchSpeed";
    static constexpr std::string_view kTypeHalloweenAmmoAx = "HalloweenAmmoAx";
    static constexpr std::string_view kTypeHalloweenAmmoSilver = "HalloweenAmmoSilver";
    static constexpr std::string_view kTypeHalloweenAmmoStake = "HalloweenAmmoStake";
    static constexpr std::string_view kTypeHeroBuff = "HeroBuff";
    static constexpr std::string_view kTypeHeroEnergy = "HeroEnergy";
    static constexpr std::string_view kTypeHeroLevel = "HeroLevel";
    static constexpr std::string_view kTypeHeroPortrait = "HeroPortrait";
    // No list here gathers the hero preset types. GetItemsToShop asks
    // ItemTypes::IsHeroPresetItemType instead, and for the types it accepts keeps only the items
    // of the current custom hero definition.
    static constexpr std::string_view kTypeHeroPresetEquip = "HeroPresetEquip";
    static constexpr std::string_view kTypeHeroPresetReset = "HeroPresetReset";
    static constexpr std::string_view kTypeHeroPresetUpdate = "HeroPresetUpdate";
    static constexpr std::string_view kTypeHeroSelect = "HeroSelect";
    static constexpr std::string_view kTypeHeroSkillPoint = "HeroSkillPoint";
    static constexpr std::string_view kTypeHolidayAmmo = "HolidayAmmo";
    static constexpr std::string_view kTypeInstantExe = "InstantExe";
    static constexpr std::string_view kTypeInstantHealBeast = "InstantHealBeast";
    static constexpr std::string_view kTypeLegendaryBag = "LegendaryBag";
    static constexpr std::string_view kTypeLocatePve = "LocatePve";
    static constexpr std::string_view kTypeLockHeroName = "LockHeroName";
    static constexpr std::string_view kTypeLoyalty = "Loyalty";
    static constexpr std::string_view kTypeLustrousSpinel = "LustrousSpinel";
    // Has the same text as kSubTypeMarch. Mixing up the two would compile and even compare equal,
    // so only the field being compared tells whether a type or a sub-type is meant.
    static constexpr std::string_view kTypeMarch = "March";
    static constexpr std::string_view kTypeMarchMonsterRecruit = "MarchMonsterRecruit";
    static constexpr std::string_view kTypeMarchMonsterXP = "MarchMonsterXP";
    static constexpr std::string_view kTypeMarchSkin = "MarchSkin";
    static constexpr std::string_view kTypeMarchSpeed = "MarchSpeed";
    static constexpr std::string_view kTypeOutsideRandomTeleport = "OutsideRandomTeleport";
    static constexpr std::string_view kTypePantheon = "Pantheon";
    static constexpr std::string_view kTypePersistentSkillPoint = "PersistentSkillPoint";
    static constexpr std::string_view kTypeProductionChange = "ProductionChange";
    static constexpr std::string_view kTypeProvinceInvite = "ProvinceInvite";
    static constexpr std::string_view kTypeProvinceJoin = "ProvinceJoin";
    // ItemShop looks at the display type for items of this type alone. A request for
    // RandomGemChest thus finds a RandomChest item with that display type, while an item of
    // another type has to match by its type.
    static constexpr std::string_view kTypeRandomChest = "RandomChest";
    static constexpr std::string_view kTypeRandomTeleport = "RandomTeleport";
    static constexpr std::string_view kTypeReagent = "Reagent";
    static constexpr std::string_view kTypeRecall = "Recall";
    static constexpr std::string_view kTypeRefreshAlliance = "RefreshAlliance";
    static constexpr std::string_view kTypeRefreshDaily = "RefreshDaily";
    static constexpr std::string_view kTypeRefreshVip = "RefreshVip";
    static constexpr std::string_view kTypeReinforce = "Reinforce";
    static constexpr std::string_view kTypeRenameAlliance = "RenameAlliance";
    static constexpr std::string_view kTypeRenameCity = "RenameCity";
    static constexpr std::string_view kTypeRenameHero = "RenameHero";
    static constexpr std::string_view kTypeRenameProfile = "RenameProfile";
    static constexpr std::string_view kTypeResetAscendedHeroSkills = "ResetAscendedHeroSkills";
    static constexpr std::string_view kTypeResetBeastAstralSkills = "ResetBeastAstralSkills";
    static constexpr std::string_view kTypeResetBeastMountSkills = "ResetBeastMountSkills";
    static constexpr std::string_view kTypeResetHeroSkills = "ResetHeroSkills";
    static constexpr std::string_view kTypeResetMonsterSkills = "ResetMonsterSkills";
    static constexpr std::string_view kTypeResetPersistentSkills = "ResetPersistentSkills";
    static constexpr std::string_view kTypeResetPlayerSkills = "ResetPlayerSkills";
    static constexpr std::string_view kTypeResourceExpansionShield = "ResourceExpansionShield";
    static constexpr std::string_view kTypeResourceShield = "ResourceShield";
    static constexpr std::string_view kTypeResurrection = "Resurrection";
    static constexpr std::string_view kTypeReturnHomeTeleport = "ReturnHomeTeleport";
    static constexpr std::string_view kTypeSelectChest = "SelectChest";
    static constexpr std::string_view kTypeSetCombatPreset = "SetCombatPreset";
    static constexpr std::string_view kTypeSetGearXP = "SetGearXP";
    static constexpr std::string_view kTypeShatteringMallet = "ShatteringMallet";
    static constexpr std::string_view kTypeSpecialEventTeleport = "SpecialEventTeleport";
    static constexpr std::string_view kTypeSpecialGemSaver = "SpecialGemSaver";
    static constexpr std::string_view kTypeSpecializedBonusReset = "SpecializedBonusReset";
    // GetSpeedupFavorCosts asks for items of exactly this type and measures their values against a
    // number of seconds. The more specific speedup types have texts of their own, so they are not
    // part of that price.
    static constexpr std::string_view kTypeSpeedUp = "SpeedUp";
    static constexpr std::string_view kTypeStPatricksAmmo = "StPatricksAmmo";
    static constexpr std::string_view kTypeSuicide = "Suicide";
    static constexpr std::string_view kTypeTeamEventToken = "TeamEventToken";
    // Types are compared by their whole text, so a test for Teleport does not cover RandomTeleport
    // or AncientAdvancedTeleport. Code that means several of them has to name each one.
    static constexpr std::string_view kTypeTeleport = "Teleport";
    static constexpr std::string_view kTypeTeleportCooldownSpeedUp = "TeleportCooldownSpeedUp";
    static constexpr std::string_view kTypeTeleportDonation = "TeleportDonation";
    static constexpr std::string_view kTypeTileExpansionTeleport = "TileExpansionTeleport";
    static constexpr std::string_view kTypeTreasures = "Treasures";
    static constexpr std::string_view kTypeTruce = "Truce";
    static constexpr std::string_view kTypeUltimateExe = "UltimateExe";
    static constexpr std::string_view kTypeUnlockHeroName = "UnlockHeroName";
    static constexpr std::string_view kTypeUpkeepReduction = "UpkeepReduction";
    static constexpr std::string_view kTypeValentinesAmmo = "ValentinesAmmo";
    static constexpr std::string_view kTypeVipPoints = "VipPoints";
    // ItemPurchase::purchaseItem refuses this type to a player whose VIP is permanent, and does so
    // before it looks at any cost.
    static constexpr std::string_view kTypeVipSubscription = "VipSubscription";
    static constexpr std::string_view kTypeWarMarchLimitedSpeed = "WarMarchLimitedSpeed";
    static constexpr std::string_view kTypeWarMarchSpeed = "WarMarchSpeed";
    // The text is in capitals, unlike the name. kTypeAccountXp keeps the small p in its text, and
    // it is that type, not this one, that XpLevelTypes holds.
    static constexpr std::string_view kTypeXp = "XP";

    // Two of the categories share their text with a type: Treasures with kTypeTreasures, and
    // SpeedUp with kTypeSpeedUp. The constants are still kept apart, so that each comparison shows
    // which of the two it is about.
    static constexpr std::string_view kCategoryTreasures = "Treasures";
    static constexpr std::string_view kCategoryResources = "Resources";
    static constexpr std::string_view kCategoryGeneral = "General";
    static constexpr std::string_view kCategorySpeedUp = "SpeedUp";
    static constexpr std::string_view kCategoryCombat = "Combat";

    // A finer division of random chests. ItemShop accepts these texts where a request names a
    // type, although the type of such an item stays RandomChest.
    static constexpr std::string_view kDisplayTypeRandomGemChest = "RandomGemChest";
    static constexpr std::string_view kDisplayTypeRandomMaterialChest = "RandomMaterialChest";
    static constexpr std::string_view kDisplayTypeRandomPieceChest = "RandomPieceChest";
    static constexpr std::string_view kDisplayTypeRandomCoreChest = "RandomCoreChest";
    static constexpr std::string_view kDisplayTypeRandomMapPieceChest = "RandomMapPieceChest";

    // ItemShop compares sub-types only when the request has one. A request without it takes items
    // of any sub-type, and one with Common leaves out those of Advanced.
    static constexpr std::string_view kSubTypeOpenMultiple = "OpenMultiple";
    static constexpr std::string_view kSubTypeAllMarch = "AllMarch";
    static constexpr std::string_view kSubTypeCommon = "Common";
    static constexpr std::string_view kSubTypeAdvanced = "Advanced";
    static constexpr std::string_view kSubTypeMarch = "March";
    static constexpr std::string_view kSubTypeAttackEffect = "AttackEffect";

    // These texts are not those of the type constants with similar names: kEquipmentBag is
    // pi_equipment_bag, while kTypeEquipmentBag is EquipmentBag. Both are string views, so using
    // one in place of the other compiles but does not match.
    static constexpr std::string_view kDungeonHealthPotion = "pi_ed_repair_kit";
    static constexpr std::string_view kDungeonManaPotion = "pi_ed_mana_potion";
    static constexpr std::string_view kDungeonMonsterCage = "pi_monstercage";
    static constexpr std::string_view kEssence = "pi_enchanters_essence";
    static constexpr std::string_view kMallet = "pi_enchanters_mallet";
    static constexpr std::string_view kEquipmentBag = "pi_equipment_bag";

    // ShopRequest::FromValue falls back to this store when the parameters name none, and a request
    // for it also takes in what the alliance store sells. An item that both stores sell is charged
    // as one of this store. The default of ShopRequest::store spells the text out again, so a
    // change here has to be made there too.
    static constexpr std::string_view kFavorStore = "favor";
    static constexpr std::string_view kAllianceStore = "alliance";

    // The text says CLOSED where the name says Close, so a search for one spelling misses the
    // other. Using the constant on both the sending and the listening side keeps them in step.
    static constexpr std::string_view kGetMorePopupCloseNotif = "GET_MORE_POPUP_CLOSED_NOTIF";
    static constexpr std::string_view kFilterModeAll = "All";
    static constexpr std::string_view kFilterModeRecentlyBought = "RecentlyBought";
    static constexpr std::string_view kSortByOrder = "Order";
    static constexpr std::string_view kSortByPriority = "Priority";
    static constexpr std::string_view kSortByValue = "Value";
    static constexpr std::string_view kSortByRelease = "Release";

    /// The rows of contents that are shown by default, and at most.
    static constexpr int kContentsLimit = 3;
    // Has to stay at or above kContentsLimit, since the default number of rows could otherwise not
    // be shown.
    static constexpr int kContentsMaxLimit = 50;
    /// A price from this one up is confirmed first.
    static constexpr double GOLD_COST_ABOVE = 5000;

    /// The largest of these bonuses says how many resource items open at once.
    static constexpr std::array<std::string_view, 1> ResourceOpenMultipleNamedBonuses = {"open_n_resources"};

    // The widest of the speedup lists, with 19 entries: the 12 of EmpireSpeedupTypes, the one of
    // AllianceSpeedupTypes, and six that stand in neither, from kTypeMarch to
    // kTypeWarMarchLimitedSpeed. Nothing ties the lists together, so a type added to one of the
    // narrower lists has to be added here as well to keep this one complete. Membership goes by
    // this listing and not by spelling: March and Reinforce belong to it without having speed in
    // their text.
    static constexpr std::array SpeedupTypes = {kTypeSpeedUp,
                                                kTypeMarch,
                                                kTypeReinforce,
                                                kTypeMarchSpeed,
                                                kTypeWarMarchSpeed,
                                                kTypeGroupWarMarchSpeed,
                                                kTypeWarMarchLimitedSpeed,
                                                kTypeEmpireResearchSpeedup,
                                                kTypeEmpireDungeonSpeedup,
                                                kTypeEmpireConstructionSpeedup,
                                                kTypeEmpireTroopsSpeedup,
                                                kTypeEmpireTrapsSpeedup,
                                                kTypeEmpireHealTroopsSpeedup,
                                                kTypeEmpireHealTrapsSpeedup,
                                                kTypeEmpireCraftNormalSpeedup,
                                                kTypeEmpireCraftCoreSpeedup,
                                                kTypeAllianceResearchV2SpeedUp,
                                                kTypeExecutionSpeedup,
                                                kTypeTeleportCooldownSpeedUp};
    // Each entry also stands in SpeedupTypes, and in the same order. A test against this list
    // turns away the march types, Reinforce and the alliance research type, which a test against
    // the wider list would let through.
    static constexpr std::array EmpireSpeedupTypes = {kTypeSpeedUp,
                                                      kTypeEmpireResearchSpeedup,
                                                      kTypeEmpireDungeonSpeedup,
                                                      kTypeEmpireConstructionSpeedup,
                                                      kTypeEmpireTroopsSpeedup,
                                                      kTypeEmpireTrapsSpeedup,
                                                      kTypeEmpireHealTroopsSpeedup,
                                                      kTypeEmpireHealTrapsSpeedup,
                                                      kTypeEmpireCraftNormalSpeedup,
                                                      kTypeEmpireCraftCoreSpeedup,
                                                      kTypeExecutionSpeedup,
                                                      kTypeTeleportCooldownSpeedUp};
    // The element type and the length both follow from the initializer, so a single entry still
    // gives an array that can be searched like the longer ones. Adding an entry changes the length
    // and with it the type of the array, which matters to code that spells that type out.
    static constexpr std::array AllianceSpeedupTypes = {kTypeAllianceResearchV2SpeedUp};
    // The lists have to stand below the constants they name, because the initializer of a static
    // member sees only the members declared before it.
    static constexpr std::array StaminaTypes = {kTypeAccountStamina};
    static constexpr std::array XpLevelTypes = {kTypeAccountXp};
    // Overlaps with DungeonConsumableTypes: kTypeDungeonConsumableReplenish is in both, so a match
    // here does not rule out a match there. The two potions are only in this list, and
    // kTypeDungeonConsumableItem is only in the other.
    static constexpr std::array DungeonUsableTypes = {kTypeDungeonConsumableReplenish, kTypeDungeonBoostPotion,
                                                      kTypeDungeonMovesPotion};
    static constexpr std::array DungeonConsumableTypes = {kTypeDungeonConsumableReplenish, kTypeDungeonConsumableItem};
    // Meant for sub-types, although the entries are constants named as types. The boost and moves
    // potions are not among them; those are listed as types in DungeonUsableTypes.
    static constexpr std::array DungeonPotionSubTypes = {kTypeDungeonHealthPotion, kTypeDungeonManaPotion};
    // The entry is the text of a type, not the uid of an item, so it is the item's type that has
    // to be compared with it.
    static constexpr std::array TruceItems = {kTypeTruce};
};

} // namespace veldrane
