#pragma once

#include "framework/data/StaticData.h"

namespace veldrane {

class Building;
class SyncedBuilding;

/// A place on the city map. It takes the building kinds that have its location.
class BuildingSlot final : public StaticRecord<BuildingSlot> {
public:
    /// The locations, as the server names them.
    static constexpr std::string_view URBAN = "urban";
    static constexpr std::string_view RURAL = "rural";
    static constexpr std::string_view STRONGHOLD = "stronghold";
    static constexpr std::string_view WALL = "wall";
    static constexpr std::string_view GRAVEYARD = "graveyard";
    static constexpr std::string_view TREASURY = "treasury";
    static constexpr std::string_view DUNGEON = "dungeon";
    static constexpr std::string_view ARTIFICERS_SHOP = "artificers_shop";
    static constexpr std::string_view QUORLE_MARKET = "quorle_market";
    static constexpr std::string_view CASINO = "casino";
    static constexpr std::string_view EXPLORER_DUNGEON = "explorer_dungeon";
    static constexpr std::string_view SPEEDUP_TREASURY = "speedup_treasury";
    static constexpr std::string_view BANNER_STAND = "banner_stand";
    static constexpr std::string_view ENCHANTERS_HALL = "enchanters_hall";
    static constexpr std::string_view MYTHIC_FORGE = "mythic_forge";
    static constexpr std::string_view ARCANAEUM = "arcanaeum";
    static constexpr std::string_view ORACLE_TEMPLE = "oracle_temple";
    static constexpr std::string_view CONVERT_LAB = "convert_lab";
    static constexpr std::string_view TROOP_PROMO_HALL = "troop_promo_hall";
    static constexpr std::string_view ALLIANCE_DUNGEON = "alliance_dungeon";
    static constexpr std::string_view OFFICER_TRAIN = "officer_train";
    static constexpr std::string_view CITY_MARKET = "black_market";
    static constexpr std::string_view ALCHEMY_LAB = "alchemy_lab";
    static constexpr std::string_view OPERATIONS_CENTER = "operations_center";
    static constexpr std::string_view ARCHAEOLOGY_LAB = "archaeology_lab";
    static constexpr std::string_view PANTHEON = "pantheon";
    static constexpr std::string_view FUSION = "fusion_building";
    static constexpr std::string_view ELITE_MEMORIAL = "elite_memorial";
    static constexpr std::string_view SUPREME_TRIBUTE = "tribute";
    static constexpr std::string_view HERO_HALL = "hero_hall";
    static constexpr std::string_view SPENDER_REWARDS = "spender_rewards";
    static constexpr std::string_view PORTAL_BUILDING = "portal_building";
    static constexpr std::string_view BEAST_DEN = "beast_den";
    static constexpr std::string_view MOUNT_STABLES = "mount_stables";
    static constexpr std::string_view TALVEK_CONCLAVE = "talvek_conclave";
    static constexpr std::string_view COMMANDERS_HALL = "commanders_hall";
    static constexpr std::string_view RUNECAST_HALL = "runecast_hall";
    static constexpr std::string_view MISSILE_SILO = "missile_silo";
    static constexpr std::string_view BARRACKS_CONVERT_HALL = "barracks_convert_hall";
    static constexpr std::string_view FISHING_HUT = "fishing_hut";
    static constexpr std::string_view CHALLENGE_ROOM = "challenge";
    static constexpr std::string_view GARRISON_ROOM = "garrison";
    static constexpr std::string_view EVENT_ROOM = "event";
    static constexpr std::string_view UPGRADE_A = "upgrade_a";
    static constexpr std::string_view UPGRADE_B = "upgrade_b";
    static constexpr std::string_view UPGRADE_C = "upgrade_c";
    static constexpr std::string_view UPGRADE_D = "upgrade_d";
    static constexpr std::string_view UPGRADE_E = "upgrade_e";
    static constexpr std::string_view UPGRADE_F = "upgrade_f";
    static constexpr std::string_view UPGRADE_G = "upgrade_g";
    static constexpr std::string_view UPGRADE_H = "upgrade_h";
    static constexpr std::string_view UPGRADE_I = "upgrade_i";
    static constexpr std::string_view UPGRADE_J = "upgrade_j";

    /// Values of `free_grant`.
    static constexpr std::string_view kFreeGrant = "FREE";
    static constexpr std::string_view kLockedFreeGrant = "FREE_LOCKED";

    using BuildingsByUid = std::map<std::string, std::vector<Ref<SyncedBuilding>>, std::less<>>;
    using SlotsByLocation = std::map<std::string, std::vector<int>, std::less<>>;

    /// The feature that guards a special location.
    static std::optional<std::string_view> GetLocationGate(std::string_view location);
    static std::optional<int> getSlotIdByLocation(std::string_view location);
    static std::optional<int> GetFirstUnlockableSlot(std::string_view location);
    /// A location whose slots are all taken has an empty list; one whose slots are all behind closed gates has none.
    static SlotsByLocation GetEmptySlots(const BuildingsByUid& current_building_map);
    static std::vector<const BuildingSlot*> GetAutoGrantableBuildings();

    /// Both are false for null.
    static bool IsSlotFeatureLocked(const BuildingSlot* building_slot);
    static bool ShouldShowComingSoon(const BuildingSlot* building_slot);
    static bool CanShowComingSoon();
    /// Tells the player what a slot that cannot be used yet takes, and offers to unlock it.
    static void ShowDocument(int slot_id);

    std::string location() const { return text("location"_k); }
    std::optional<std::string> unlock_feature() const { return nonEmptyText("unlock_feature"_k); }
    /// The kind that stands here by itself.
    std::optional<std::string> auto_build_uid() const { return nonEmptyText("auto_build_uid"_k); }
    std::optional<std::string> free_grant() const { return nonEmptyText("free_grant"_k); }
    /// What must be met before the plot can be unlocked, and the items that then unlock it.
    CountMap unlockable_requirements() const { return counts("unlockable_requirements"_k); }
    CountMap unlock_requirements() const { return counts("unlock_requirements"_k); }
    CountMap display_requirements() const { return counts("display_requirements"_k); }
    std::optional<std::string> default_rml_name() const { return nonEmptyText("default_rml_name"_k); }
    std::optional<std::string> locked_image() const { return nonEmptyText("locked_image"_k); }
    std::optional<std::string> unlocked_image() const { return nonEmptyText("unlocked_image"_k); }
    std::string popup_ref_uid() const { return text("popup_ref_uid"_k); }

    bool isCommon() const { return location() == URBAN || location() == RURAL; }
    bool isExtraSlot() const { return flag("is_extra"_k); }
    bool isExtraSlotLocked() const;
    bool isUnlockable() const;
    /// Unlockable, and the player owns the items.
    bool canUnlockNow() const;
    bool canDisplay() const;
    bool isAutoGrantableBuilding() const;

    /// For a slot that shows its one kind before that can be built; null for any other.
    const Building* getBuildingWithDisplayRequirements() const;
    bool availableSoon() const;

private:
    bool showsItsBuildingEarly() const;
};

} // namespace veldrane
