#pragma once

#include "framework/data/SyncedData.h"

#include <map>
#include <optional>
#include <set>

namespace veldrane {

class Beast;
class BeastSkillCategory;
class BoundBeastSkill;
class Unit;

/// One beast kind that the player has unlocked in a city, keyed by city id and beast id: its level, power and rating,
/// its health as it regenerates in the city, and its skill points per type.
class SyncedBeastUnit final : public SyncedRecord<SyncedBeastUnit> {
public:
    static constexpr int kStatusLocked = 0;
    static constexpr int kStatusUnlocked = 1;
    static constexpr int kStatusActive = 2;
    static constexpr int kStatusNotAvailable = 3;
    /// A march carries at most one of each beast.
    static constexpr int MAX_BEASTS_IN_ARMY_PER_CITY_BY_UID = 1;

    /// What the building of a kind of beast shows.
    enum BuildingState {
        kBuildingStateLocked,
        kBuildingStateUnlocked,
        kBuildingStateNoBeast,
        kBuildingStateNormal,
        kBuildingStateWounded,
    };

    int city_id() const { return keyInteger(0); }
    int beast_id() const { return keyInteger(1); }
    /// The beast id as the server sends it; learned skills match on it.
    int id() const { return integer("id"_k); }
    int unit_id() const { return integer("unit_id"_k); }
    bool isActive() const {
        const Value active = field("active"_k);
        return active.isNumber() ? active.number() != 0 : active.truthy();
    }
    bool isInCity() const { return _inCity; }

    const Unit* getUnit() const;
    const Beast* getBeast() const;
    double getPower() const { return number("power"_k); }
    double getNextLevelPower() const { return number("next_level_power"_k); }
    double getStatRating() const { return number("stat_rating"_k); }
    double getNextLevelStatRating() const { return number("next_level_stat_rating"_k); }
    int getArmyId() const { return integer("army_id"_k); }
    int getLevel() const { return integer("level"_k); }
    int getMaxLevel() const;
    std::string getLocation() const;
    std::string getBeastName() const;
    /// A text key: the level's description when it has text, else the kind's.
    std::string getDesc() const;
    std::string getImage() const;
    /// Health now: the stored health with what has regenerated, within 0 and full health.
    double getCount() const;
    double getRegenCount() const;
    double getMaxCount() const { return number("max_count"_k); }

    std::string getDefaultSkillType() const;
    double getTotalSkillPoints(std::optional<std::string_view> skillType = {}) const;
    double getUsedSkillPoints(std::string_view skillType, std::optional<std::string_view> displayType = {}) const;
    double getAvailSkillPoints(std::string_view skillType) const;
    double availableSkillPoints(std::string_view skillType) const;
    double getAssignedPresetSkillPoints(int presetSlotId, std::string_view skillType) const;
    double getAvailPresetSkillPoints(int presetSlotId, std::string_view skillType) const;
    /// By skill id; only one type's when a type is given.
    std::map<int, Ref<BoundBeastSkill>> getSkills(std::optional<std::string_view> skillType = {}) const;

    static Ref<SyncedBeastUnit> GetByBeastId(int beastId);
    /// The current city's beast of that unit; a beast's id and its unit's id are two numbers.
    static Ref<SyncedBeastUnit> GetByUnitId(int unitId);
    static std::string GetImage(int unitId);
    static std::vector<Ref<SyncedBeastUnit>> GetAllUnlockedBeasts() { return GetAll(); }
    static std::vector<Ref<SyncedBeastUnit>> GetAllActiveBeasts();
    static std::set<std::string> GetAllLocations();
    static std::map<std::string, int> GetLocationCountsOfUnlockedBeasts();
    static Ref<SyncedBeastUnit> GetFirstActiveBeastForLocation(std::string_view location);
    static std::optional<std::string> GetActiveBeastUIDForLocation(std::string_view location);
    static BuildingState GetBuildingStateForLocation(std::string_view location);
    static int GetStatus(int beastId);

    /// The beasts that may join a march.
    struct BeastList {
        /// Count by unit id.
        std::map<int, double> beasts;
        /// Rows for lists, in the general order of units.
        std::vector<Value> tiered_beasts;
    };
    static BeastList buildBeastList();
    static bool IsMultiBeastOffenseEnabledByLocation(std::string_view location);
    static int GetMaxActiveBeasts();
    static int GetMaxActiveCanMarchBeasts();
    static Ref<SyncedBeastUnit> GetHighestPowerBeastInArmy(int armyId);
    static Ref<SyncedBeastUnit> GetHighestPriorityBeastInArmy(int armyId);

    struct CategoryPoints {
        double available = 0;
        double used = 0;
        /// Used points exist while the beast is at home.
        bool resettable = false;
    };
    static CategoryPoints GetAvailableSkillPointsForCategory(std::string_view beastUid, std::string_view categoryUid,
                                                             std::optional<int> presetSlotId = {});
    static void OpenSkillPage(std::string_view beastUid, std::optional<int> presetSlotId = {});
    static std::optional<std::set<std::string>> GetRelevantSkillCategoryUIDs(int beastId);
    static std::vector<const BeastSkillCategory*> NonEmptyVisibleCategories(int beastId);
    static int GetAscendedLevel(const SyncedBeastUnit& beast, std::string_view skillType);

private:
    bool _update(const Delta& what) override;
    static int MaxActiveOver(bool marchingOnly);

    bool _inCity = false;
    mutable const Unit* _unit = nullptr;
    mutable const Beast* _beast = nullptr;
};

} // namespace veldrane
