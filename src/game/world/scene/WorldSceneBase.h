#pragma once

#include "base/math/Color.h"
#include "base/math/Rect.h"
#include "game/scene/HandBob.h"
#include "game/scene/QelvaneNavScene.h"
#include "game/world/LevelPlaque.h"
#include "game/world/controllers/BaseWorldController.h"
#include "game/world/model/WorldMapLocation.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace veldrane {

namespace scenegraph {
class Layer;
class LineStripNode;
class Node;
class OrthoScroller;
class Sprite;
class SpriteNode;
} // namespace scenegraph

namespace platform {
struct Notification;
}

class BackgroundTile;
class MarchObjectFactory;
class WorldMapArmy;
class SpriteTransition;
class WorldBar;
class WorldMapTile;

/// What the world map scenes share: the tiles and marches shown from the active world controller, the chunks of
/// interest around the camera, picking on the staggered grid, and the tile popups.
class WorldSceneBase : public QelvaneNavScene {
public:
    /// A location on the province's grid, as `convertWorldPosToLocation` packs it: row << 16 + column.
    using GridLocation = std::int32_t;

    explicit WorldSceneBase(std::string name);
    ~WorldSceneBase() override;

    bool onLoad() override;
    void onUnload() override;
    void onUpdate(double dt) override;
    void onBeginScene() override;
    void onEndScene() override;
    void onDraw(scenegraph::Camera& camera) override;
    void onCursorDown(const input::Cursor& cursor) override;
    void onCursorMove(const input::Cursor& cursor) override;
    void onCursorUp(const input::Cursor& cursor) override;
    void onCursorScroll(const input::Cursor& cursor) override;
    void onCursorMagnify(const input::Cursor& cursor) override;

    /// The scene uses this controller from now on, and shows its tiles.
    void Configure(Ref<BaseWorldController> controller);
    const Ref<BaseWorldController>& getController() const { return controller; }

    // Geometry.

    /// The offset of the background's quads and of the province's frame from the background node.
    static inline const Vector3f MAP_OFFSET{-32.0, -22.5, 0};
    /// Where the background node stands while the map has not moved: with the map offset, the middle of the shown
    /// province's tiles.
    static Vector3f provinceCentre();
    /// The centre of a tile in the world.
    Vector3f locationToWorld(WorldMapLocation::Id locationId) const;
    /// The tile under a point of the window, given as a share of its width and height.
    std::optional<WorldMapLocation::Id> pickTile(PointF windowRatio) const;
    WorldMapLocation::Id gridToLocation(GridLocation grid) const;
    virtual GridLocation convertWorldPosToLocation(const Vector3f& world) const;
    Vector3f getCameraPosition() const;
    double getZoomLevel() const;

    // Tiles.

    Ref<WorldMapTile> getWorldTile(WorldMapLocation::Id locationId) const;
    Ref<WorldMapTile> getWorldTileById(int province_id, int chunk_id, int tile_id) const;
    Ref<WorldMapTile> getCenterTile() const;
    const std::unordered_map<WorldMapLocation::Id, Ref<WorldMapTile>>& getWorldTiles() const { return world_tiles; }
    /// Draws every visible tile again.
    void dirtyVisibleTiles();
    /// Draws that tile again within a next frame's budget.
    void markTileDirty(WorldMapLocation::Id locationId);
    void addTileTouchListener(std::function<void()> listener);
    /// The one sprite of each image that the tiles share.
    Ref<scenegraph::Sprite> getSharedSprite(const std::string& image);
    /// Empty until some tile has asked for it.
    Ref<scenegraph::Sprite> findSharedSprite(const std::string& image) const;
    /// The art of a city on the map, by its art index, whether its owner is a foreign invader or a king, and an image
    /// that replaces the art when given.
    std::string getCityAssetName(int cityIndex, bool isForeignEnemy, bool isKing,
                                 const std::optional<std::string>& overrideImage) const;
    /// A node that shows that art on the tile; the caller places it.
    Ref<scenegraph::SpriteNode> getCityObject(int cityIndex, bool isForeignEnemy, bool isKing,
                                              const std::optional<std::string>& overrideImage, WorldMapTile& tile);
    LevelSprites& levelSprites() { return _levelSprites; }
    const Ref<scenegraph::Layer>& tileObjectLayer() const { return _objectLayer; }
    /// Where the map's ring menus stand: over every tile, name and march, so that no neighbour's art or label hides
    /// a button that takes the tap.
    const Ref<scenegraph::Layer>& menuLayer() const { return _menuLayer; }
    /// Puts a tile's object, label and terrain nodes into the scene's layers, where drawing finds them.
    void attachTileNodes(WorldMapTile& tile);
    /// The tiles whose nodes came into the layers since the last call, so that what decorates shown tiles needs to
    /// look at no others.
    std::vector<WorldMapLocation::Id> takeAttachedTiles() { return std::exchange(_attachedTiles, {}); }

    /// The terrain art of a cell of a province's background: empty, since each tile draws its own ground.
    Ref<scenegraph::Sprite> getRegionSpriteForLocation(WorldMapLocation::Id backgroundLocationId) const;

    // Camera.

    virtual void moveMapToTile(int province_id, int chunk_id, int tile_id, std::optional<std::string> follow_army = {},
                               bool resetZoom = false, bool smooth_scroll = false, Vector3f world_pos_offset = {});
    void moveMapToCity();
    virtual void updateCoordinateBar(std::optional<TileLocation> tile = {});
    /// Glides the map by the least that brings what the node shows wholly onto the free part of the screen: within
    /// its edges, below the bars at its top, above the bottom bar and off the scene's own buttons and panels. What is
    /// larger than that part keeps its top left corner in view.
    /// Returns where the map was and where it glides to, or nothing when it did not need to move.
    struct Glide {
        Vector3f from, to;
    };
    std::optional<Glide> bringIntoView(const scenegraph::Node& node);
    /// The same for what the nodes show together, as one box.
    std::optional<Glide> bringIntoView(const std::vector<const scenegraph::Node*>& nodes);
    /// Glides the map back to where that glide began, unless it has been moved since: a map that stands on the glide's
    /// way, at its end or where a touch stopped it, has not.
    void glideBack(const Glide& glide);
    /// Where the scene's own pages lie over the map, in the pixels of documents; the names of places there make way.
    virtual std::vector<RectF> coveredAreas() const { return {}; }

    // Marches.

    virtual void addMarchingArmy(const std::string& key, const Value& march);
    virtual void removeMarchingArmy(const std::string& key);
    /// That user's marches on the map, by key.
    std::map<std::string, Value> getArmiesFromUser(std::int64_t user_id) const;
    void updateMarchingArmyOverlay();
    /// Whether a tap at that point of the window found a march, and acted on it.
    bool checkForArmyClick(int overlay, PointF windowPoint, const Ref<WorldMapTile>& tile);
    /// The march of that key on the map, or empty.
    Ref<WorldMapArmy> getWorldMapArmy(const std::string& key) const;
    /// The marches whose lines cross the view, and so are drawn.
    const std::vector<Ref<WorldMapArmy>>& armiesInView() const { return _shownArmies; }
    /// Makes the drawn objects of marches, and keeps those handed back.
    MarchObjectFactory& getObjectFactory();
    /// "Marches", "MegaZoomIcons", "HighMegaZoomIcons", "TileObjects"; empty for any other name.
    Ref<scenegraph::Layer> getLayerByName(std::string_view name) const;

    // Popups.

    void loadTilePopup(std::string_view rmlName, const Value& data);
    void loadMvcTilePopup(std::string_view viewName, const Value& params);
    /// A tile's popup that is a document of its own, opened as a modal popup.
    void loadTilePopupDocument(std::string_view document, const Value& params);
    void closeTilePopup();
    /// Whether the tile's popup that the map opened last is still open.
    bool isTilePopupShown() const;

    void addTransition(SpriteTransition& transition);
    void removeTransition(SpriteTransition& transition);

    void setLayerVisibilityForMegaZoom(bool visible);
    void setMegaZoomMode(bool on) { mega_zoom_mode = on; }
    bool isReady() const { return _ready; }

    void applyPostTeleport(int oldProvinceId);
    void rteCallbackAllianceMemberUpdated(const Value& note);
    void rteCallbackAllianceJoin(const Value& note);
    /// Shows the hand pointer over the tile; without a tile, takes it away, and the tile-touch listeners with it.
    void setupArrowForTile(const Ref<WorldMapTile>& tile);
    /// The hand over a place that the scene may not hold a tile for yet; none takes it away.
    void setupArrowForLocation(std::optional<WorldMapLocation::Id> locationId);
    /// Empty while the hand is away.
    const Ref<scenegraph::SpriteNode>& handPointer() const { return _hand; }

    Ref<BaseWorldController> controller;
    /// The bar over the map, open from the scene's first begin until it unloads.
    Ref<WorldBar> world_bar;
    /// The march that the camera follows, or empty.
    std::string follow_army_key;
    Ref<scenegraph::OrthoScroller> scroller;
    std::unordered_map<WorldMapLocation::Id, Ref<WorldMapTile>> world_tiles;
    SizeF virtual_map_size;
    bool mega_zoom_mode = false;
    /// The place that the scene shows.
    TileLocation location;
    std::map<std::int64_t, std::map<std::string, Value>> all_marching_armies_by_user;
    Ref<scenegraph::Node> prefabBackgroundNode;
    Ref<scenegraph::Layer> prefabBackgroundLayer;
    Ref<scenegraph::Layer> megaZoomIconsLayer;
    Ref<scenegraph::Layer> highMegaZoomIconsLayer;
    Ref<scenegraph::Layer> marchLayer;
    /// A developer switch: while on, in a build with the developer commands, the outlines of the tiles in view.
    bool display_grid = false;
    /// A developer switch for the server's tile-cache figures over the map.
    bool enable_debug_visualize_redis_tile_cache = false;
    /// Shows the server's tile-cache figures (`map`/`debug_get_tile_cache_info`) while the switch above is on.
    void requestChunksResponseScore(const Value& info);

    bool hasActiveCursor() const;

protected:
    /// Called with the view's size once the scene loads.
    virtual void initCamera(double viewWidth, double viewHeight) = 0;
    /// The chunks that the camera sees, and a ring around them.
    /// The chunks that the view touches, and as many more on every side.
    std::vector<ChunkRef> chunksAroundCamera(int margin = 1) const;

private:
    void connectController();
    void listenToMarches();
    void clearNamesFromPages();
    /// Fades a level plaque that lies under another tile's label, and a label that lies over an earlier one, so that
    /// what shows reads whole. Runs after tiles are drawn anew.
    void makeRoomForNeighbours();
    void refreshChunksOfInterest();
    void onTileUpdate(WorldMapLocation::Id id);
    /// Plays what the controller says happens on tiles: a battle makes the city there defend itself.
    void playEffects(const BaseWorldController::Effects& effects);
    /// Towards where the march that is bound for the tile comes from, while the map holds one.
    std::optional<Vector2f> directionOfAttacker(const WorldMapTile& tile) const;
    void loadDirtyTiles();
    void loadTile(WorldMapTile& tile);
    void unloadTile(WorldMapTile& tile);
    void dropTilesOutsideInterest();
    /// Lets go of every tile and background cell, and of the nodes that group them. The next update places them again
    /// from the chunks that the controller keeps.
    void releaseTiles();
    /// Once the player has gone on from the map to another scene, the tiles go; a page opened over the map keeps
    /// them, for closing it comes back to the map as it was.
    void releaseTilesWhenLeft(const platform::Notification& change);
    void updateMarchSprites();
    void cullArmies();
    void followArmy();
    /// The node of a block of tiles within the node of its chunk, both made on first use.
    const Ref<scenegraph::Node>& tileGroup(const Ref<scenegraph::Layer>& layer, WorldMapLocation::Id chunkKey,
                                           WorldMapLocation::Id blockKey);

    void refreshBackgroundTiles();
    void updateGrid();
    void bobHand();

    std::map<WorldMapLocation::Id, std::unique_ptr<BackgroundTile>> _backgroundTiles;
    /// The lines of the tile grid, kept for reuse while the grid is off.
    std::vector<Ref<scenegraph::LineStripNode>> _gridLines;
    Ref<scenegraph::Layer> _terrainLayer;
    Ref<scenegraph::Layer> _objectLayer;
    /// The tiles' labels, over every tile's art and under the marches.
    Ref<scenegraph::Layer> _labelLayer;
    Ref<scenegraph::Layer> _menuLayer;
    std::map<std::pair<const scenegraph::Layer*, WorldMapLocation::Id>, Ref<scenegraph::Node>> _chunkGroups;
    std::set<WorldMapLocation::Id> _dirty;
    std::vector<WorldMapLocation::Id> _attachedTiles;
    std::vector<ChunkRef> _interest;
    std::map<std::string, Value> _marches;
    /// When each march is to leave the map unless the server says more of it.
    std::multimap<double, std::string> _marchDeadlines;
    std::map<std::string, double> _deadlineOf;
    /// The march that the camera followed in the last frame, and the state it was in when the camera took it up.
    std::pair<std::string, std::string> _followedSince;
    std::map<std::string, Ref<WorldMapArmy>> _armies;
    std::vector<Ref<WorldMapArmy>> _shownArmies;
    Ref<MarchObjectFactory> _objectFactory;
    /// The view for which the marches in view were last found; empty when they are to be found again.
    std::optional<std::pair<Vector3f, SizeF>> _culledFor;
    double _nextCull = 0;
    std::map<std::string, Ref<scenegraph::Sprite>> _sharedSprites;
    LevelSprites _levelSprites;
    std::vector<SpriteTransition*> _transitions;
    std::vector<std::function<void()>> _tileTouchListeners;
    std::vector<Connection> _controllerConnections;
    /// The player's marches are heard while the scene is loaded, for the player sends them from pages that hide the
    /// map.
    Connection _marchConnection;
    Connection _sceneChangeConnection;
    /// The names, and their plates, faded because a page covers them, each with the colour it comes back in.
    struct FadedName {
        Ref<scenegraph::Node> node;
        ColorB colour;
    };
    std::vector<FadedName> _fadedNames;
    /// What the names were last measured against. While none of it changes and no tile is drawn anew, the names stay
    /// as they are, so a still map costs nothing however many tiles it holds; they are measured again now and then
    /// for a tile that changes its name by other means.
    struct NamesMeasured {
        Vector3f camera;
        double zoom = 0;
        std::vector<RectF> covered;
        std::size_t tiles = 0;
        int framesSince = 0;
        bool operator==(const NamesMeasured& other) const {
            return camera == other.camera && zoom == other.zoom && covered == other.covered && tiles == other.tiles;
        }
    };
    std::optional<NamesMeasured> _namesMeasured;
    /// The labels and plaques that give way to a neighbour's label, faded as the names that pages cover are.
    std::vector<Ref<scenegraph::Node>> _labelsGivingWay;
    bool _labelsStale = true;
    int _framesSinceLabels = 0;
    /// The view that the labels were last laid out for: only those near it are.
    std::optional<std::pair<Vector3f, SizeF>> _labelsViewed;
    /// The tile's popup shown last, to close when another opens; the popup owns itself and goes when it closes.
    Weak<Object> _tilePopup;
    /// Above everything else on the map.
    Ref<scenegraph::Layer> _pointerLayer;
    Ref<scenegraph::SpriteNode> _hand;
    HandBob _handBob{0.6, 8};
    bool _ready = false;
    bool _moved = false;
};

} // namespace veldrane
