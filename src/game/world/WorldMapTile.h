#pragma once

#include "base/Value.h"
#include "base/math/Color.h"
#include "base/math/Vector.h"
#include "framework/data/Fields.h"
#include "game/world/WorldMapTileData.h"
#include "platform/app/ZRTimer.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane {

namespace scenegraph {
class Node;
class SpriteNode;
} // namespace scenegraph

class Province;
class SceneObject;
class WorldController;
class WorldSceneBase;
class WorldTileDelegate;

/// One tile that the world scene shows: its place, the controller's record of it and everything that is drawn for it.
/// Delegates keep their state here and nowhere else; the tile's timers end when it unloads or is emptied.
class WorldMapTile final : public Object {
public:
    static constexpr double TILE_WIDTH = 128;
    static constexpr double TILE_HEIGHT = 64;

    static constexpr int kWater = 1;
    static constexpr int kPlain = 2;
    static constexpr int kForest = 3;
    static constexpr int kMountain = 4;
    static constexpr int kHills = 5;
    static constexpr int kSwamp = 6;
    static constexpr int kBlock = 7;

    static constexpr int kDirNone = 0;
    static constexpr int kDirNorth = 1;
    static constexpr int kDirEast = 2;
    static constexpr int kDirSouth = 3;
    static constexpr int kDirWest = 4;

    /// 0 is no mode yet. They double as animation ids.
    static constexpr int kCreatureIdle = 1;
    static constexpr int kCreatureDefending = 2;
    static constexpr int kCreatureDying = 3;
    static constexpr int kCreatureCorpse = 4;
    static constexpr int kCreatureIdleMask = 1 << kCreatureIdle;
    static constexpr int kCreatureDyingMask = 1 << kCreatureDying;
    static constexpr double kCitySpriteBottomOffset = 12;

    /// The name of an object kind in tile bonus targets; empty for a kind that has none.
    static std::string_view TileTypes(int overlay);
    /// The level definition of the tile's resource, or a record that does not exist.
    static Fields GetResourceData(const Fields& record);
    static bool IsBlockedTileType(int placementType);
    /// Whether a city or a building of the map may stand on that land: not on water, mountains or impassable ground.
    static bool TakesBuildings(int terrainKind);
    static bool IsLootTile(const Fields& record);
    static std::string GetTileKey(const Value& record);
    /// The player's name of a terrain kind, which every province of this build shares; empty for a kind without one.
    static std::string LocalizeTerrain(int terrainKind, int provinceId);

    WorldMapTile(WorldMapLocation::Id locationId, Weak<WorldSceneBase> scene);
    ~WorldMapTile() override;

    const WorldMapLocation::Id locationId;
    const int province_id;
    const int chunk_id;
    const int tile_id;
    /// The controller's record, replaced whenever the controller replaces it.
    WorldMapTileData data;
    Weak<WorldSceneBase> scene;

    WorldController* getDataSource() const;
    bool inWonderArea() const;
    void setTint(const ColorB& color, bool force = false);
    void createTileEffect(const std::string& effectFile, int index = 0);
    void createTileEffectFor(const std::string& effectFile, double seconds);
    void removeTileEffect();
    /// The file of the effect that the tile shows; empty without one.
    std::string tileEffectFile() const;
    /// Runs whenever the tile loads its heavy assets, and at once when they are loaded already.
    void setLoadAssetCallback(const std::string& key, std::function<void(WorldMapTile&)> callback);
    void runLoadAssetCallbacks();
    /// The loaders belong to the delegate that set them; a tile that changes delegate forgets them.
    void clearLoadAssetCallbacks() { _loadAssetCallbacks.clear(); }
    bool isInteractable() const;
    std::string getTileKey() const;
    /// The tile's centre in the world.
    Vector3f getWorldPosition() const;
    int getOwnerAllianceId() const;
    /// The owner as the tile's delegate reads it: a tile building keeps its owner in its own copy, not on the tile.
    std::int64_t getOwnerUserId() const;

    /// Drawing state. The root node sits at the tile's centre under the scene's tile layer.
    Ref<scenegraph::Node> node;
    /// The tile's label (level plaque, name and what lies under and over it) and over it the tile's army, also at the
    /// tile's centre, under the scene's label layer: every tile's label stands above every tile's art.
    Ref<scenegraph::Node> labelNode;
    Ref<scenegraph::SpriteNode> terrainNode;
    bool isLoaded = false;
    bool dirty = true;
    std::map<std::string, Ref<scenegraph::Node>, std::less<>> childNodes;
    std::vector<Ref<scenegraph::Node>> transientNodes;
    Ref<scenegraph::Node> terrain_overlay_node;
    Ref<scenegraph::Node> tile_overlay;
    Ref<scenegraph::Node> effectNode;
    std::optional<ColorB> tint;
    /// One table for each kind of drawing state; `mode` and `dirVector` in them outlast unload and load.
    Value creature = Value::map();
    Value pve_city = Value::map();
    Value expansion = Value::map();
    Value territory = Value::map();
    Value combat = Value::map();
    /// By name. Every one ends when the tile unloads; a delegate ends its own when it empties the tile.
    std::map<std::string, ScopedTimer, std::less<>> timers;
    /// The delegate that draws the tile now; null until it first loads.
    const WorldTileDelegate* delegate = nullptr;

    /// Scene objects that a delegate made for the tile (prefabs, characters), by name; they go when it unloads.
    std::map<std::string, Ref<Object>, std::less<>> objects;

    /// Ends every timer that a delegate started.
    void cancelTimers() { timers.clear(); }
    /// Asks the scene to draw the tile again in one of its next frames.
    void markDirty();

private:
    std::map<std::string, std::function<void(WorldMapTile&)>> _loadAssetCallbacks;
    ScopedTimer _effectTimer;
    Ref<SceneObject> _effect;
};

} // namespace veldrane
