#pragma once

#include "framework/data/StaticData.h"
#include "game/rules/calculator/BonusCalculator.h"

#include <set>

namespace veldrane {

class City;
class SourceContext;

/// A kind of troop, trap, beast, mount or unit of the creatures on the map.
class Unit final : public StaticRecord<Unit> {
public:
    struct UnitEnum {
        struct subType {
            static constexpr std::string_view REGULAR = "Regular";
            static constexpr std::string_view STRATEGIC = "Strategic";
            static constexpr std::string_view WILD = "Wild";
        };
        /// The tabs of the barracks: the sub-types and the omni units.
        struct subTab {
            static constexpr std::string_view REGULAR = subType::REGULAR;
            static constexpr std::string_view STRATEGIC = subType::STRATEGIC;
            static constexpr std::string_view WILD = subType::WILD;
            static constexpr std::string_view OMNI = "Omni";
        };
        struct type {
            static constexpr std::string_view INFANTRY = "infantry";
            static constexpr std::string_view RANGED = "ranged";
            static constexpr std::string_view CAVALRY = "cavalry";
            static constexpr std::string_view DEFENSE = "defense";
            static constexpr std::string_view SIEGE = "siege";
            static constexpr std::string_view SPECIAL = "special";
            static constexpr std::string_view NON_COMBATANT = "non-combatant";
            static constexpr std::string_view UNIT_TYPES = "types";
            static constexpr std::string_view BEAST = "beast";
            static constexpr std::string_view TANK = "tank";
        };
    };

    /// Where units are trained and kept, as definitions name it.
    struct Location {
        static constexpr std::string_view BARRACK = "barracks";
        static constexpr std::string_view WALL = "wall";
        static constexpr std::string_view MERC_BARRACK = "merc_barracks";
        static constexpr std::string_view COMMANDER_BARRACK = "commanders_hall";
        static constexpr std::string_view RUNECAST_BARRACK = "runecast_hall";
        static constexpr std::string_view BEAST_DEN = "beast_den";
        static constexpr std::string_view MOUNT_STABLES = "mount_stables";
        static constexpr std::string_view TALVEK_CONCLAVE = "talvek_conclave";
        static constexpr std::string_view CONVERT_HALL_BARRACK = "barracks_convert_hall";
        static constexpr std::string_view RANGED_BARRACK = "ran_barracks";
        static constexpr std::string_view CAVALRY_BARRACK = "cav_barracks";
        static constexpr std::string_view PVE_UNIT = "pve_unit";
    };
    struct PromoteLocation {
        static constexpr std::string_view MERC_CAMP = "merc_camp";
    };
    /// The same places as requests and orders name them, with the server's numbers.
    struct LocationId {
        static constexpr int BARRACK = 0;
        static constexpr int WALL = 1;
        static constexpr int HOSPITAL = 2;
        static constexpr int MERC_BARRACK = 3;
        static constexpr int COMMANDER_BARRACK = 4;
        static constexpr int RUNECAST_BARRACK = 5;
        static constexpr int CONVERT_HALL_BARRACK = 6;
        static constexpr int RANGED_BARRACK = 7;
        static constexpr int CAVALRY_BARRACK = 8;
        static constexpr int PVE_UNIT = 9;
    };

    /// The locations that have a number. Beasts and the creatures' units have none.
    static std::optional<int> LocationToId(std::string_view location);
    /// The locations whose units heal in the hospital; the same set as the server's.
    static const std::set<std::string, std::less<>>& AnyBarrackLocation();
    static const std::set<std::string, std::less<>>& BeastLocations();
    /// Of a troop building's uid; empty for any other building.
    static std::string_view BuildingUidToLocation(std::string_view buildingUid);
    static std::string_view BuildingUidToPromoteLocation(std::string_view buildingUid);

    static constexpr int MAX_TIER_CONVERT_DELTA = 1;
    static constexpr int UNKNOWN_COUNT = -1;
    static constexpr std::string_view UNKNOWN_COUNT_TEXT = "???";

    static constexpr std::string_view TRAINING_SPEED_BONUS = "training_speed";
    static constexpr std::string_view SUPER_TRAINING_SPEED_BONUS = "super_training_speed";
    static constexpr std::string_view TROOP_CONVERT_COST_BONUS_TARGET = "troop_convert_cost";
    static constexpr std::string_view TROOP_CONVERT_TIME_BONUS_TARGET = "troop_convert_time";
    static constexpr std::string_view CONVERT_SIZE = "convert_size";
    static constexpr std::string_view MAX_TROOP_COUNT_BONUS = "max_troop_count";
    static constexpr std::string_view MAX_SUPER_TROOP_COUNT_BONUS = "max_super_troop_count";
    static constexpr std::string_view TROOP_QUEUE_BONUS = "troop_queue";
    static constexpr std::string_view TROOP_QUEUE_PERCENTAGE_BONUS = "troop_queue_percentage";
    static constexpr std::string_view SUPER_TROOP_QUEUE_BONUS = "super_troop_queue";
    static constexpr std::string_view BASE_HOSPITAL_QUEUE = "troop";

    // Look-ups

    /// The text key of the name; absent for an unknown id.
    static std::optional<std::string> GetNameFromId(int unitId);
    /// The name of a type code; empty for a code that names none.
    static std::string_view getType(int typeCode);
    /// Above 0: higher priorities first; otherwise lower ones first.
    static double getPriorityOrder();
    /// Idle and healing troops of the barracks of the current city.
    static double GetTotalBarrackTroopsInjuredCount();
    /// At least 1. Hidden units count only when no location is given.
    static int GetMaxTier(std::optional<std::string_view> location = {});
    /// Whether each field that the filters name has the value that they give. A null unit passes only no filters.
    static bool PassesFilters(const Value& filters, const Unit* unit);

    static bool isTrainable(const Unit& unit);
    static bool IsPromotable(const Unit& unit);
    /// The barrack locations, with the wall while traps may march.
    static std::set<std::string, std::less<>> GetValidPresetLocations();
    static bool IsAvailableMarchPresetUnits(const Unit& unit, const std::set<std::string, std::less<>>& locations);
    static std::vector<const Unit*> GetTrainableByCategoryUiSorted(std::string_view categoryUiUid,
                                                                   std::string_view location);

    // Orderings. Each takes units or rows with the same fields.

    static bool GeneralSort(const Fields& a, const Fields& b);
    static bool TierSort(const Fields& a, const Fields& b);
    static bool ResourceLoadSort(const Fields& a, const Fields& b);

    // Fields

    int type() const { return integer("type"_k); }
    std::string type_name() const { return text("type_name"_k); }
    std::string sub_type() const { return text("sub_type"_k); }
    /// Absent when the row has none.
    std::optional<int> optionalTier() const { return optionalInteger("tier"_k); }
    int tier() const { return integer("tier"_k); }
    std::string location() const { return text("location"_k); }
    double priority() const { return number("priority"_k); }
    CountMap costs() const { return counts("costs"_k); }
    /// By currency uid.
    CountMap heal_costs() const { return counts("heal_costs"_k); }
    /// By currency uid, for one unit and hour.
    CountMap upkeeps() const { return counts("upkeeps"_k); }
    double training_time() const { return number("training_time"_k); }
    std::string cap_group() const { return text("cap_group"_k); }
    std::string unit_category_ui() const { return text("unit_category_ui"_k); }
    /// The city bonus without which it cannot be trained.
    std::optional<std::string> trainable_bonus() const { return nonEmptyText("trainable_bonus"_k); }
    std::optional<std::string> promotion_recipe() const { return nonEmptyText("promotion_recipe"_k); }
    std::string march_image() const { return text("march_image"_k); }
    double power() const { return number("power"_k); }
    double speed() const { return number("speed"_k); }
    double load() const { return number("load"_k); }
    double gather_rate() const { return number("gather_rate"_k); }
    CountMap requirements() const { return counts("requirements"_k); }

    // Classification

    std::string getLocation() const { return location(); }
    std::optional<int> getLocationId() const { return LocationToId(location()); }
    std::string getTroopTypeIcon() const;
    std::string getDeploymentGroup() const;
    bool isInDeploymentGroup(std::string_view groupUid) const;
    /// Idle in the current city.
    double getCount() const;
    bool shouldHide() const;

    bool isBarrackUnit() const { return location() == Location::BARRACK; }
    bool isCommanderBarrackUnit() const { return location() == Location::COMMANDER_BARRACK; }
    bool isRunecastBarrackUnit() const { return location() == Location::RUNECAST_BARRACK; }
    bool isConvertHallBarrackUnit() const { return location() == Location::CONVERT_HALL_BARRACK; }
    bool isWallUnit() const { return location() == Location::WALL; }
    bool isMercBarracksUnit() const { return location() == Location::MERC_BARRACK; }
    bool isRangedBarracksUnit() const { return location() == Location::RANGED_BARRACK; }
    bool isCavalryBarracksUnit() const { return location() == Location::CAVALRY_BARRACK; }
    bool isBeastDenUnit() const { return location() == Location::BEAST_DEN; }
    bool isMountStablesUnit() const { return location() == Location::MOUNT_STABLES; }
    bool isAnyBarrackUnit() const { return AnyBarrackLocation().contains(location()); }
    bool isPveUnit() const { return location() == Location::PVE_UNIT; }
    bool isBeast() const { return getType(type()) == UnitEnum::type::BEAST; }
    bool isSiegeType() const { return getType(type()) == UnitEnum::type::SIEGE; }
    bool isRegularUnit() const { return sub_type() == UnitEnum::subType::REGULAR; }
    bool isStrategicUnit() const { return sub_type() == UnitEnum::subType::STRATEGIC; }
    bool isWildUnit() const { return sub_type() == UnitEnum::subType::WILD; }
    bool isOmniUnit() const;
    bool isTrainable() const { return isTrainable(*this); }
    bool hasResearchAndBuildingReqs() const;

    // Costs and times. A source context, when given, stands in for the current city.

    /// Not rounded.
    double getTrainingTime(double count = 1, const SourceContext* context = nullptr) const;
    /// Of one unit; absent when its formula cannot be worked out.
    std::optional<double> getHealTime(const City* city = nullptr, bool isInfirmary = false) const;
    /// Each amount rounded after multiplying.
    CountMap getCosts(double count = 1, const SourceContext* context = nullptr) const;
    /// The sheet's cost of one unit in the resource of that name.
    double getCost(std::string_view resourceName) const;
    static double getResourceCost(const CountMap& costs, std::string_view resourceName);
    /// Of one unit, in the resource of that name, with bonuses. Not rounded.
    double getHealCost(std::string_view resourceName, bool isInfirmary = false) const;
    /// By currency uid.
    CountMap getHealCosts(bool isInfirmary = false) const;
    /// By resource name.
    CountMap getHealCostsByCurrencyName(bool isInfirmary = false) const;
    struct Upkeep {
        std::string uid;
        double upkeep = 0;
    };
    Upkeep getMaxUpkeep() const;
    double applyDynamicBonuses(double value, std::string_view target, const BonusParams& params,
                               const ExtraBonuses& extras = {}) const;
    /// Rounded to the nearest.
    double applyCityCostBonuses(double cost, std::string_view resource, const SourceContext* context = nullptr) const;
    std::optional<std::string> getTierBonusName() const;

    CountMap getConvertField(int tierDelta) const;
    double getConvertTime(int tierDelta) const;
    CountMap getConvertCosts(double count, int tierDelta, const City* city = nullptr) const;
    double applyConversionBonuses(double value, std::string_view target, int tierDelta,
                                  std::optional<std::string_view> resource = {}, const ExtraBonuses& extras = {}) const;
    double applyConversionCostBonuses(double cost, std::string_view resourceName, int tierDelta,
                                      const ExtraBonuses& extras) const;
    static ExtraBonuses GetConvertReduction(const City* city, std::string_view currencyUid);
    double getConvertToTime(const Unit& source, const SourceContext* context = nullptr, double count = 1) const;
    CountMap getConvertToCosts(double count, const Unit& source, const SourceContext* context = nullptr) const;

    std::vector<std::string> speedupTiers() const;
    std::vector<std::string> marchSpeedupTiers() const;
    std::optional<std::string> getMaxSpeedupTier() const;
    /// A unit's healing has no tier.
    std::optional<std::string> getHealMaxSpeedupTier() const { return std::nullopt; }
    std::optional<std::string> getMaxMarchSpeedupTier() const;
    static std::optional<std::string> GetMaxTierUidForUnits(const std::vector<const Unit*>& units);

    /// What the player owns of the resources that training, or healing, costs, by resource name.
    CountMap getRequirementOwnedResources(const CountMap& owned, bool forHealing = false) const;
    static CountMap getPromotionRequirementOwnedResources(const CountMap& owned, const CountMap& costs);
    /// Infinite when every resource that counts costs nothing.
    double getMaxTrainableCountByResource(const CountMap& owned) const;
    static bool CanShowAffordableTrain();
    static bool CanShowAffordableTitanTrain();

    /// Premium prices of finishing at once, by currency uid.
    CountMap getInstantTrainResourceCost(double count, const SourceContext* context = nullptr) const;
    CountMap getInstantConvertResourceCost(double count, const Unit& source,
                                           const SourceContext* context = nullptr) const;
    std::optional<CountMap> getInstantPromotionResourceCost(double count, std::string_view recipeUid) const;

    void showTrainingCompleteToast(double count) const;

    /// Absent for a unit that does not heal in the hospital.
    std::optional<std::string> getHospitalQueueName() const;
    /// The bonuses of a queue's base capacity and of its multiplier.
    static std::optional<std::pair<std::string, std::string>>
    GetHospitalQueueBonuses(std::optional<std::string_view> queue);

    static void Load();

private:
    ExtraBonuses trainingSpeedBonuses() const;
    ExtraBonuses costReductionBonuses() const;
};

} // namespace veldrane
