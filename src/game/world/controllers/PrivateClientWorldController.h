/*
 * Declares a controller that answers the game's questions about the world map from its own public
 * maps. Chunk, truce and validation queries get fixed answers inline, while tiles and marches are
 * really kept and changed. A march moves on only when a timer from _scheduleTimer fires, and the
 * same string key finds it in army_data and mock_serverside_data. Player sets where the player's
 * marches start, and Constants sets how long each step takes.
 */
#pragma once

#include "game/world/controllers/BaseWorldController.h"
#include "platform/app/ZRTimer.h"

#include <functional>
#include <map>
#include <set>
#include <unordered_map>

namespace veldrane {

/// A small world that lives on the client alone, for the tutorials and the developer tools' sandbox: it holds the
/// tiles given to it, moves marches over them on timers, plays out gathering and attacks on cities, and sends the
/// marches home. Nothing goes to the server.
class PrivateClientWorldController : public BaseWorldController {
public:
    // map is the origin of the player's marches and of the times in getMarchDetails. A user_id of
    // 0 owns nothing, since ownership needs an id above 0.
    struct Player {
        std::int64_t user_id = 0;
        int empire_id = 1;
        int city_id = 1;
        TileLocation map;
        int alliance_id = 0;
    };
    // The two values named speed are durations, so a larger one is slower: with
    // MARCH_SPEED_PER_TILE at 2, a distance of 5 takes 10 seconds.
    struct Constants {
        /// Seconds for each tile of distance.
        double MARCH_SPEED_PER_TILE = 1;
        /// Seconds a gathering march stays on its tile, whatever the amount.
        double GATHER_SPEED = 10;
        // Seconds a fight lasts on a city or a map object. The army starts home this long after
        // its dest_time.
        double COMBAT_ANIM_TIME = 2;
        /// By creature mode; other modes take 1.
        std::map<int, double> PVE_COMBAT_ANIM_TIME;
    };
    // Battle data kept beside the march record, from the sending of the march until the army is
    // home again.
    struct ServerSide {
        int atk_hero_id = 0;
        // Empty means that the attacker wins.
        std::optional<int> outcome;
    };
    using SyncTileHandler = std::function<Value(const WorldMapTileData& tile)>;

    static Constants DefaultConstants();
    static Player DefaultPlayer();

    PrivateClientWorldController(SyncTileHandler syncTile, const std::vector<WorldMapTileData>& tiles,
                                 std::optional<Player> player = {}, std::optional<Constants> constants = {},
                                 Value heroData = {});
    ~PrivateClientWorldController() override;

    /// Ends every timer; nothing moves afterwards.
    void cleanup();

    // Nothing is ever fetched, so false tells the caller that no request went out.
    bool requestChunks(ChunkRef, const std::map<std::string, Value>&) override { return false; }
    void setChunksOfInterest(const std::vector<ChunkRef>&) override {}
    void update(bool = false) override {}
    bool hasPendingChunkUpdates() const override { return false; }
    // Fits getTileData, which has a record for any location, held or newly made.
    bool isChunkCached(WorldMapLocation::Id) const override { return true; }
    // Leaves the tiles alone: tile_data is their only copy, and there is no server to fetch them
    // from again.
    void clearCache() override {}
    WorldMapTileData getTileData(WorldMapLocation::Id locationId) override;
    void setTileData(const WorldMapTileData& tile, bool notify = true) override;
    void syncTile(WorldMapLocation::Id locationId) override;
    // The place is known at once, so the callback is not used.
    TileLocation getCurrentPlayerLocation(std::function<void()> = {}) override { return current_player.map; }
    int getCurrentPlayerAlliance() const override { return current_player.alliance_id; }
    TileTerrain getTileTerrain(WorldMapLocation::Id locationId) override;
    Truce hasRegularTruce(WorldMapLocation::Id) override { return {}; }
    bool currentPlayerHasTruce() const override { return false; }
    bool isOwnedByPlayer(const Fields& record) const override;
    bool isOwnedByCurrentPlayer(const Fields& record) const override;
    bool isOwnedBySamePlayer(const Fields& a, const Fields& b) const override;
    bool isGoldTile(int, std::optional<int>) const override { return false; }
    bool isCityTile(const Fields& record) const override;

    void requestAllArmies() override {}
    bool isMajorArmy(const Fields&) const override { return true; }
    bool validateArmy(int) const override { return true; }
    void requestMarch(const MarchOrder& order) override;
    void requestReinforcement(const WorldMapTileData& tile, const Value& context) override;
    void requestReinforceMarch(const MarchOrder& order) override;
    bool heroAttack(const HeroAttackRequest& attack) override;
    bool shouldSkipPveValidation() const override { return true; }
    void updatePowerForCityPopup(const Ref<UIDocument>& document, WorldMapLocation::Id locationId, PowerCallback power,
                                 BuffCallback buff) override;
    MarchableUnits getUnitList(bool withBeasts) override;
    Ref<Hero> getMarchHeroData() override;
    void overrideHeroDataSource(const Ref<UIDocument>& document) override;
    MarchDetails getMarchDetails(const WorldMapTileData& tile, std::string_view armyType, bool attackIntended,
                                 const BonusSource& bonuses, const UnitAllocations& allocations,
                                 double expectedGatherTime) override;
    double getMarchTotalLoad(const WorldMapTileData& tile, const BonusSource& bonuses,
                             const std::vector<std::string>& units, const UnitAllocations& allocations) override;
    UnitAllocations allocateUnitsForLoad(const WorldMapTileData& tile, const BonusSource& bonuses,
                                         const std::vector<OrderedUnit>& units, double load) override;
    // Sets both when a city's state changes after a battle and when the army leaves for home, so
    // the two stay in step.
    double getCombatAnimDuration() const override { return constants.COMBAT_ANIM_TIME; }
    std::optional<double> getPVEAnimDuration(int creatureMode) const override;
    void getActiveTileObjectFilters(const RequestOwner& owner, FiltersCallback callback) override;
    void getClosestMapObject(const RequestOwner& owner, int tileType, const std::string& uid, int level,
                             double minimumDistance, ObjectsCallback callback, ErrorCallback onError) override;

    Ref<ZRTimer> _scheduleTimer(double delay, std::function<void()> callback);
    // An override must return the key under which the march is stored, because callers file the
    // battle data and report the army id by it.
    virtual std::string _addAdvancingMarch(std::string_view armyType, const TileLocation& destination,
                                           const TileLocation& origin, std::optional<int> heroId = {});
    void _addReturningMarch(const Value& march, const std::string& key, std::optional<double> startTime = {});
    // Used for both legs of a march and for the time shown by getMarchDetails, so an override
    // changes them together.
    virtual double _getMarchDuration(const TileLocation& destination, const TileLocation& origin) const;
    int _getBattleResult(const std::string& key, const WorldMapTileData& tile) const;
    std::string simulateMarchOnCityFromTile(const WorldMapTileData& destination, const WorldMapTileData& origin,
                                            std::optional<int> outcome = {});
    /// Each group has `tile_type` and `entries`, each with `uid`, `level` and `distance`.
    void setActiveTileObjects(const Value& groups);
    void onArmyArrival(const std::string& key);
    void onGatherCompletion(const std::string& key, const Value& march, WorldMapLocation::Id locationId);

    // Holds each timer started since the last cleanup. A timer started without _scheduleTimer
    // would not be cancelled there.
    std::vector<Ref<ZRTimer>> timers;
    // Holds only tiles that were set; any other location reads as a newly created record.
    std::unordered_map<WorldMapLocation::Id, WorldMapTileData> tile_data;
    // One record for each army, for the leg it is on now. It goes when the army is back.
    std::map<std::string, Value> army_data;
    // Uses the keys of army_data, but hero attacks and requested reinforcements have no entry, so
    // readers must allow for a missing one.
    std::map<std::string, ServerSide> mock_serverside_data;
    // Never empty once constructed, since the constructor puts a default in its place.
    SyncTileHandler sync_tile_handler_func;
    Player current_player;
    Value hero_data;
    Constants constants;
    Value mock_active_tile_objects = Value::list();

private:
    /// The realm's hero stands in for the player's own until the document that asked for it unloads, or this world
    /// ends first.
    Connection _heroOverride;
    // True while this world's hero is in HeroSelector, so that the source is reset only by the
    // world that set it, and once.
    bool _overridesHeroes = false;

    void dropHeroOverride();

    // An empty startTime means now; an empty heroId means the hero shown on the origin tile.
    void makeMarch(std::string_view state, const TileLocation& destination, const TileLocation& origin,
                   const std::string& key, std::string_view type, std::optional<double> startTime,
                   std::optional<int> heroId);
    // The city is passed by value because a timer still needs it after onArmyArrival has returned.
    void attackCity(const std::string& key, const Value& march, WorldMapTileData city);
};

} // namespace veldrane
