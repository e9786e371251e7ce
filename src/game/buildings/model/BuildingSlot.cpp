#include "game/buildings/model/BuildingSlot.h"

#include "base/Log.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/SheetConstants.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/ExtraBuildingSlot.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/items/EmpireInventory.h"
#include "game/modes/attractions/EmpireCas.h"
#include "game/rules/requirements/Requirements.h"

#include <algorithm>

namespace veldrane {

namespace {

/// The server holds the same table, and the two must agree.
constexpr std::pair<std::string_view, std::string_view> location_gate_map[] = {
    {BuildingSlot::DUNGEON, "PrizeCaveFeature"},
    {BuildingSlot::ARTIFICERS_SHOP, "ArtificersShop"},
    {BuildingSlot::QUORLE_MARKET, "QuorleMarket"},
    {BuildingSlot::CASINO, "CasBuildingFeature"},
    {BuildingSlot::SPEEDUP_TREASURY, "SpeedUpTreasuryFeature"},
    {BuildingSlot::BANNER_STAND, "CityBannerFeature"},
    {BuildingSlot::ENCHANTERS_HALL, "EnchantersHallFeature"},
    {BuildingSlot::MYTHIC_FORGE, "MythicForgeFeature"},
    {BuildingSlot::ARCANAEUM, "GearEnchantment"},
    {BuildingSlot::ORACLE_TEMPLE, "ItemConvertFeature"},
    {BuildingSlot::CONVERT_LAB, "ConvertLabItemConvertFeature"},
    {BuildingSlot::TROOP_PROMO_HALL, "TroopPromotionFeature"},
    {BuildingSlot::ALLIANCE_DUNGEON, "AlliancePrizeCaveFeature"},
    {BuildingSlot::EXPLORER_DUNGEON, "DungeonFeature"},
    {BuildingSlot::FUSION, "ItemFusionFeature"},
    {BuildingSlot::SUPREME_TRIBUTE, "SupremeTributeFeature"},
    {BuildingSlot::SPENDER_REWARDS, "SpenderRewardsBuildingFeature"},
    {BuildingSlot::PORTAL_BUILDING, "PortalBuildingFeature"},
    {BuildingSlot::BEAST_DEN, "DragonDenFeature"},
    {BuildingSlot::MOUNT_STABLES, "MountStablesFeature"},
    {BuildingSlot::TALVEK_CONCLAVE, "TalvekConclaveFeature"},
    {BuildingSlot::COMMANDERS_HALL, "TroopCommanderV2Feature"},
    {BuildingSlot::RUNECAST_HALL, "RunecastHallFeature"},
    {BuildingSlot::MISSILE_SILO, "MissileLaunchFeature"},
    {BuildingSlot::BARRACKS_CONVERT_HALL, "BarracksConvertHallFeature"},
    {BuildingSlot::FISHING_HUT, "FishingMiniGameFeature"},
    {BuildingSlot::CHALLENGE_ROOM, "ChallengeGymUnlockFeature"},
    {BuildingSlot::GARRISON_ROOM, "WatchtowerUnlockFeature"},
    {BuildingSlot::EVENT_ROOM, "EventRoomFeature"},
    {BuildingSlot::UPGRADE_A, "ShipUpgradeA"},
    {BuildingSlot::UPGRADE_B, "ShipUpgradeB"},
    {BuildingSlot::UPGRADE_C, "ShipUpgradeC"},
    {BuildingSlot::UPGRADE_D, "ShipUpgradeD"},
    {BuildingSlot::UPGRADE_E, "ShipUpgradeE"},
    {BuildingSlot::UPGRADE_F, "ShipUpgradeF"},
    {BuildingSlot::UPGRADE_G, "ShipUpgradeG"},
    {BuildingSlot::UPGRADE_H, "ShipUpgradeH"},
    {BuildingSlot::UPGRADE_I, "ShipUpgradeI"},
    {BuildingSlot::UPGRADE_J, "ShipUpgradeJ"},
};

bool passes(const CountMap& requirements) {
    return requirements.empty() || Requirements::checkRequirements(requirements).passed();
}

bool isBehindClosedGate(const std::optional<std::string>& feature) {
    return feature && !GameFeatureProvince::isActive(*feature);
}

bool isPlayerGated() {
    const Ref<Empire> empire = Empire::current();
    return GameFeatureProvince::isActive("NewPlayerGatingFeature") && empire && empire->new_player_gating();
}

} // namespace

std::optional<std::string_view> BuildingSlot::GetLocationGate(std::string_view location) {
    for (const auto& [guarded, feature] : location_gate_map) {
        if (guarded == location)
            return feature;
    }
    return std::nullopt;
}

std::optional<int> BuildingSlot::getSlotIdByLocation(std::string_view location) {
    for (const BuildingSlot* slot : GetAll()) {
        if (slot->location() == location)
            return slot->id();
    }
    return std::nullopt;
}

std::optional<int> BuildingSlot::GetFirstUnlockableSlot(std::string_view location) {
    for (const BuildingSlot* slot : GetAll()) {
        if (slot->location() == location && slot->isUnlockable())
            return slot->id();
    }
    return std::nullopt;
}

BuildingSlot::SlotsByLocation BuildingSlot::GetEmptySlots(const BuildingsByUid& current_building_map) {
    std::set<std::pair<std::string, int>> used;
    for (const auto& [uid, buildings] : current_building_map) {
        for (const Ref<SyncedBuilding>& building : buildings) {
            if (const Building* kind = building->getBuilding())
                used.emplace(kind->location(), building->slot());
        }
    }

    SlotsByLocation empty;
    for (const BuildingSlot* slot : GetAll()) {
        if (isBehindClosedGate(slot->unlock_feature()))
            continue;
        std::vector<int>& ids = empty[slot->location()];
        if (!used.contains({slot->location(), slot->id()}) && !(slot->isCommon() && slot->isExtraSlotLocked()))
            ids.push_back(slot->id());
    }
    return empty;
}

std::vector<const BuildingSlot*> BuildingSlot::GetAutoGrantableBuildings() {
    std::vector<const BuildingSlot*> slots = GetAll();
    std::erase_if(slots, [](const BuildingSlot* slot) { return !slot->isAutoGrantableBuilding(); });
    return slots;
}

bool BuildingSlot::IsSlotFeatureLocked(const BuildingSlot* building_slot) {
    if (!building_slot)
        return false;
    const std::optional<std::string> feature = building_slot->unlock_feature();
    return feature ? isBehindClosedGate(feature) : building_slot->isExtraSlotLocked();
}

bool BuildingSlot::ShouldShowComingSoon(const BuildingSlot* building_slot) {
    return building_slot && isBehindClosedGate(building_slot->nonEmptyText("hide_coming_soon"_k));
}

bool BuildingSlot::CanShowComingSoon() {
    return SheetConstants::GetNumber("CITY", "NO_DEFAULT_COMINGSOON") <= 0;
}

bool BuildingSlot::isExtraSlotLocked() const {
    // Without a city no extra slot is known to be open.
    const Ref<City> city = City::current();
    return isExtraSlot() && (!city || !ExtraBuildingSlot::Get(city->id(), id()));
}

bool BuildingSlot::isUnlockable() const {
    if (!isExtraSlotLocked())
        return false;
    const CountMap requirements = unlockable_requirements();
    return requirements.empty() ? ExtraBuildingSlot::GetNextUnlockReqs(id()).has_value() : passes(requirements);
}

bool BuildingSlot::canUnlockNow() const {
    if (!isUnlockable())
        return false;
    const CountMap items = ExtraBuildingSlot::GetNextUnlockReqs(id()).value_or(CountMap());
    return std::ranges::all_of(items,
                               [](const auto& item) { return EmpireInventory::CountItem(item.first) >= item.second; });
}

bool BuildingSlot::canDisplay() const {
    if (location() == CASINO && !(GameFeatureProvince::isActive("CasBuildingFeature") && EmpireCas::enabled()))
        return false;
    return passes(display_requirements()) && (!isPlayerGated() || passes(counts("reveal_conditions"_k)));
}

bool BuildingSlot::isAutoGrantableBuilding() const {
    return free_grant() && auto_build_uid() && unlock_requirements().empty() && unlockable_requirements().empty();
}

const Building* BuildingSlot::getBuildingWithDisplayRequirements() const {
    if (!showsItsBuildingEarly())
        return nullptr;
    const std::vector<const Building*> kinds = Building::GetAllForSlot(id());
    if (kinds.size() == 1)
        return kinds.front();
    log::error("Building count for slot Id: %d is %d", id(), kinds.size());
    return nullptr;
}

bool BuildingSlot::availableSoon() const {
    return showsItsBuildingEarly() && passes(display_requirements());
}

bool BuildingSlot::showsItsBuildingEarly() const {
    return !auto_build_uid() && !display_requirements().empty();
}

} // namespace veldrane
