#pragma once

#include "framework/core/tasks/BatchUpdater.h"
#include "framework/net/NetRequest.h"
#include "game/world/controllers/BaseWorldController.h"
#include "platform/app/ZRTimer.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace veldrane {

class Province;
class UserPrivateTile;
class LocatePveAlliancePrivateTile;
struct TerrainParams;

/// Keeps the live world map in step with the server: the chunks around the camera, the tiles that their answers and
/// the pushed updates bring, the marches on them and the player's map actions. Reach it through
/// `WorldSceneUtils::GetPublicWorldController()`.
class PublicWorldController : public BaseWorldController {
public:
    /// Tile batches take this share of a frame, and apply at least this many tiles while tiles wait.
    static constexpr double kTileBatchShare = 0.1;
    static constexpr int kTileBatchMinimum = 5;
    /// Laying a large answer into the cache takes this share of a frame, so that with the tile batches and the
    /// scene's drawing of changed tiles a frame stays about as long as it is for a small answer.
    static constexpr double kPayloadShare = 0.02;
    static constexpr double kProvinceRequestInterval = 20;
    static constexpr double kSelfDrivingInterval = 0.1;
    /// A failed or spoilt chunk answer is asked for again once the camera has stayed this long, and each further one in
    /// a row waits twice as long as the last, up to the longest wait.
    static constexpr double kChunkRetryInterval = 5;
    static constexpr double kChunkRetryLongest = 60;
    static constexpr double kCombatAnimDuration = 30;
    static constexpr std::string_view kLoadedNotification = "FTE_LOADED_WORLDMAP";

    PublicWorldController();
    ~PublicWorldController() override;

    /// For when the player's city has moved; acts only while the world scene shows the live world.
    static void applyPostTeleport(int oldProvinceId);
    static void rteCallbackAllianceMemberUpdated(const Value& note);
    static void rteCallbackAllianceJoin(const Value& note);

    // Chunks of interest and the tile cache.
    bool requestChunks(ChunkRef centre, const std::map<std::string, Value>& marchingArmies) override;
    void setChunksOfInterest(const std::vector<ChunkRef>& chunks) override;
    void update(bool internal = false) override;
    bool hasPendingChunkUpdates() const override { return _pendingRequest.has_value(); }
    bool isChunkCached(WorldMapLocation::Id chunkKey) const override { return _chunksOfInterest.contains(chunkKey); }
    /// Whether the chunk's answer has brought the land the kingdom keeps under its tiles; until then a tile is drawn
    /// by its place alone.
    bool hasLandOf(WorldMapLocation::Id chunkKey) const { return _chunkLand.contains(chunkKey); }
    void clearCache() override;
    WorldMapTileData getTileData(WorldMapLocation::Id locationId) override;
    void setTileData(const WorldMapTileData& tile, bool notify) override;
    void syncTile(WorldMapLocation::Id locationId) override;
    bool needRemoteSync(WorldMapLocation::Id locationId);
    /// For chunk answers, and for pushed tile updates, which come without a request.
    void processTilePayload(const Value& payload, bool notify, std::optional<std::uint64_t> request = {});
    void updateTileCache(const Value& chunks, bool notify);
    bool requestProvince(int provinceId);
    void processTerritoryPayload(const Value& answer);
    std::size_t cachedTileCount() const { return _cache.size(); }
    bool hasQueuedTiles() const { return !_tileUpdater.isEmpty(); }

    // Truce, ownership and terrain.
    bool isOwnedByPlayer(const Fields& record) const override;
    bool isOwnedBySamePlayer(const Fields& a, const Fields& b) const override;
    bool isOwnedByCurrentPlayer(const Fields& record) const override;
    bool isCityTile(const Fields& record) const override;
    bool isGoldTile(int objectId, std::optional<int> overlay) const override;
    Truce hasRegularTruce(WorldMapLocation::Id locationId) override;
    bool currentPlayerHasTruce() const override;
    TileTerrain getTileTerrain(WorldMapLocation::Id locationId) override;
    /// True once the kingdom has named the place's land, in the tile's record or with its chunk.
    bool knowsTileLand(WorldMapLocation::Id locationId) override;
    TileTerrain getShoreImage(const WorldMapTileData& record, int placedKind, const TerrainParams& params);
    double getSmoothedTileNumber(int x, int y, const Province* province, const TerrainParams& params,
                                 const WorldMapTileData& record, int direction);
    static void build_shore_images(std::optional<int> provinceId = {});

    // Marches and map actions.
    void rteCallbackMarch(const Value& payload);
    void syncedDataCallbackMarch(const std::string& key, const Value& record, const Value& removed);
    void requestAllArmies() override;
    void updateArmyNames();
    bool isMajorArmy(const Fields& march) const override;
    bool validateArmy(int armyId) const override;
    void requestMarch(const MarchOrder& order) override;
    void requestReinforceMarch(const MarchOrder& order) override;
    void requestReinforcement(const WorldMapTileData& tile, const Value& context) override;
    bool heroAttack(const HeroAttackRequest& attack) override;
    bool shouldSkipPveValidation() const override { return false; }
    void updatePowerForCityPopup(const Ref<UIDocument>& document, WorldMapLocation::Id locationId, PowerCallback power,
                                 BuffCallback buff) override;
    MarchableUnits getUnitList(bool withBeasts) override;
    Ref<Hero> getMarchHeroData() override;
    void overrideHeroDataSource(const Ref<UIDocument>&) override {}
    MarchDetails getMarchDetails(const WorldMapTileData& tile, std::string_view armyType, bool attackIntended,
                                 const BonusSource& bonuses, const UnitAllocations& allocations,
                                 double expectedGatherTime) override;
    double getMarchTotalLoad(const WorldMapTileData& tile, const BonusSource& bonuses,
                             const std::vector<std::string>& units, const UnitAllocations& allocations) override;
    UnitAllocations allocateUnitsForLoad(const WorldMapTileData& tile, const BonusSource& bonuses,
                                         const std::vector<OrderedUnit>& units, double load) override;
    double getLoadBonus(const WorldMapTileData& tile, const BonusSource& bonuses) const;
    double getCombatAnimDuration() const override { return kCombatAnimDuration; }
    std::optional<double> getPVEAnimDuration(int creatureMode) const override;
    void getActiveTileObjectFilters(const RequestOwner& owner, FiltersCallback callback) override;
    void getClosestMapObject(const RequestOwner& owner, int tileType, const std::string& uid, int level,
                             double minimumDistance, ObjectsCallback callback, ErrorCallback onError) override;

    // Private tiles, teleport and the player's place.
    void onPrivateTileUpdate(const Ref<UserPrivateTile>& tile);
    void onAlliancePrivateTileUpdate(const Ref<LocatePveAlliancePrivateTile>& tile);
    void updatePrivateTileCache(const UserPrivateTile& tile, bool ignore = false);
    void updateAlliancePrivateTileCache(const LocatePveAlliancePrivateTile& tile);
    void onCityTeleportRequested();
    void onCityTeleportRequestFailed();
    void onCityPostTeleport();
    TileLocation getCurrentPlayerLocation(std::function<void()> onSpawned = {}) override;
    int getCurrentPlayerAlliance() const override;

protected:
    void init() override;

private:
    struct QueuedTile {
        WorldMapTileData tile;
        bool notify = false;
    };
    struct SmoothKey {
        int x;
        int y;
        int type;
        bool operator==(const SmoothKey&) const = default;
    };
    struct SmoothKeyHash {
        std::size_t operator()(const SmoothKey& key) const {
            return std::hash<std::int64_t>()((std::int64_t(key.x) << 32) ^ (std::int64_t(key.y) << 8) ^ key.type);
        }
    };

    void onChunkAnswer(std::uint64_t request, const Value& answer);
    void onChunkFailure(std::uint64_t request);
    void waitBeforeNextChunks();
    bool keepsPrivateTile(const WorldMapTileData& cached, const WorldMapTileData& incoming) const;
    bool applyQueuedTile(const QueuedTile& queued, WorldMapLocation::Id locationId);
    /// The land kind the server keeps for the tile, when its chunk's land has come.
    std::optional<int> serverLand(const WorldMapTileData& record) const;
    void sendMarchRequest(const MarchOrder& order, NetRequest request, std::string successLog);
    void listenToPrivateTiles();

    std::set<WorldMapLocation::Id> _chunksOfInterest;
    bool _requested = false;
    std::optional<std::uint64_t> _pendingRequest;
    std::uint64_t _requestSerial = 0;
    /// Engine time before which a failed chunk request is not asked again.
    double _retryAfter = 0;
    /// The wait after the next failure.
    double _retryWait = kChunkRetryInterval;
    std::unordered_map<WorldMapLocation::Id, WorldMapTileData> _cache;
    BatchUpdater<WorldMapLocation::Id, QueuedTile> _tileUpdater;
    bool _provinceInFlight = false;
    std::map<int, double> _provinceAskedAt;
    ScopedTimer _selfDriving;
    std::optional<std::vector<std::function<void()>>> _spawnCallbacks;
    std::optional<int> _shoreProvinceId;
    double _wonderAreaSquared4 = 0;
    std::unordered_map<SmoothKey, double, SmoothKeyHash> _smoothed;
    /// The server's land of each chunk sent so far, one digit a tile in tile id order; kept when later answers omit it.
    std::unordered_map<WorldMapLocation::Id, std::string> _chunkLand;
    std::vector<Connection> _connections;
};

/// The one live world controller.
class LegacyPublicWorldController final : public PublicWorldController {
public:
    static LegacyPublicWorldController& GetInstance();
};

} // namespace veldrane
