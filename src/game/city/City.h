#pragma once

#include "framework/data/SyncedData.h"
#include "game/city/CitySectionDef.h"
#include "game/rules/bonuses/BonusSource.h"
#include "platform/app/ZRTimer.h"

namespace veldrane {

class BuildingSlot;
class CityBuildingViewModel;
class CityResource;
class EmpireResearch;
class EmpireTileExpansion;
class Hero;
class IDisplayable;
class SyncedBuilding;
class SyncedCityUnit;
class SyncedHealing;
class SyncedTraining;
struct TileLocation;
class Unit;
class WorldMapTileData;

inline constexpr std::string_view RTECityNameChanged = "EVENT_CITY_NAME_CHANGED";

/// The highest of a kind: a building of the city, a tile expansion of the empire, or neither.
struct HighestBuilding {
    int level = 0;
    Ref<SyncedBuilding> building;
    Ref<EmpireTileExpansion> expansion;

    explicit operator bool() const { return building || expansion; }
};

/// Which troops to count. `{.idle = true}` counts those alone.
struct TroopKinds {
    bool idle = false;
    bool injured = false;
    bool healing = false;
    bool deployed = false;
    bool training = false;
    bool converting = false;

    static constexpr TroopKinds All() { return {true, true, true, true, true, true}; }
};

struct MarchValidity {
    bool valid = true;
    /// A text key.
    std::string_view error;
};

/// One of the player's cities, keyed by city id. The first to arrive is `City::current()`; `City::Get(id)` finds any.
///
/// Its update listeners run after each update of the city or of one of its resources, and once a second.
class City final : public SyncedRecord<City>, public BonusSource {
public:
    using Buildings = std::vector<Ref<SyncedBuilding>>;
    using BuildingsByUid = std::map<std::string, Buildings, std::less<>>;
    using Heroes = std::vector<Ref<Hero>>;
    enum class BuildingTime { Starts, Ends };

    static constexpr int kTrainMax = 1;
    static constexpr int kResearchMax = 2;
    static constexpr int kBuildQueueMax = 2;
    /// The research type that the queue questions are about unless they name another.
    static constexpr int kRegularResearch = 0;
    static constexpr std::string_view kUnlockPortalBonus = "unlock_portal";
    static constexpr std::string_view kPrestigeTrialBonus = "preview_2nd_city";
    static constexpr double CacheRefreshTime = 2;
    /// The parts of the state word.
    static constexpr int kCityStateMask = 0xFFFFFF;
    static constexpr int kAllianceWarState = 0x1000000;
    static constexpr int kInvaderState = 0x10000000;
    static constexpr std::string_view kAllianceHelpInProgress = "in_progress";
    static constexpr double DEFAULT_BESIEGE_TIME = 4 * 3600;
    static constexpr double DEFAULT_BREACH_TIME = 12 * 3600;
    static constexpr double MIN_BESIEGE_TIME_DURATION = 20;
    static constexpr double MIN_BREACH_TIME_DURATION = 40;

    static std::string_view GetSceneName() { return "City"; }
    static std::map<int, Ref<City>> cities();

    int id() const { return _id; }
    std::string name() const { return text("name"_k); }
    std::optional<TileLocation> map() const;
    /// 0 for a city without a position.
    int province_id() const;
    int state() const { return integer("state"_k); }
    double state_time() const { return number("state_time"_k); }
    double last_catchup_ts() const { return number("last_catchup_ts"_k); }
    bool is_king() const { return flag("is_king"_k); }
    std::optional<int> getCurrentDisplayHeroId() const { return optionalInteger("display_hero_id"_k); }
    std::optional<int> getCurrentLandingPageHeroId() const { return optionalInteger("landing_page_hero_id"_k); }
    static std::optional<int> GetCurrentDisplayHeroId() { return current()->getCurrentDisplayHeroId(); }
    static std::optional<int> GetCurrentLandingPageHeroId() { return current()->getCurrentLandingPageHeroId(); }

    /// Called once a second, before the update listeners.
    Connection addTickListener(std::function<void()> listener) { return _onTick.connect(std::move(listener)); }
    void processRTE(std::string_view node, const Value& payload);
    double getPower() const;
    std::string getCombatPresetKey(int slotId) const { return MakeKey(id(), slotId); }
    /// Bindings also read `income`, `caps` and `upkeep` by resource name.
    Value getField(Key key) const override;

    /// The player's help requests by "help type.item id". One in flight holds kAllianceHelpInProgress.
    std::map<std::string, std::string, std::less<>> user_helps;

    // Invasions and sections

    bool isInvaded() const;
    bool isBesieged() const;
    double getBesiegedTime() const;
    double getNextInvasionTime() const { return number("next_invasion_ts"_k); }
    /// 0 for a city without sections.
    int city_sections_id() const { return integer("city_sections_id"_k); }
    int unlocked_section() const { return integer("unlocked_section"_k); }
    const CitySectionDef* getCurrentCitySectionsDef() const;
    /// By default the highest one unlocked.
    std::optional<CitySectionLevel> getCurrentCitySectionLevelDef(std::optional<int> level = {}) const;
    std::optional<Fields> getCurrentCityInvasionLevelDef() const;

    // Resources. A name is a currency's internal name, and rates are per hour.

    /// Each row enters itself.
    std::map<std::string, Ref<CityResource>, std::less<>> resources;
    /// Values derived from bonuses. Emptied whenever a bonus, a unit or a building changes.
    mutable CountMap cachedBonuses;

    double getResource(std::string_view name) const;
    double getResourceByUID(std::string_view uid) const;
    /// By name, for every currency.
    CountMap getResources() const;
    /// What is *missing*, by uid; nothing when the city has it all.
    std::optional<CountMap> hasNeededResources(const CountMap& needs) const;
    /// The income before percentage bonuses.
    double getTotalRate(std::string_view name) const;
    double getIncome(std::string_view name) const;
    double getRssRegenCap(std::string_view name) const;
    double getUpkeep(std::string_view name) const;
    /// By uid, for every upkeep currency.
    CountMap getUpkeeps() const;
    static bool IsCurrencyVisible(const IDisplayable& currency);
    static int GetCurrencyVisibleCount();

    // Buildings

    /// By slot. Each row enters itself, and stays with building id 0 once it is demolished.
    std::map<int, Ref<SyncedBuilding>> buildings;

    /// A building calls this whenever it has changed.
    void invalidateCaches();
    const std::map<int, Ref<SyncedBuilding>>& allBuildings() const { return buildings; }
    Ref<SyncedBuilding> getBuildingAtSlot(int slotId) const;
    static const BuildingSlot* getBuildingSlot(int slotId);
    Buildings getBuildingsWithUID(std::string_view uid) const;
    BuildingsByUid getCurrentBuildings() const { return buildingsByUid(); }
    Buildings getConstructingBuildings() const;
    Buildings getBuildingsOfCityObjectType(std::string_view type) const;
    Buildings getBuildingsSortedByName() const;
    /// The latest start first.
    Buildings getBuildingsSortedByTime() const;
    int countForBuilding(std::string_view uid) const;
    /// One that is being upgraded counts; one that is being built does not.
    int finishedCountForBuilding(std::string_view uid) const;
    bool isBuildingConstructing(std::string_view uid) const;
    HighestBuilding getHighestLevelBuildingWithUID(std::string_view uid) const;
    int highestLevelForBuilding(std::string_view uid) const { return getHighestLevelBuildingWithUID(uid).level; }
    Ref<CityBuildingViewModel> getLowestLevelBuildingInfo(std::string_view uid) const;
    /// Prefers one that is clear of the fog. Empty while there is no city scene.
    Ref<SyncedBuilding> getBuildingWithTutorialTag(std::string_view tag) const;
    /// How many may stand; -1 for no limit.
    double getBuildingLimit(std::string_view uid) const;
    Ref<SyncedBuilding> getBuildingThatRepairsIntoUID(std::string_view uid) const;
    Ref<SyncedBuilding> getBuildingThatBecomesUID(std::string_view uid) const;
    std::optional<int> findEmptySlot(std::string_view uid) const;
    std::optional<int> findUnlockableSlot(std::string_view uid) const;
    /// Whether the building that started last is in an instant action.
    bool hasBuildingInAction() const;

    // The build queue

    /// The answer may be CacheRefreshTime old unless the check is forced.
    bool isBuildQueueFull(bool forceCheck = false) const;
    int numBuildingsInProgress() const;
    int getBuildQueueInUseCount() const;
    int getBuildingQueueMax() const;
    int getBuildingQueueFeatureMax() const;
    bool secondBuildQueueActive() const { return getBuildingQueueMax() > 1; }
    /// Among the buildings with an action, the one for which that time is the lowest, or else the highest.
    Ref<SyncedBuilding> getBuildingInProgressBy(BuildingTime time, bool lowest) const;

    // Bonus totals

    /// Without any hero's share.
    double getCityBonus(std::string_view bonus) const;
    /// The share of the current hero, while that hero is available.
    double getRawHeroBonus(std::string_view bonus) const;
    /// The sum of the two.
    double getBonusValue(std::string_view bonus) const override;
    /// The same, but 0 for a dynamic bonus, which counts through its target instead.
    double getHeroBonus(std::string_view bonus) const;
    /// What the current city's province and the home province give.
    static double GetProvinceBonus(std::string_view bonus);

    double getStorageCapacity() const;
    double getMarketTaxRate() const;
    double getTradeCapForTier(int tier) const;
    double getTaxRateForTier(int tier) const;
    bool inSpecialEvent(bool showPopup = false) const;
    bool canPortLinkedCity() const;

    // Marches and provinces

    /// An empty army type has no bonus of its own. The heroes are by default the current one.
    double getTroopMarchMax(std::string_view armyType = {}, bool attackIntended = false, bool typeBonusBlocked = false,
                            const std::optional<Heroes>& heroes = {}) const;
    double getMarchMax(const WorldMapTileData* tile, std::string_view deploymentGroup, const Heroes& heroes) const;
    double getMarchMaxWithBonusColumn(std::string_view deploymentGroup, const Heroes& heroes,
                                      std::string_view bonusColumn = {}) const;
    double getUserMaxDefensiveReinforcements(std::string_view deploymentGroup) const;
    /// By default, whether the city stands there.
    bool isInHomeProvince(std::optional<int> provinceId = {}) const;
    bool isInThisProvince(int provinceId) const;
    bool isSeparatedByIsolatedWonderForest(const std::optional<TileLocation>& tile) const;
    bool isInvadingWonderAreaOnly() const;
    MarchValidity validateMarch(const std::optional<TileLocation>& tile) const;
    /// Whether a march's error means that the client is out of step, and should call syncMarch().
    static bool syncMarchCheck(std::string_view error);
    std::string generateJSONUnitList() const;
    void syncMarch() const;

    // Research. Alliance research takes up no queue.

    int getResearchQueueMax(int type = kRegularResearch) const;
    int getResearchQueueFeatureMax(int type = kRegularResearch) const;
    bool secondResearchQueueActive() const { return getResearchQueueMax() > 1; }
    int numResearchInProgress(int type = kRegularResearch) const;
    std::vector<Ref<EmpireResearch>> getAllResearchesInProgress(int type = kRegularResearch) const;
    /// The one that ends first, alliance research included.
    Ref<EmpireResearch> getFirstResearchInProgress(int type = kRegularResearch) const;
    Ref<EmpireResearch> getResearchInProgressByUID(std::string_view uid) const;
    bool isAnyResearchInProgress() const;
    bool isResearchQueueFull(int type = kRegularResearch) const;
    /// Full, with no second queue left to add.
    bool isResearchBusy(int type = kRegularResearch) const;
    /// `academy` is the research building whose page opens the research, which then shows that building's work.
    void openAcademy(std::string_view researchCategoryUid = {}, const Ref<SyncedBuilding>& academy = nullptr) const;
    /// Offers the second research queue. Returns whether it opened anything.
    static bool UseResearchQueueItem();

    // Troops and their orders. A location is an id of `Unit::LocationId`, or as text a name of `Unit::Location`.

    /// By unit id. Each row enters itself.
    std::map<int, Ref<SyncedCityUnit>> units;

    std::vector<Ref<SyncedTraining>> getTrainInProgress() const;
    int numTrainingInProgress() const;
    bool isTrainQueueFull() const { return numTrainingInProgress() >= kTrainMax; }
    Ref<SyncedTraining> getTrainInProgressAtLocation(int location) const;
    /// By default at the hospital.
    Ref<SyncedHealing> getHealInProgress(std::optional<int> location = {}) const;
    /// A SyncedTraining, or else a SyncedHealing, of the current city.
    Ref<SyncedData> getTrainOrHealAtLocation(int location, std::optional<int> buildingId = {}) const;
    int numCraftingInProgress() const;

    /// An empty location stands for all.
    std::vector<Ref<SyncedCityUnit>> allUnits(std::string_view location = {}) const;
    double countForAllUnit(std::string_view location = {}) const;
    double countForUnit(int unitId) const;
    double countForInjuredUnit(int unitId) const;
    Ref<SyncedCityUnit> getSyncedCityUnitById(int unitId) const;
    /// A filter maps fields of the unit's definition to the values that they must have. Both count the troops of the
    /// current city.
    double getInTrainingUnitCount(const Value& filters = {}) const;
    double countAllTroopsWithFilters(const Value& filters = {}, TroopKinds include = TroopKinds::All()) const;

    static double GetConvertSize();
    static bool IsTierConvertBonusActive(const Unit& from, const Unit& to);
    static bool IsSubTypeConvertBonusActive(const Unit& from, const Unit& to);
    static bool IsConvertBonusActive(const Unit& from, const Unit& to);

private:
    void init() override;
    bool _update(const Delta& what) override;
    void _delete() override;
    void tick();
    const BuildingsByUid& buildingsByUid() const;

    const int _id = keyInteger(0);
    Signal<> _onTick;
    ScopedTimer _tickTimer;
    std::vector<Connection> _connections;
    mutable std::optional<BuildingsByUid> _buildingsByUid;
    mutable std::optional<Buildings> _buildingsSortedByName;
    mutable std::optional<Buildings> _buildingsSortedByTime;
    mutable std::optional<bool> _cachedBuildQueueStatus;
    mutable double _buildQueueLastRequest = 0;
};

} // namespace veldrane
