#pragma once

#include "base/Value.h"
#include "game/world/TileLocation.h"
#include "game/world/WorldMapTileData.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace veldrane {

class BonusSource;
class Hero;
class MarchSendingScene;
struct MarchableUnits;
namespace rml {
class Document;
}
using UIDocument = rml::Document;
class RequestOwner;

/// A chunk of one province.
struct ChunkRef {
    int province_id = 0;
    int chunk_id = 0;
};

/// Unit id (as text) to the number allocated to a march.
using UnitAllocations = std::map<std::string, int>;

struct OrderedUnit {
    std::string id;
    int count = 0;
};

struct MarchDetails {
    double march_time = 0;
    double march_bonus = 0;
    double march_debuff = 0;
    double gather_time = 0;
    double time_before_bonuses = 0;
};

struct TileTerrain {
    int kind = 0;
    std::string texture;
};

/// What the player is told to start an attack on a creature or another PvE target.
struct HeroAttackRequest {
    Ref<Hero> hero;
    WorldMapTileData tile;
    /// The map object and the combat object of the target.
    Fields object;
    Fields combat;
    bool full_energy = false;
    std::string sound;
    int custom_attack_count = 0;
};

/// A march to send, as the formation screen gathers it.
struct MarchOrder {
    /// What keeps `scene` alive; the scene is told nothing once it has gone.
    Weak<Object> sceneOwner;
    MarchSendingScene* scene = nullptr;
    WorldMapTileData tile;
    std::string army_type;
    bool attack_intended = false;
    UnitAllocations troops;
    /// The chosen monsters by their whole keys, as the city's monster toggles name them.
    std::vector<std::string> monster_toggles;
    std::vector<Ref<Hero>> heroes;
    std::string preset_status;
};

/// What the world map shows, and where its commands go: the live world of the server or a world simulated on the
/// client. The world scene and the tile delegates use nothing else of a controller.
class WorldController {
public:
    enum class TRUCE_TYPE { REGULAR, PROVINCE, ADAPTIVE };
    struct Truce {
        bool has = false;
        std::optional<TRUCE_TYPE> type;
        double end = 0;
    };
    using PowerCallback = std::function<void(std::optional<double> power)>;
    using BuffCallback = std::function<void(const Value& answer)>;
    using FiltersCallback = std::function<void(const Value& filters)>;
    using ObjectsCallback = std::function<void(const Value& objects)>;
    using ErrorCallback = std::function<void()>;

    virtual ~WorldController() = default;

    virtual bool requestChunks(ChunkRef centre, const std::map<std::string, Value>& marchingArmies) = 0;
    virtual void setChunksOfInterest(const std::vector<ChunkRef>& chunks) = 0;
    virtual void update(bool internal = false) = 0;
    virtual bool hasPendingChunkUpdates() const = 0;
    virtual bool isChunkCached(WorldMapLocation::Id chunkKey) const = 0;
    virtual void clearCache() = 0;
    /// Never an empty record: an unknown place gets a fresh one.
    virtual WorldMapTileData getTileData(WorldMapLocation::Id locationId) = 0;
    virtual void setTileData(const WorldMapTileData& tile, bool notify) = 0;
    virtual void syncTile(WorldMapLocation::Id locationId) = 0;
    virtual TileLocation getCurrentPlayerLocation(std::function<void()> onSpawned = {}) = 0;
    virtual int getCurrentPlayerAlliance() const = 0;
    virtual TileTerrain getTileTerrain(WorldMapLocation::Id locationId) = 0;
    /// Whether the land of that place is the world's own rather than the client's guess from before it came. A world
    /// that the client keeps itself always knows its land.
    virtual bool knowsTileLand(WorldMapLocation::Id /*locationId*/) { return true; }
    virtual Truce hasRegularTruce(WorldMapLocation::Id locationId) = 0;
    virtual bool currentPlayerHasTruce() const = 0;
    virtual bool isOwnedByPlayer(const Fields& record) const = 0;
    virtual bool isOwnedByCurrentPlayer(const Fields& record) const = 0;
    virtual bool isOwnedBySamePlayer(const Fields& a, const Fields& b) const = 0;
    virtual bool isGoldTile(int objectId, std::optional<int> overlay) const = 0;
    virtual bool isCityTile(const Fields& record) const = 0;

    virtual void requestAllArmies() = 0;
    virtual bool isMajorArmy(const Fields& march) const = 0;
    virtual bool validateArmy(int armyId) const = 0;
    virtual void requestMarch(const MarchOrder& order) = 0;
    virtual void requestReinforcement(const WorldMapTileData& tile, const Value& context) = 0;
    virtual void requestReinforceMarch(const MarchOrder& order) = 0;
    virtual bool heroAttack(const HeroAttackRequest& attack) = 0;
    virtual bool shouldSkipPveValidation() const = 0;
    virtual void updatePowerForCityPopup(const Ref<UIDocument>& document, WorldMapLocation::Id locationId,
                                         PowerCallback power, BuffCallback buff) = 0;
    virtual MarchableUnits getUnitList(bool withBeasts) = 0;
    virtual Ref<Hero> getMarchHeroData() = 0;
    virtual void overrideHeroDataSource(const Ref<UIDocument>& document) = 0;
    virtual MarchDetails getMarchDetails(const WorldMapTileData& tile, std::string_view armyType, bool attackIntended,
                                         const BonusSource& bonuses, const UnitAllocations& allocations,
                                         double expectedGatherTime) = 0;
    virtual double getMarchTotalLoad(const WorldMapTileData& tile, const BonusSource& bonuses,
                                     const std::vector<std::string>& units, const UnitAllocations& allocations) = 0;
    virtual UnitAllocations allocateUnitsForLoad(const WorldMapTileData& tile, const BonusSource& bonuses,
                                                 const std::vector<OrderedUnit>& units, double load) = 0;
    virtual double getCombatAnimDuration() const = 0;
    /// Empty for a mode that lasts until the tile changes.
    virtual std::optional<double> getPVEAnimDuration(int creatureMode) const = 0;
    virtual void getActiveTileObjectFilters(const RequestOwner& owner, FiltersCallback callback) = 0;
    virtual void getClosestMapObject(const RequestOwner& owner, int tileType, const std::string& uid, int level,
                                     double minimumDistance, ObjectsCallback callback, ErrorCallback onError) = 0;
};

} // namespace veldrane
