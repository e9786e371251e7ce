#pragma once

#include "framework/data/SyncedData.h"
#include "game/city/production/CityBuildingQueue.h"
#include "game/military/marches/WorldMapArmyGlobals.h"
#include "game/military/marches/maths/MarchMaths.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace veldrane {

class AllianceWar;
class ArmyUnit;
class BonusSource;
class City;
class EmpireMissile;
class GameTimer;
class Hero;
class Unit;
class WorldMapTile;

/// One of the player's own marches, as the server keeps it: keyed "city_id.army_id", created, changed and deleted
/// only by the server. Other players' marches are world-map records and never `Army` records.
///
/// An update may move a march on (advancing, busy, returning) but never back; within one leg the client keeps the
/// earlier of its own and the server's end. When a leg ends the march raises its toast.
class Army final : public SyncedRecord<Army>, public ModelOwner {
public:
    struct State {
        static constexpr std::string_view FORMING = "forming";
        static constexpr std::string_view ADVANCING = "advancing";
        static constexpr std::string_view BUSY = "busy";
        static constexpr std::string_view RETURNING = "returning";
    };
    /// How an update from one state to another is taken.
    enum Acceptance { kRejectAny = 0, kOnlyAcceptSmallerTime = 1, kAcceptAny = 2 };

    static constexpr double NEAR_SECONDS = MarchMaths::NEAR_SECONDS;
    static constexpr double MIN_MARCH_SPEED = MarchMaths::MIN_MARCH_SPEED;
    static constexpr double DISTANCE_CONSTANT = MarchMaths::DISTANCE_CONSTANT;
    static constexpr double INSTANT_SCOUT_DURATION = MarchMaths::INSTANT_SCOUT_DURATION;

    /// Where a march bonus applies: the whole march, or the part inside the wonder area of a regular wonder, of a
    /// super wonder, of either.
    enum MarchBonusCategory {
        kMarchBonusCategoryAll = 0,
        kMarchBonusCategoryWonderForest = 1,
        kMarchBonusCategorySuperWonderForest = 2,
        kMarchBonusCategoryAllWonderForest = 3,
    };

    /// A planned march: whole seconds, and its bonus and debuff as fractions (0.25 for 25 percent, a debuff positive
    /// when the march is slowed). `time_before_bonuses` is the time at the base speed.
    struct MarchDetails {
        double march_time = 0;
        double march_bonus = 0;
        double march_debuff = 0;
        double time_before_bonuses = 0;
    };
    struct UnitCounts {
        int total = 0;
        std::map<std::string, int> byUnit;
    };
    /// The share of a march's path inside the wonder area, and the share covered before it enters.
    struct WonderPortion {
        double share = 0;
        double begin = 0;
    };
    struct TroopMax {
        bool troopsMet = false;
        bool superTroopsMet = false;
        double troopRequirement = 0;
        double superTroopRequirement = 0;
    };

    // Keys and states.

    /// "city_id.army_id" of any record with `city_id` and `id`.
    static std::string getKey(const Fields& army);
    static std::string StateEdge(std::string_view from, std::string_view to);
    static Acceptance isValidTransition(std::string_view from, std::string_view to);
    /// The battle outcomes that a fought march may carry.
    static bool IsBattleOutcome(std::string_view outcome);

    // March types.

    static bool HasHero(std::string_view type);
    static bool isOffensiveType(std::string_view type);
    static bool IsRallyMarch(std::string_view type);
    /// Every type but war marches: what the player is shown as theirs.
    static bool isArmyOwned(std::string_view type);
    static bool isRecallable(std::string_view type);

    // Slots and counts, over the armies the client knows.

    /// `tile` holds `province_id`, `chunk_id` and `tile_id`.
    static bool DoesArmyOccupyMarchSlot(std::string_view type, std::int64_t user_id, const Fields& tile);
    static int getNumberOfOccupiedMarchSlots(std::optional<int> city_id = {});
    static int getNumberOfOwnedArmies(std::optional<int> city_id = {}, std::optional<std::string_view> type = {});
    static int GetSoloAttackingArmyCountToTile(int province_id, int chunk_id, int tile_id);
    /// Whether an army record with that numeric id is known.
    static bool isReal(int armyId);
    /// The most marches of that type the current city may have out at once with those heroes; 0 for no limit.
    static int GetMarchLimit(std::string_view type, const std::vector<Ref<Hero>>& heroes);
    /// Whether the army on a resource tile is at full march size.
    static TroopMax CheckTroopMax(const Fields* tile);

    // Speed-ups.

    static std::string getSpeedupLimitBonusString(std::string_view type);
    static bool IsSpeedupLimited(std::string_view type);
    static bool HasMoreSpeedupQuota(std::string_view state, std::string_view type, std::optional<double> speedupUsed);

    // March times; they equal the server's to the second.

    static UnitCounts MarchUnitCounts(const std::map<std::string, int>& allocations);
    static MarchDetails GetMarchDetails(std::string_view type, bool attackIntended, const BonusSource& bonuses,
                                        const Fields& tile, const std::map<std::string, int>& allocations);
    static MarchDetails GetMarchDurationBy(const Fields& tile, std::string_view type,
                                           const std::map<std::string, int>& counts, const BonusSource& bonuses);
    static double GetBaseMarchSpeedBy(std::string_view type, const std::map<std::string, int>& counts);
    /// The destination tile's slowing of a march as a multiplicative bonus; 0 where the tile slows nothing. With
    /// `dynamicOnly` only the tile's own changing debuffs count.
    static double GetMarchTileDynamicDebuff(const Fields& tile, std::string_view armyType, const Unit* unit,
                                            bool dynamicOnly);
    static double GetHomeProvinceMarchDebuff();
    /// Of a record with `from_…` and `dest_…` ids, `state` and `march_distance`; the share clamped to 0 to 1.
    static WonderPortion GetPortionOfWonderArea(const Fields& march);
    static WonderPortion _GetPortionOfWonderArea(const Fields& march);

    // Upkeep of the records.

    /// Makes each army's display name of its origin again.
    static void regenerateFromNames();
    /// Asks the server once for every returning army that is overdue.
    static void checkStuckMarches();
    /// Opens the shop of the recall items for the current city's army of that id.
    static void Recall(int armyId);

    int city_id() const { return keyInteger(0); }
    int id() const { return keyInteger(1); }
    std::string type() const { return text("type"_k); }
    std::string state() const { return text("state"_k); }
    std::optional<double> starts() const { return optionalNumber("starts"_k); }
    std::optional<double> ends() const { return optionalNumber("ends"_k); }
    double start_time() const { return number("start_time"_k); }
    double dest_time() const { return number("dest_time"_k); }
    std::int64_t user_id() const { return integer64("user_id"_k); }
    bool toastShown() const { return _toastShown; }

    bool isForming() const { return state() == State::FORMING; }
    bool isAdvancing() const { return state() == State::ADVANCING; }
    bool isBusy() const { return state() == State::BUSY; }
    bool isReturning() const { return state() == State::RETURNING; }
    bool isWarType() const { return type() == WorldMapArmyGlobals::type::WAR; }
    bool isRallyType() const { return type() == WorldMapArmyGlobals::type::RALLY; }
    bool isOffensive() const { return isOffensiveType(type()); }
    /// Camped on a tile of the map.
    bool isEncampment() const { return type() == WorldMapArmyGlobals::type::ENCAMP && isBusy(); }
    bool isOnGoldTile() const { return has("tick_duration"_k); }
    bool targetIsCity() const;
    bool targetIsPVE() const;
    /// While the battle's outcome is known and the attack plays, before the way home.
    bool isAttacking() const;
    bool isFromWonderForestArea() const;
    bool isGroupWarArmy() const;

    double getPredictionTime() const { return ends().value_or(0); }
    /// Seconds to the end of the march's leg on the map, never below 0.
    double getMarchTimeRemaining() const;
    /// Its hero, for a march type that carries one.
    Ref<Hero> getHero() const;
    bool isHeroPresent() const { return number("hero_present"_k) != 0; }
    std::vector<Ref<Hero>> getMarchingHeroes() const;
    bool isModelOwner(std::string_view modelKey) const override;
    Ref<AllianceWar> getWar() const;
    Ref<WorldMapTile> getDestTile() const;
    /// The combat object of the creature at the destination, when the map knows it.
    Fields getDestCreatureData() const;
    /// The silo record of a missile march.
    Ref<EmpireMissile> getMissile() const;
    const std::vector<Ref<ArmyUnit>>* getArmyUnits() const;
    double getGatherRate() const;

    /// Whether its troops count as the player's.
    bool areUnitsOwned() const { return !isWarType() && !isForming(); }
    bool canSpeedup() const;
    std::vector<std::string> getItemSpeedupTiers() const;
    std::optional<std::string> getMaxMarchSpeedUpTierInUnits() const;
    /// Whether it keeps the city from taking a peace shield.
    bool canPreventTruce() const;
    /// A line-up reinforcement of that city.
    bool isDefensiveArmy(const City& city) const;

    /// Raises the toast of the end of a leg in that state (by default its own) and marks the toast shown.
    void showToast(std::optional<std::string> state = {});
    /// Whether the server reports the toast itself.
    bool shouldPreventShowToast(bool ignoreTileType) const;
    /// The text key of what the army is doing.
    std::string getDisplayAction() const;

    void prepareWorldMapArmyData();
    void generateFromName();

protected:
    void init() override;
    bool _update(const Delta& what) override;
    void _delete() override;

private:
    void cancelEndMarchTimer();
    void startEndMarchTimer(const std::string& state);
    void startStuckCheck(std::string_view state);

    bool _toastShown = false;
    Ref<GameTimer> _endMarchTimer;
    Connection _endMarchConnection;
    std::string _endMarchState;
    Ref<GameTimer> _stuckTimer;
    Connection _stuckConnection;
};

} // namespace veldrane
