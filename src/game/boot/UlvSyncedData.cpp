/*
 * Turns tables of class names into synced classes, one table for each sync mode. Register passes
 * every table to declare, which registers its rows one by one under the mode given for the table.
 * It then fixes which server keys are applied first, and installs the hook that answers for the
 * player's home province from the Empire record. The hook finds that class by name, so it relies
 * on the tables having been declared.
 */
#include "game/boot/UlvSyncedData.h"

#include "framework/data/GameFeatureProvince.h"
#include "framework/data/SyncedData.h"
#include "framework/data/SyncedRegistry.h"

namespace veldrane::UlvSyncedData {

namespace {

// One row of a table. The views point at string literals, which live as long as the program, so
// nothing is copied or freed.
struct Declaration {
    std::string_view name;
    // Defaults to the class name: {"CityFog"} gets the key "CityFog", while {"City", "city"} gets
    // "city". The default reads the member above it, so name has to stay declared first.
    std::string_view serverKey = name;
};

// The keys follow no single rule: "ArmyUnit" has "army_unit", "CityBonus" has "citybonus" and
// "EmpireResearch" has "research". A key that differs from the class name must therefore be
// written out. Left out, it silently becomes the class name, and nothing here reports the
// mismatch.
constexpr Declaration kRequired[] = {
    {"AllianceBattleMark"},
    {"AllianceBonus", "alliancebonus"},
    {"AllianceCreatureStreak"},
    {"AllianceGroup"},
    {"AllianceGroupInvite"},
    {"AllianceGroupRequest"},
    {"AllianceQuest", "alliance_quest"},
    {"AllianceStats"},
    {"AllianceStoreStock"},
    {"ApcAutoPlaySyncedSettings"},
    {"Army", "army"},
    {"ArmyUnit", "army_unit"},
    {"BeastAscendedLevel"},
    {"BonusScope"},
    {"Bookmark"},
    {"BoundBeastSkill", "boundbeastskill"},
    {"BoundHeroSkill", "boundheroskill"},
    {"BoundPlayerSkill", "boundplayerskill"},
    {"BuildingRewardTimer"},
    {"CapturedHero", "captured_hero"},
    {"ChestSpenderSchedule", "SpenderSchedule"},
    {"City", "city"},
    {"CityActivePotion"},
    {"CityBanner"},
    {"CityBannerActivation"},
    {"CityBannerPreset"},
    {"CityBonus", "citybonus"},
    {"CityBuff", "citybuff"},
    {"CityDisenchantCooldown"},
    {"CityFog"},
    {"CityFuelTeleport"},
    {"CityInvestment", "cityinvestment"},
    {"CityInvestmentConcurrentTimer", "cityinvestmentconcurrenttimer"},
    {"CityMarketInventory"},
    {"CityMonsterToggle"},
    {"CityResource"},
    {"CityTruce"},
    {"CombatPreset"},
    {"ConvertingOrder"},
    {"DailyQuest", "daily_quest"},
    {"DailyQuestTime", "dailyquesttime"},
    {"DungeonBoosts"},
    {"DungeonHero"},
    {"DungeonPetMonster"},
    {"Empire", "empire"},
    {"EmpireAvatarImage"},
    {"EmpireAwardableBonus"},
    {"EmpireBonus", "empirebonus"},
    {"EmpireBuff"},
    {"EmpireCas"},
    {"EmpireCombatStats"},
    {"EmpireCraftItem", "craftitem"},
    {"EmpireCraftItemBuff"},
    {"EmpireCraftResource"},
    {"EmpireCraftSet", "craftset"},
    {"EmpireCurrency"},
    {"EmpireDailyLogin"},
    {"EmpireDungeon", "empire_dungeon"},
    {"EmpireHomeProvinceBonus", "empirehomeprovincebonus"},
    {"EmpireMarket"},
    {"EmpireMarketData"},
    {"EmpireMissile"},
    {"EmpireMissileCooldown"},
    {"EmpirePetMonster"},
    {"EmpireProfileImages"},
    {"EmpireProvinceBonus", "empireprovincebonus"},
    {"EmpireQuest", "empire_quest"},
    {"EmpireResearch", "research"},
    {"EmpireSetGearExp"},
    {"EmpireSpenderChest"},
    {"EmpireSpenderDynamic"},
    {"EmpireSpenderStreak"},
    {"EmpireStats", "stats"},
    {"EmpireTarget"},
    {"EmpireTileExpansion"},
    {"EmpireTileExpansionRepairing"},
    {"EmpireTournamentTitle"},
    {"EmpireTreasureMap"},
    {"FishingLevel"},
    {"FishingLocationState", "fishing_location_state"},
    {"FreeformBuildingSlotIndex"},
    {"GameEventParticipant", "gameeventparticipant"},
    {"HelpCurrencyTime", "helpcurrencytime"},
    {"Hero", "hero"},
    {"HeroAscendedLevel"},
    {"HeroBonus", "herobonus"},
    {"HeroBuff"},
    {"HeroBuffOwned"},
    {"HeroPreset", "hero_preset"},
    {"HeroSkillPreset", "hero_skill_preset"},
    {"HomeProvinceBonus", "homeprovincebonus"},
    {"MultiplierChest"},
    {"MultiplierChestUserState"},
    {"PresetHeroSkill", "preset_hero_skill"},
    {"ProspectorGemArmy"},
    {"ProvinceBonus", "provincebonus"},
    {"QuestStreakTime", "queststreaktime"},
    {"ReceivedRoomInvitation"},
    {"SentRoomInvitation"},
    {"SpenderStreak"},
    {"SyncedBeastUnit", "beast_unit"},
    {"SyncedBuilding", "building"},
    {"SyncedCityUnit", "city_unit"},
    {"SyncedCrafting", "citycrafting"},
    {"SyncedHealing", "healing"},
    {"SyncedSettings"},
    {"SyncedTraining", "training"},
    {"TileBonus", "tilebonus"},
    {"UserAbility"},
    {"UserCityWall"},
    {"UserCityWallSlot"},
    {"UserCurrency"},
    {"UserDvcShopSaleOwner"},
    {"UserEventQuest"},
    {"UserEventQuestCategory"},
    {"UserEventQuestCompletion"},
    {"UserPrivateTile"},
    {"UserPveProgression"},
    {"UserRadarIntel"},
    {"UserRechargableCurrency"},
    {"UserVip"},
    {"VipQuest"},
    {"Watchtower"},
};

// Has a single row but remains an array, since declare takes a span and the mode belongs to the
// table rather than to the row.
constexpr Declaration kParallelToLogin[] = {
    {"EmpireInventory"},
};

// The position of a row within a table sets only the order of declaration. Which records are
// applied first is decided by the list in Register, where "Province" from this table and
// "empire_explorer_dungeon" appear.
constexpr Declaration kPostLogin[] = {
    {"Alliance"},
    {"AllianceGroupMember"},
    {"AllianceTerritoryBuilding"},
    {"CityBuildingQueue"},
    {"CityGarrisonSlot"},
    {"CityPantheonToggle"},
    {"DungeonConsumable"},
    {"DungeonInventory"},
    {"DungeonPartyFloorInfo", "dungeon_party_floor_info"},
    {"EmpireActionCount"},
    {"EmpireBatchBundle"},
    {"EmpireExplorerDungeon", "empire_explorer_dungeon"},
    {"EmpireFusionRecord"},
    {"EmpireHeroSlot"},
    {"EmpireMinigame"},
    {"EmpireNpuSubscriptionGift"},
    {"EmpireSubscription"},
    {"EventQuestGate"},
    {"ExplorerDungeonMove"},
    {"ExtraBuildingSlot"},
    {"GameEventSolo"},
    {"GameEvents", "gameevents"},
    {"Province"},
    {"ProvinceTitle", "provincetitle"},
};

// Moving a row to another table changes its sync mode and nothing else; its name and key go along
// unchanged. A class should stand in one table only, or it would be declared twice with different
// modes.
constexpr Declaration kDelayed[] = {
    {"AllianceResearch"},
    {"AllianceStore"},
    {"AllianceWonderBuff"},
    {"AscendFriendCampaign"},
    {"AscendFriendInvite"},
    {"BeastSkillPreset", "beast_skill_preset"},
    {"CityBuildingProduction"},
    {"CityExplorerDungeonLevel"},
    {"EmpireBoostPreset", "empire_boost_preset"},
    {"EmpireBoostPresetItem", "empire_boost_preset_item"},
    {"EmpireFishingCollection"},
    {"EmpireGiftPackage"},
    {"EmpireMonsterDefense"},
    {"EmpireNewPlayerGifts"},
    {"EmpireResearchSocket"},
    {"EmpireResearchSocketCategory"},
    {"EmpireResearchSocketRewards"},
    {"EmpireTreasureJournal"},
    {"EmpireVanityEquipped"},
    {"EmpireVanityInventory"},
    {"GemPreset"},
    {"ItemSubscriptionSubscriber"},
    {"LocatePveAlliancePrivateTile"},
    {"PVECityBuff", "pvecitybuff"},
    {"PresetBeastSkill", "preset_beast_skill"},
    {"ProvinceRealmAdvancement"},
};

// The row still needs its lower-case key, as in the other tables: the mode has no effect on how
// the key is chosen.
constexpr Declaration kManual[] = {
    {"EmpireInAppSale", "empireinappsale"},
};

// The span accepts arrays of any length, so a table can grow without a count to update. Each row
// yields one class; for {"Hero", "hero"} in the required table, the call receives "Hero", "hero"
// and SyncRequired.
void declare(std::span<const Declaration> declarations, SyncMode mode) {
    for (const auto& [name, serverKey] : declarations)
        SyncedData::_subclass(name, serverKey, mode);
}

// Lets the framework ask for the home province without knowing the game's Empire class.
class EmpireHomeProvince final : public HomeProvinceHook {
public:
    std::optional<int> getHomeProvinceId() const override {
        // The lookup uses the class name "Empire", not the server key "empire", and its result is
        // used unchecked, so the class has to be declared before the first call. The record is
        // fetched anew each time, so a change of empire shows at once.
        const Ref<SyncedData>& empire = SyncedData::FindClass("Empire")->current();
        // No current empire gives an empty answer, which callers can tell apart from a province
        // id, even an id of 0.
        return empire ? std::optional(empire->integer("home_province_id"_k)) : std::nullopt;
    }
};

} // namespace

// The ordered list below holds server keys, not class names: EmpireCraftItem stands there as
// "craftitem" and CityBonus as "citybonus". Whoever changes a key in a table must change it in
// that list too.
void Register() {
    declare(kRequired, SyncMode::SyncRequired);
    declare(kParallelToLogin, SyncMode::SyncParallelToLogin);
    declare(kPostLogin, SyncMode::SyncPostLogin);
    declare(kDelayed, SyncMode::SyncDelayed);
    declare(kManual, SyncMode::SyncManual);
    // The dungeon record goes before the rest: a new run drops the old run's dungeon hero, which must not take the
    // new run's hero of the same answer with it.
    SyncedRegistry::GetInstance().registerOrderedClasses({"user", "empire", "city", "Province", "GameFeatureCohort",
                                                          "citybonus", "hero", "craftitem", "empire_explorer_dungeon"});
    // Installed after the tables, so that the Empire class exists by the time the hook can be
    // asked.
    Runtime::install<HomeProvinceHook, EmpireHomeProvince>();
}

} // namespace veldrane::UlvSyncedData
