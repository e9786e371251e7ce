/*
 * Runs the scrolling world map: it turns the camera's position into a set of chunks, asks the
 * controller for them and holds tile objects for what the controller has cached. Work arrives both
 * from the per-frame onUpdate and from the controller's listeners, and tile changes from either
 * meet in onTileUpdate, which draws the player's own tiles at once and queues others in _dirty for
 * loadDirtyTiles. loadTile leaves the look of a tile to its delegate and hangs the resulting nodes
 * in block and chunk groups under the shared layers. Configure, moveMapToTile and releaseTiles can
 * empty _interest, and an empty _interest makes the next refresh treat its chunks as new.
 */
#include "game/world/scene/WorldSceneBase.h"

#include "base/Log.h"
#include "base/Strings.h"
#include "framework/data/SheetConstants.h"
#include "framework/engine/ZRConfig.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/UINavScene.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/views/ViewModel.h"
#include "framework/ui/widgets/Popup.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/military/marches/Army.h"
#include "game/military/marches/WorldMapArmy.h"
#include "game/military/marches/map/MarchArmy.h"
#include "game/military/marches/map/MarchObjectFactory.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldUtils.h"
#include "game/world/commands/WorldRadialMenu.h"
#include "game/world/provinces/Province.h"
#include "game/world/scene/BackgroundTile.h"
#include "game/world/scene/SpriteTransition.h"
#include "game/world/scene/WorldBar.h"
#include "game/world/scene/WorldSceneEffectsHelper.h"
#include "game/world/scene/WorldSceneVariant.h"
#include "game/world/tiles/delegates/CityTileDelegate.h"
#include "game/world/tiles/delegates/TileDelegates.h"
#include "game/world/tiles/delegates/WorldTileDelegate.h"
#include "game/world/tiles/overlays/TileOverlayManager.h"
#include "platform/app/Application.h"
#include "platform/app/Clock.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/gfx/Window.h"
#include "platform/input/Events.h"
#include "platform/scenegraph/camera/Camera.h"
#include "platform/scenegraph/camera/Scrollers.h"
#include "platform/scenegraph/graph/Layer.h"
#include "platform/scenegraph/graph/LineStripNode.h"
#include "platform/scenegraph/graph/Sprite.h"
#include "platform/scenegraph/graph/SpriteNode.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

namespace veldrane {

namespace {

constexpr double kHalfWidth = WorldMapTile::TILE_WIDTH / 2;
constexpr double kHalfHeight = WorldMapTile::TILE_HEIGHT / 2;
/// The share of a frame in which dirty tiles are drawn again; the player's own are drawn at once.
constexpr double kTileLoadShare = 0.1;
/// Tiles drawn together in a block of this many rows and columns of a chunk.
constexpr int kTileBlockSize = 4;
// Upper limit for rising and falling grid lines taken together; above it updateGrid draws no grid
// at all rather than a part of one.
constexpr int kMostGridLines = 400;
const ColorB kGridColor{255, 255, 255, 110};
// This many tiles are loaded per frame even when the time share is used up, so a slow frame still
// makes progress on _dirty.
constexpr int kTileLoadMinimum = 5;
/// Chunks of interest are kept to this many around the camera.
constexpr int kMaxInterestRadius = 3;

double processorTime() {
    return platform::Clock::GetInstance().getProcessorTime();
}

Ref<scenegraph::Layer> makeLayer(std::string name, int order) {
    return make<scenegraph::Layer>(scenegraph::LayerOptions{.name = std::move(name), .order = order});
}

/// The hand that points at a tile for the tutorial and the quests: its art, its size, how far above the tile's middle
/// it stands, so that its fingertip clears a city's towers.
constexpr std::string_view kHandImage = "handpoint_icon.png";
constexpr double kHandScale = 0.45;
constexpr double kHandRise = 58;

// std::fmod keeps the sign of its first argument, so a negative remainder is moved up by one
// modulus: floorMod(-30, 100) gets -30 from fmod and returns 70. The modulus has to be positive.
double floorMod(double value, double modulus) {
    const double remainder = std::fmod(value, modulus);
    return remainder < 0 ? remainder + modulus : remainder;
}

} // namespace

WorldSceneBase::WorldSceneBase(std::string name) : QelvaneNavScene(std::move(name)) {
    prefabBackgroundLayer = makeLayer("world_background", 0);
    _terrainLayer = makeLayer("world_terrain", 1);
    _objectLayer = makeLayer("world_objects", 2);
    // Marches walk over the tiles' art but under their labels, so that a city's name reads as troops pass or stand
    // at it.
    marchLayer = makeLayer("world_marches", 3);
    _labelLayer = makeLayer("world_labels", 4);
    megaZoomIconsLayer = makeLayer("world_mid_icons", 5);
    highMegaZoomIconsLayer = makeLayer("world_high_icons", 6);
    _menuLayer = makeLayer("world_menus", 7);
    _pointerLayer = makeLayer("world_pointer", 8);
    for (const auto& layer : {prefabBackgroundLayer, _terrainLayer, _objectLayer, marchLayer, _labelLayer,
                              megaZoomIconsLayer, highMegaZoomIconsLayer, _menuLayer, _pointerLayer})
        addLayer(layer);
    prefabBackgroundNode = make<scenegraph::Node>();
    // The node holding the province's background is placed once here, and provinceCentre depends
    // on no instance state, so a later change of province does not move it.
    prefabBackgroundNode->setPosition(provinceCentre());
    prefabBackgroundLayer->addChild(prefabBackgroundNode);
    setBackgroundColor({38, 62, 44, 255});
}

// Defined here, where BackgroundTile is a complete type, as the unique_ptr values of
// _backgroundTiles need in order to delete what they hold.
WorldSceneBase::~WorldSceneBase() = default;

// There is no region art at this level, so the result is an empty reference that callers have to
// test before use.
Ref<scenegraph::Sprite> WorldSceneBase::getRegionSpriteForLocation(WorldMapLocation::Id) const {
    return {};
}

/// The placed map art of each chunk of interest lies in the background cell of that chunk.
void WorldSceneBase::refreshBackgroundTiles() {
    // Cells still wanted are moved into this map, new ones are built into it, and whatever stays
    // behind in _backgroundTiles is unloaded. With an empty _interest nothing is kept, which is
    // how releaseTiles clears the background.
    std::map<WorldMapLocation::Id, std::unique_ptr<BackgroundTile>> kept;
    for (const ChunkRef& chunk : _interest) {
        const WorldMapLocation::Id cell = WorldMapLocation::ChunkKey(chunk.province_id, chunk.chunk_id);
        if (auto found = _backgroundTiles.find(cell); found != _backgroundTiles.end()) {
            kept.emplace(cell, std::move(found->second));
            // The moved-from entry must go, because the unloading loop below calls through every
            // pointer left in _backgroundTiles and this one is now null.
            _backgroundTiles.erase(found);
            continue;
        }
        const auto node = make<scenegraph::Node>();
        const WorldUtils::XY at = WorldUtils::getChunkCoords(chunk.chunk_id);
        // Places the node at the middle of its cell, half a tile further right and down. A chunk
        // at column 2, row 1 lands at 2.5 cell widths plus kHalfWidth, and at minus 1.5 cell
        // heights minus kHalfHeight; y is negative because rows run downwards while world y grows
        // upwards.
        node->setPosition({(at.x + 0.5) * WorldSceneVariant::BACKGROUND_TILE_WIDTH + kHalfWidth,
                           -(at.y + 0.5) * WorldSceneVariant::BACKGROUND_TILE_HEIGHT - kHalfHeight, 0});
        prefabBackgroundLayer->addChild(node);
        kept.emplace(cell, std::make_unique<BackgroundTile>(*this, cell, node));
    }
    for (auto& [cell, tile] : _backgroundTiles)
        tile->unload();
    _backgroundTiles = std::move(kept);
}

bool WorldSceneBase::onLoad() {
    if (!QelvaneNavScene::onLoad())
        return false;
    const SizeF window = gfx::Window::GetInstance().getFrame().size;
    initCamera(window.w, window.h);
    // This observer lasts from onLoad to onUnload rather than from begin to end of the scene,
    // because releaseTilesWhenLeft only acts while the scene is not active.
    _sceneChangeConnection = ZRNotificationCenter::GetInstance().addObserver(
        SceneManager::kSceneChanged, guard([this](const Notification& change) { releaseTilesWhenLeft(change); }));
    _ready = true;
    return true;
}

void WorldSceneBase::onUnload() {
    _marchConnection = {};
    _sceneChangeConnection = {};
    if (world_bar)
        world_bar->close();
    world_bar.reset();
    // The tiles go while the layers and the base scene are still in place; the base's own
    // unloading comes last.
    releaseTiles();
    for (const auto& [key, army] : _armies)
        army->release();
    _armies.clear();
    _shownArmies.clear();
    _culledFor.reset();
    QelvaneNavScene::onUnload();
}

// Drops everything that was built for the tiles but leaves the marches and the controller alone,
// so the map can fill again when it is next shown. Used both when the scene unloads and when the
// player has moved on to another scene.
void WorldSceneBase::releaseTiles() {
    _fadedNames.clear();
    _namesMeasured.reset();
    // Delegates unload before world_tiles is cleared, since unloadTile needs the tile and its
    // delegate pointer.
    for (auto& [id, tile] : world_tiles)
        unloadTile(*tile);
    world_tiles.clear();
    _dirty.clear();
    _attachedTiles.clear();
    // _interest has to be empty before refreshBackgroundTiles runs, or the background cells of the
    // old chunks would be kept. It also makes the next refreshChunksOfInterest ask for every tile
    // in view.
    _interest.clear();
    refreshBackgroundTiles();
    for (const auto& [key, group] : _chunkGroups)
        group->removeFromParent();
    _chunkGroups.clear();
    SpriteTransitionManager::GetInstance().clearAll();
    TileOverlayManager::GetInstance().clearAll();
}

// The tiles stay while this scene is active, when the change shows this scene itself, and when it
// shows the UINavScene. For other scenes they are released and the application is asked to give
// the freed memory back.
void WorldSceneBase::releaseTilesWhenLeft(const Notification& change) {
    const std::string shown(change.userInfo["scene_name"_k].view());
    if (isActive() || shown == getName() || shown == UINavScene::GetName())
        return;
    // With nothing held there is nothing to give back, so further scene changes after the first
    // release end here.
    if (world_tiles.empty() && _interest.empty() && _backgroundTiles.empty())
        return;
    releaseTiles();
    platform::Application::GetInstance().giveBackFreedMemory();
}

// The controller may be set before or after the scene begins. If it is there already it is
// connected here; otherwise Configure connects it, as the scene is active by then.
void WorldSceneBase::onBeginScene() {
    QelvaneNavScene::onBeginScene();
    if (!world_bar || world_bar->isClosed())
        world_bar = WorldBar::Load(*this);
    if (controller)
        connectController();
}

void WorldSceneBase::onEndScene() {
    closeTilePopup();
    // Only the listeners that matter while the map shows are dropped. _marchConnection stays, so
    // the player's own marches go on being recorded in the meantime.
    _controllerConnections.clear();
    QelvaneNavScene::onEndScene();
}

// Swaps the source of the map's data. Setting the same controller again changes nothing; a new
// one, or none, discards the tiles, marches and armies of the old one before any listener is
// attached to the new. Emptying _interest makes the next frame request and draw its chunks afresh.
void WorldSceneBase::Configure(Ref<BaseWorldController> configured) {
    if (controller == configured)
        return;
    controller = std::move(configured);
    // What a tap opened belongs to the tiles of the map that goes.
    closeTilePopup();
    WorldRadialMenu::CloseMenu({}, true);
    for (auto& [id, tile] : world_tiles)
        unloadTile(*tile);
    world_tiles.clear();
    _dirty.clear();
    _interest.clear();
    _marches.clear();
    _marchDeadlines.clear();
    _deadlineOf.clear();
    for (const auto& [key, army] : _armies)
        army->release();
    _armies.clear();
    _shownArmies.clear();
    _culledFor.reset();
    if (marchLayer)
        marchLayer->removeAllChildren();
    _marchConnection = {};
    // Marches are heard as soon as the scene is loaded, even if it is not shown yet; the remaining
    // listeners wait until it is active.
    if (isLoaded() && controller)
        listenToMarches();
    if (isActive() && controller)
        connectController();
}

void WorldSceneBase::listenToMarches() {
    _marchConnection = controller->addArmyDataListener(guard([this](const std::string& key, const Value& march) {
        // A value that is not a table stands for a march that has ended, so its army is removed by
        // key.
        if (!march.isTable())
            return removeMarchingArmy(key);
        // Others' marches come again with the chunks once the map shows; only the player's own are kept meanwhile.
        if (isActive() || (controller && controller->isOwnedByCurrentPlayer(Fields(march))))
            addMarchingArmy(key, march);
    }));
}

// Can be called again at any time: the old connections are cleared first, so no listener is
// registered twice. Must only be called with a controller set, as it is used without a test.
void WorldSceneBase::connectController() {
    _controllerConnections.clear();
    if (!_marchConnection.connected())
        listenToMarches();
    _controllerConnections.push_back(
        controller->addTileUpdateListener(guard([this](WorldMapLocation::Id id, bool) { onTileUpdate(id); })));
    _controllerConnections.push_back(
        controller->addSyncChunksListener(guard([this](const BaseWorldController::DroppedMarches& dropped) {
            // There are three cases: no value means that no march was dropped, an empty list means
            // that all known marches are to go, and a filled list names the ones to remove.
            if (!dropped)
                return;
            std::vector<std::string> keys = *dropped;
            if (keys.empty()) {
                for (const auto& [key, march] : _marches)
                    keys.push_back(key);
            }
            // The keys have been gathered in a list of their own, so the walk over _marches is
            // finished before removeMarchingArmy runs.
            for (const std::string& key : keys)
                removeMarchingArmy(key);
        })));
    _controllerConnections.push_back(
        controller->addChunksOfInterestListener(guard([this] { dropTilesOutsideInterest(); })));
    _controllerConnections.push_back(controller->addEffectsListener(
        guard([this](const BaseWorldController::Effects& effects) { playEffects(effects); })));
    // Updates that came while the map was not shown went unheard: the tiles whose records they replaced are drawn
    // again, or a tile would show what it held when the player last left the map.
    std::vector<WorldMapLocation::Id> replaced;
    // Compares the record each tile was drawn from with the one the controller holds now. The ids
    // are collected first and updated after the loop, so that no tile is loaded while world_tiles
    // is being walked.
    for (const auto& [id, tile] : world_tiles) {
        if (!(controller->getTileData(id).values() == tile->data.values()))
            replaced.push_back(id);
    }
    for (const WorldMapLocation::Id id : replaced)
        onTileUpdate(id);
}

// Geometry.

Vector3f WorldSceneBase::provinceCentre() {
    // The background and the province's frame are laid out from here with the map offset, and they frame the tiles:
    // the middle of the province's tiles, from the west tips of its first column to the east tips of its last and from
    // the top of its first row to the foot of its last, lies a column right of the province's middle
    // and one and a half half-rows below it.
    const Vector3f tiles{WorldUtils::PROVINCE_PIXEL_WIDTH / 2 + kHalfWidth,
                         -(WorldUtils::PROVINCE_PIXEL_HEIGHT / 2 + 3 * kHalfHeight / 2), 0};
    return tiles - MAP_OFFSET;
}

// Gives the middle of a tile, with the scene's current province starting at x = 0. Another
// province is shifted sideways by whole province widths: an id two higher lies two widths to the
// east. The result therefore changes when location.province_id does.
Vector3f WorldSceneBase::locationToWorld(WorldMapLocation::Id locationId) const {
    const LocationParts parts = WorldMapLocation::PartsFromId(locationId);
    const WorldUtils::ProvinceCoords grid = WorldUtils::getProvinceCoordsFromIDs(parts.chunk_id, parts.tile_id);
    const double provinceOffset = (parts.province_id - location.province_id) * WorldUtils::PROVINCE_PIXEL_WIDTH;
    // Columns are half a tile width apart, because the diamonds of neighbouring columns interlock,
    // while rows are a full tile height apart. The stagger of a column comes in through
    // grid.offset as half a tile height down.
    return {provinceOffset + grid.x * kHalfWidth + kHalfWidth + kHalfWidth / 2,
            -(grid.y * WorldMapTile::TILE_HEIGHT + WorldMapTile::TILE_HEIGHT + grid.offset * kHalfHeight), 0};
}

// The inverse of locationToWorld for a point within the province. With whole-numbered halves, the
// middle of column 3, row 5 has x = 4.5 half widths; less one this is 3.5, so gx = 3. Its y lies
// 6.5 tile heights down; adding half a height gives 7, taking off the odd column's stagger gives
// 6.5, and floor minus 1 gives 5. Positions are wrapped into one province first.
WorldSceneBase::GridLocation WorldSceneBase::convertWorldPosToLocation(const Vector3f& world) const {
    const double px = world.x - std::floor(kHalfWidth);
    const double py = world.y - std::floor(kHalfHeight);
    const double rx = floorMod(px, WorldUtils::PROVINCE_PIXEL_WIDTH);
    const double ry = floorMod(-py, WorldUtils::PROVINCE_PIXEL_HEIGHT);
    const auto gx = static_cast<std::int32_t>(std::floor(rx / std::floor(kHalfWidth)));
    const auto gy = static_cast<std::int32_t>(
                        std::floor((ry - (gx & 1) * std::floor(kHalfHeight)) / std::floor(WorldMapTile::TILE_HEIGHT))) -
                    1;
    // Packs the row into the high 16 bits and the column into the low 16: row 5, column 3 becomes
    // 5 * 65536 + 3 = 327683. The arithmetic is unsigned so that a row of -1, above the first row,
    // can be shifted too and still reads back as negative.
    return static_cast<GridLocation>((static_cast<std::uint32_t>(gy) << 16) + static_cast<std::uint32_t>(gx));
}

WorldMapLocation::Id WorldSceneBase::gridToLocation(GridLocation grid) const {
    const auto gx = static_cast<int>(static_cast<std::int16_t>(grid & 0xffff));
    const int gy = grid >> 16;
    // The parity of the column is passed as the stagger, matching the (gx & 1) that
    // convertWorldPosToLocation took off.
    const WorldUtils::ChunkAndTile ids = WorldUtils::getIDsFromProvinceCoords(gx, gy, gx & 1);
    return WorldMapLocation::IdFromParts(location.province_id, ids.chunk_id, ids.tile_id);
}

// Takes a position as a share of the window, 0 to 1 each way, and returns nothing when the camera
// gives no world point or the point belongs to no tile of the current province.
std::optional<WorldMapLocation::Id> WorldSceneBase::pickTile(PointF windowRatio) const {
    const SizeF window = gfx::Window::GetInstance().getFrame().size;
    const std::optional<Vector3f> world =
        getCamera()->windowToWorld({windowRatio.x * window.w, windowRatio.y * window.h});
    if (!world)
        return {};
    const double maxX = WorldUtils::PROVINCE_PIXEL_WIDTH;
    // This test has to come before the conversion, which wraps positions: a point beyond one edge
    // of the province would otherwise pick a tile at the opposite edge.
    if (world->x < 0 || world->x >= maxX || world->y > 0 || world->y <= -WorldUtils::PROVINCE_PIXEL_HEIGHT)
        return {};
    const GridLocation grid = convertWorldPosToLocation(*world);
    // The conversion yields row -1 for points above the first row of tiles, and those pick
    // nothing.
    if ((grid >> 16) < 0)
        return {};
    return gridToLocation(grid);
}

Vector3f WorldSceneBase::getCameraPosition() const {
    return getCamera()->getPosition();
}

double WorldSceneBase::getZoomLevel() const {
    return scroller ? scroller->getZoomLevel() : WorldSceneVariant::kCameraZoomDefault;
}

bool WorldSceneBase::hasActiveCursor() const {
    return scroller && scroller->hasActiveCursor();
}

// Lists the chunks the view touches, row by row from the north-west, widened by margin on each
// side. The list is cut to the province and to kMaxInterestRadius around the camera's chunk, so it
// holds at most 7 by 7 = 49 chunks. It is empty when the camera is so far outside that the first
// column or row passes the last. Needs a camera.
std::vector<ChunkRef> WorldSceneBase::chunksAroundCamera(int margin) const {
    const Vector3f centre = getCameraPosition();
    const SizeF view = getCamera()->getOrthoSize() * getCamera()->getOrthoZoomFactor();
    const Ref<Province> province = Province::getProvinceInfo(location.province_id);
    const int columns = province ? province->chunk_width() : WorldUtils::DEFAULT_PROVINCE_CHUNK_WIDTH;
    const int rows = province ? province->chunk_height() : WorldUtils::DEFAULT_PROVINCE_CHUNK_HEIGHT;
    const double chunkWidth = WorldUtils::CHUNK_WIDTH;
    const double chunkHeight = WorldUtils::CHUNK_TILES_HEIGHT * WorldMapTile::TILE_HEIGHT;
    const auto columnOf = [&](double x) { return static_cast<int>(std::floor(x / chunkWidth)); };
    // World y falls towards the south, so it is negated to count rows down: with a chunk height of
    // 100, y = -250 is in row 2.
    const auto rowOf = [&](double y) { return static_cast<int>(std::floor(-y / chunkHeight)); };
    const int centreColumn = columnOf(centre.x);
    const int centreRow = rowOf(centre.y);
    const int left = std::max({columnOf(centre.x - view.w / 2) - margin, centreColumn - kMaxInterestRadius, 0});
    const int right =
        std::min({columnOf(centre.x + view.w / 2) + margin, centreColumn + kMaxInterestRadius, columns - 1});
    // The top edge of the view has the larger y and so the smaller row; that is why half the view
    // is added here and subtracted for the bottom.
    const int top = std::max({rowOf(centre.y + view.h / 2) - margin, centreRow - kMaxInterestRadius, 0});
    const int bottom = std::min({rowOf(centre.y - view.h / 2) + margin, centreRow + kMaxInterestRadius, rows - 1});
    std::vector<ChunkRef> chunks;
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column)
            chunks.push_back({location.province_id, WorldUtils::getChunkID(column, row)});
    }
    return chunks;
}

// Runs every frame. Tiles are only touched when the list of chunks differs from the last one,
// order included, but the request to the controller at the end goes out each time the early tests
// are passed.
void WorldSceneBase::refreshChunksOfInterest() {
    if (!controller || location.province_id <= 0)
        return;
    // Zoomed far out the icon layers show the map, and the tiles keep what they have.
    if (getZoomLevel() < WorldSceneVariant::kCameraZoomMegaZoomThreshold * 0.74)
        return;
    std::vector<ChunkRef> chunks = chunksAroundCamera();
    const auto same = [](const ChunkRef& a, const ChunkRef& b) {
        return a.province_id == b.province_id && a.chunk_id == b.chunk_id;
    };
    if (!std::equal(chunks.begin(), chunks.end(), _interest.begin(), _interest.end(), same)) {
        // Tiles of chunks that stay in view are up to date already; only those that come into view are drawn anew,
        // unless the view has moved to another province, which places every tile again.
        const std::vector<ChunkRef> previous = std::exchange(_interest, std::move(chunks));
        // The controller learns of the new chunks before the tiles are updated, because
        // onTileUpdate asks it whether a chunk is cached.
        controller->setChunksOfInterest(_interest);
        refreshBackgroundTiles();
        for (const ChunkRef& chunk : _interest) {
            if (std::ranges::any_of(previous, [&](const ChunkRef& kept) { return same(kept, chunk); }))
                continue;
            // Tile ids within a chunk count from 1. For chunks that the controller has not cached
            // yet onTileUpdate does nothing, and their tiles appear later through the tile update
            // listener.
            for (int tile = 1; tile <= WorldUtils::CHUNK_TILES_WIDTH * WorldUtils::CHUNK_TILES_HEIGHT; ++tile) {
                const WorldMapLocation::Id id = WorldMapLocation::IdFromParts(chunk.province_id, chunk.chunk_id, tile);
                if (previous.empty() || !world_tiles.contains(id))
                    onTileUpdate(id);
            }
        }
    }
    const TileLocation home = controller->getCurrentPlayerLocation();
    // With no chunk in view, the chunk number of the player's home is used instead so that the
    // request still names one.
    controller->requestChunks({location.province_id, _interest.empty() ? home.chunk_id : _interest.front().chunk_id},
                              _marches);
}

// The controller's cache decides what stays, not _interest: a tile is kept as long as its chunk is
// cached. The id must leave _dirty together with the tile, and the iterator moves on through the
// result of erase.
void WorldSceneBase::dropTilesOutsideInterest() {
    for (auto it = world_tiles.begin(); it != world_tiles.end();) {
        const WorldMapLocation::Id chunk = WorldMapLocation::ChunkKey(it->second->province_id, it->second->chunk_id);
        if (controller && controller->isChunkCached(chunk)) {
            ++it;
            continue;
        }
        unloadTile(*it->second);
        _dirty.erase(it->first);
        it = world_tiles.erase(it);
    }
}

// Tiles.

void WorldSceneBase::playEffects(const BaseWorldController::Effects& effects) {
    for (const auto& [key, text] : effects) {
        // "kind.attacker hero.defender hero.result": only a battle is played, as the city's defence.
        const std::vector<std::string> parts = strings::split(text, ".");
        // Texts without exactly four parts, or of another kind than combat, are passed over, as
        // are effects on tiles that world_tiles does not hold.
        if (parts.size() != 4 || parts.front() != std::to_string(WorldSceneEffectsHelper::kEffectTypeCombat))
            continue;
        const auto shown =
            std::ranges::find_if(world_tiles, [&](const auto& entry) { return entry.second->getTileKey() == key; });
        if (shown == world_tiles.end())
            continue;
        WorldMapTile& tile = *shown->second;
        WorldTileDelegate::PlayAttack(tile, directionOfAttacker(tile));
    }
}

// Takes the first march found that is headed for the tile and returns the vector from the tile
// towards where that march set out. For an origin at (100, 50) and a tile at (300, 50) it is
// (-200, 0), so the attack comes from the west. Without such a march there is no direction, and
// PlayAttack gets an empty value.
std::optional<Vector2f> WorldSceneBase::directionOfAttacker(const WorldMapTile& tile) const {
    for (const auto& [key, march] : _marches) {
        const Fields army(march);
        if (WorldMapLocation::IdFromParts(army.integer("dest_province_id"_k), army.integer("dest_chunk_id"_k),
                                          army.integer("dest_tile_id"_k)) != tile.locationId)
            continue;
        const Vector3f from = locationToWorld(WorldMapLocation::IdFromParts(
            army.integer("from_province_id"_k), army.integer("from_chunk_id"_k), army.integer("from_tile_id"_k)));
        const Vector3f to = locationToWorld(tile.locationId);
        return Vector2f{static_cast<float>(from.x - to.x), static_cast<float>(from.y - to.y)};
    }
    return std::nullopt;
}

// The single way by which a tile is created or gets a new record. Updates for chunks outside the
// controller's cache are ignored, so that no tile appears that dropTilesOutsideInterest would have
// to remove again.
void WorldSceneBase::onTileUpdate(WorldMapLocation::Id id) {
    const LocationParts parts = WorldMapLocation::PartsFromId(id);
    if (!controller || !controller->isChunkCached(WorldMapLocation::ChunkKey(parts.province_id, parts.chunk_id)))
        return;
    Ref<WorldMapTile>& tile = world_tiles[id];
    if (!tile)
        tile = make<WorldMapTile>(id, Weak<WorldSceneBase>(this));
    tile->data = controller->getTileData(id);
    tile->dirty = true;
    if (controller->isOwnedByCurrentPlayer(tile->data))
        loadTile(*tile);
    else
        _dirty.insert(id);
}

// Works through _dirty within a time budget per frame: at least kTileLoadMinimum tiles, then more
// until a tenth of the update interval has passed. What is left waits for the next frame.
void WorldSceneBase::loadDirtyTiles() {
    if (_dirty.empty())
        return;
    const double deadline = processorTime() + platform::Application::GetInstance().getUpdateInterval() * kTileLoadShare;
    int loaded = 0;
    const auto more = [&] { return !_dirty.empty() && (loaded < kTileLoadMinimum || processorTime() < deadline); };
    const auto loadFrom = [&](std::set<WorldMapLocation::Id>::iterator at) {
        const WorldMapLocation::Id id = *at;
        // The id leaves the set before the tile loads, so a load that marks the tile dirty again
        // queues it for another round instead of having its mark erased.
        _dirty.erase(at);
        // An id may outlive its tile in the queue; then there is nothing to load, but it still
        // counts towards the minimum.
        if (const auto found = world_tiles.find(id); found != world_tiles.end())
            loadTile(*found->second);
        ++loaded;
        _namesMeasured.reset();
    };
    // The chunks in view come first, so that the map around the camera fills before what lies beyond it.
    if (getCamera() && _dirty.size() > static_cast<std::size_t>(kTileLoadMinimum)) {
        for (const ChunkRef& chunk : chunksAroundCamera(0)) {
            // Ids sort by chunk, so the dirty tiles of one chunk are the stretch of the set from
            // its key up to the key of the next chunk number.
            const WorldMapLocation::Id first = WorldMapLocation::ChunkKey(chunk.province_id, chunk.chunk_id);
            const WorldMapLocation::Id after = WorldMapLocation::ChunkKey(chunk.province_id, chunk.chunk_id + 1);
            for (auto at = _dirty.lower_bound(first); more() && at != _dirty.end() && *at < after;
                 at = _dirty.lower_bound(first))
                loadFrom(at);
        }
    }
    while (more())
        loadFrom(_dirty.begin());
}

// Draws a tile from its current record. It may be called repeatedly on the same tile: the delegate
// is chosen anew each time, and nodes are only attached when the tile's node has no parent yet.
void WorldSceneBase::loadTile(WorldMapTile& tile) {
    tile.dirty = false;
    _labelsStale = true;
    const WorldTileDelegate& delegate = TileDelegateFactory::getDelegate(tile);
    // When the record now calls for another delegate, the old one gets to deal with the tile
    // first, and the load callbacks registered under it are cleared before the new delegate loads
    // its own resources.
    if (tile.delegate && tile.delegate != &delegate) {
        tile.delegate->preDelegateSwap(tile);
        tile.clearLoadAssetCallbacks();
    }
    // Only the address is stored, so the delegates have to outlive the tiles that point to them.
    tile.delegate = &delegate;
    const Ref<Province> province = Province::getProvinceInfo(tile.province_id);
    delegate.loadResource(tile, province.get());
    if (tile.node && !tile.node->getParent())
        attachTileNodes(tile);
}

void WorldSceneBase::unloadTile(WorldMapTile& tile) {
    _labelsStale = true;
    // A tile that was queued but never loaded has no delegate, and so nothing to unload.
    if (tile.delegate)
        tile.delegate->unload(tile);
}

void WorldSceneBase::attachTileNodes(WorldMapTile& tile) {
    _attachedTiles.push_back(tile.locationId);
    // Tiles are grouped in blocks of a few rows and columns of their chunk, so that drawing passes over the blocks
    // out of view without looking at their tiles.
    const int index = tile.tile_id - 1;
    // Numbers the blocks of a chunk row by row using integer division. If a chunk were 16 tiles
    // wide, tile_id 86 would have index 85, row 5 and column 5; with blocks of 4 that is 1 * 4 + 1
    // = block 5.
    const int block =
        (index / WorldUtils::CHUNK_TILES_WIDTH / kTileBlockSize) * (WorldUtils::CHUNK_TILES_WIDTH / kTileBlockSize) +
        index % WorldUtils::CHUNK_TILES_WIDTH / kTileBlockSize;
    const WorldMapLocation::Id chunk = WorldMapLocation::ChunkKey(tile.province_id, tile.chunk_id);
    // Chunk and block nodes share the map _chunkGroups, so a block's key must differ from its
    // chunk's. Adding 1 gives the block a tile part that starts at 1.
    const WorldMapLocation::Id group = WorldMapLocation::IdFromParts(tile.province_id, tile.chunk_id, block + 1);
    // Southern tiles stand in front of northern ones, and so do the blocks and chunks that hold them.
    const double order = -tile.getWorldPosition().y;
    for (const auto& [node, layer] :
         {std::pair<Ref<scenegraph::Node>, Ref<scenegraph::Layer>>(tile.node, _objectLayer),
          std::pair<Ref<scenegraph::Node>, Ref<scenegraph::Layer>>(tile.labelNode, _labelLayer),
          std::pair<Ref<scenegraph::Node>, Ref<scenegraph::Layer>>(tile.terrainNode, _terrainLayer)}) {
        if (!node)
            continue;
        const Ref<scenegraph::Node>& block = tileGroup(layer, chunk, group);
        block->addChild(node);
        // Walks from the block up to the chunk and stops at the layer, giving both the lowest
        // order among the tiles they have received, which is that of the northernmost. Tiles at y
        // = -120 and y = -200 have orders 120 and 200, and their block gets 120.
        for (scenegraph::Node* holder = block.get(); holder && holder != layer.get(); holder = holder->getParent()) {
            holder->setSortOrder(std::min(holder->getSortOrder(), order));
        }
    }
}

// Finds or makes the node for a block, nested in the node for its chunk. The layer is part of the
// key, so terrain, objects and labels each have their own groups. chunk is a reference into
// _chunkGroups that is still used after the second lookup, so the container must keep references
// valid as it grows, as std::map does.
const Ref<scenegraph::Node>& WorldSceneBase::tileGroup(const Ref<scenegraph::Layer>& layer,
                                                       WorldMapLocation::Id chunkKey, WorldMapLocation::Id blockKey) {
    Ref<scenegraph::Node>& chunk = _chunkGroups[{layer.get(), chunkKey}];
    if (!chunk) {
        chunk = make<scenegraph::Node>();
        // Starts at the highest value so that the first tile attached sets the order through
        // std::min.
        chunk->setSortOrder(std::numeric_limits<double>::max());
        layer->addChild(chunk);
    }
    Ref<scenegraph::Node>& block = _chunkGroups[{layer.get(), blockKey}];
    if (!block) {
        block = make<scenegraph::Node>();
        block->setSortOrder(std::numeric_limits<double>::max());
        chunk->addChild(block);
    }
    return block;
}

Ref<WorldMapTile> WorldSceneBase::getWorldTile(WorldMapLocation::Id locationId) const {
    const auto found = world_tiles.find(locationId);
    return found == world_tiles.end() ? Ref<WorldMapTile>() : found->second;
}

Ref<WorldMapTile> WorldSceneBase::getWorldTileById(int province_id, int chunk_id, int tile_id) const {
    return getWorldTile(WorldMapLocation::IdFromParts(province_id, chunk_id, tile_id));
}

Ref<WorldMapTile> WorldSceneBase::getCenterTile() const {
    return getWorldTile(gridToLocation(convertWorldPosToLocation(getCameraPosition())));
}

// Ids without a tile are ignored: this redraws what is already held and never creates a tile.
void WorldSceneBase::markTileDirty(WorldMapLocation::Id locationId) {
    if (world_tiles.contains(locationId))
        _dirty.insert(locationId);
}

// Queues every tile held, in view or not. The records are not fetched again; the tiles are drawn
// anew from the data they have, over as many frames as loadDirtyTiles needs.
void WorldSceneBase::dirtyVisibleTiles() {
    for (const auto& [id, tile] : world_tiles) {
        tile->dirty = true;
        _dirty.insert(id);
    }
}

// A listener is called once, at the next touch, and then forgotten; see onCursorDown.
void WorldSceneBase::addTileTouchListener(std::function<void()> listener) {
    _tileTouchListeners.push_back(std::move(listener));
}

// One sprite per image name, made on first use and kept. Nodes that use it share the same object,
// so a change made to it shows on each of them.
Ref<scenegraph::Sprite> WorldSceneBase::getSharedSprite(const std::string& image) {
    Ref<scenegraph::Sprite>& sprite = _sharedSprites[image];
    if (!sprite)
        sprite = make<scenegraph::Sprite>(image);
    return sprite;
}

// The first case that applies wins: the override, then the headquarters platform, then the king's
// art, then the art of the city's index. A king's city therefore also gets the platform when
// kWorldHQ is on.
std::string WorldSceneBase::getCityAssetName(int cityIndex, bool /*isForeignEnemy*/, bool isKing,
                                             const std::optional<std::string>& overrideImage) const {
    if (overrideImage)
        return *overrideImage;
    // The headquarters look stands on a platform prefab of the city's art index.
    if (CityTileDelegateVariant::GetInstance().kWorldHQ)
        return SheetConstants::Get("WORLDART", fmt::format("CITY_HQ_PLATFORM_{}", cityIndex),
                                   "worldmap_hq_platform.qdpf");
    // An invader's city looks like any other of its level here; kings have art of their own.
    if (isKing)
        return SheetConstants::Get("WORLDART", "CITY_ART_KING", "wm_city_3.png");
    // The key takes the index as it is, while the file name given along with it stays within 1 to
    // 3: index 7 looks up CITY_ART_7 and passes wm_city_3.png.
    return SheetConstants::Get("WORLDART", fmt::format("CITY_ART_{}", cityIndex),
                               fmt::format("wm_city_{}.png", std::clamp(cityIndex, 1, 3)));
}

Ref<scenegraph::SpriteNode> WorldSceneBase::getCityObject(int cityIndex, bool isForeignEnemy, bool isKing,
                                                          const std::optional<std::string>& overrideImage,
                                                          WorldMapTile&) {
    return make<scenegraph::SpriteNode>(
        getSharedSprite(getCityAssetName(cityIndex, isForeignEnemy, isKing, overrideImage)));
}

// Unlike getSharedSprite this never makes a sprite; an image not asked for before gives an empty
// reference.
Ref<scenegraph::Sprite> WorldSceneBase::findSharedSprite(const std::string& image) const {
    const auto found = _sharedSprites.find(image);
    return found == _sharedSprites.end() ? Ref<scenegraph::Sprite>() : found->second;
}

// Frame.

void WorldSceneBase::onUpdate(double dt) {
    QelvaneNavScene::onUpdate(dt);
    // followArmy runs after the scroller has advanced and before setCameraPosition, so the camera
    // is placed once per frame with both taken into account. What follows, such as the choice of
    // chunks, then works from this frame's camera.
    if (scroller) {
        scroller->update(dt);
        followArmy();
        scroller->setCameraPosition();
    }
    refreshChunksOfInterest();
    if (controller)
        controller->update();
    // Comes after the interest has been refreshed and the controller updated, so tiles queued by
    // either can already be drawn in this frame.
    loadDirtyTiles();
    if (TileOverlayManager::GetInstance().runOnce())
        _labelsStale = true;
    updateMarchSprites();
    SpriteTransitionManager::GetInstance().runOnce();
    updateGrid();
    bobHand();
    makeRoomForNeighbours();
    clearNamesFromPages();
}

/// The tiles are diamonds in staggered columns, so their edges lie on two sets of parallel lines, one rising and one
/// falling, a tile's height apart. The grid draws the lines of both sets that cross the view, within the province.
void WorldSceneBase::updateGrid() {
    // Counts the lines drawn in this call. Line nodes are kept in _gridLines and reused from the
    // front; those from used onwards are hidden at the end, which is all of them when the grid is
    // off.
    std::size_t used = 0;
    const auto line = [&](Vector3f from, Vector3f to, double width) {
        if (used == _gridLines.size()) {
            const auto made = make<scenegraph::LineStripNode>();
            made->setBillboardAxis({0, 0, 1});
            made->setColor(kGridColor);
            _gridLines.push_back(made);
        }
        const Ref<scenegraph::LineStripNode>& drawn = _gridLines[used++];
        // Configure empties the march layer, which also holds the grid, so a reused line may have
        // lost its parent and has to be added again.
        if (!drawn->getParent())
            marchLayer->addChild(drawn);
        drawn->setPoints({from, to});
        drawn->setWidth(width);
        drawn->setVisible(true);
    };
    const scenegraph::Camera* camera = getCamera().get();
    if (display_grid && camera && ZRConfig::isOn("debug_commands"_k)) {
        const Vector3f centre = camera->getPosition();
        const SizeF view = camera->getOrthoSize() * camera->getOrthoZoomFactor();
        // The area is the view plus one tile on each side, cut to the province, whose y runs from
        // 0 at the top down to minus its height.
        const double left = std::max(0.0, centre.x - view.w / 2 - WorldMapTile::TILE_WIDTH);
        const double right =
            std::min(WorldUtils::PROVINCE_PIXEL_WIDTH, centre.x + view.w / 2 + WorldMapTile::TILE_WIDTH);
        const double bottom =
            std::max(-WorldUtils::PROVINCE_PIXEL_HEIGHT, centre.y - view.h / 2 - WorldMapTile::TILE_HEIGHT);
        const double top = std::min(0.0, centre.y + view.h / 2 + WorldMapTile::TILE_HEIGHT);
        const double slope = kHalfHeight / kHalfWidth;
        // Rising lines meet y = slope * x + h * (2k - 1/2), falling ones y = -slope * x + h * (2k + 1/2).
        const auto first = [](double least, double shift) {
            return static_cast<int>(std::ceil((least / kHalfHeight + shift) / 2));
        };
        // The counterpart for the upper bound: with the same numbers, most = 25 gives floor(3 / 2)
        // = 1, whose line crosses at 15.
        const auto last = [](double most, double shift) {
            return static_cast<int>(std::floor((most / kHalfHeight + shift) / 2));
        };
        // A rising line through (x, y) crosses x = 0 at y - slope * x, which over the area is
        // lowest at the bottom right corner and highest at the top left. For falling lines it is y
        // + slope * x, lowest at the bottom left and highest at the top right.
        const int rising = last(top - slope * left, 0.5) - first(bottom - slope * right, 0.5) + 1;
        const int falling = last(top + slope * right, -0.5) - first(bottom + slope * left, -0.5) + 1;
        // Zoomed far out the lines would only fill the view.
        if (left < right && bottom < top && rising + falling <= kMostGridLines) {
            // The width grows with the area shown, so that lines stay visible when zoomed out: a
            // factor of 2 gives 3, while a factor of 0.5 gives 0.75, which is raised to 1.
            const double width = std::max(1.0, 1.5 * camera->getOrthoZoomFactor());
            for (int k = first(bottom - slope * right, 0.5); k <= last(top - slope * left, 0.5); ++k) {
                const double b = kHalfHeight * (2 * k - 0.5);
                line({static_cast<float>(left), static_cast<float>(slope * left + b), 0},
                     {static_cast<float>(right), static_cast<float>(slope * right + b), 0}, width);
            }
            for (int k = first(bottom + slope * left, -0.5); k <= last(top + slope * right, -0.5); ++k) {
                const double b = kHalfHeight * (2 * k + 0.5);
                line({static_cast<float>(left), static_cast<float>(-slope * left + b), 0},
                     {static_cast<float>(right), static_cast<float>(-slope * right + b), 0}, width);
            }
        }
    }
    for (std::size_t index = used; index < _gridLines.size(); ++index)
        _gridLines[index]->setVisible(false);
}

// Transitions act before the base draws, so what they change is seen in the same frame. They must
// not add or remove transitions from within their onDraw, as that would alter the vector being
// walked.
void WorldSceneBase::onDraw(scenegraph::Camera& camera) {
    for (SpriteTransition* transition : _transitions)
        transition->onDraw();
    QelvaneNavScene::onDraw(camera);
}

// Stores a bare pointer without taking ownership, so a transition has to be removed before it is
// destroyed. Adding it twice has no further effect.
void WorldSceneBase::addTransition(SpriteTransition& transition) {
    if (std::find(_transitions.begin(), _transitions.end(), &transition) == _transitions.end())
        _transitions.push_back(&transition);
}

void WorldSceneBase::removeTransition(SpriteTransition& transition) {
    std::erase(_transitions, &transition);
}

// The background, both icon layers and the pointer layer are left as they are, so they remain when
// the tiles, marches and menus are hidden.
void WorldSceneBase::setLayerVisibilityForMegaZoom(bool visible) {
    _terrainLayer->setVisible(visible);
    _objectLayer->setVisible(visible);
    _labelLayer->setVisible(visible);
    marchLayer->setVisible(visible);
    _menuLayer->setVisible(visible);
}

// Input.

void WorldSceneBase::onCursorDown(const input::Cursor& cursor) {
    if (scroller)
        scroller->processCursorsDown(cursor.locations, cursor.timestamp);
    // The listeners are taken out before they run, so one that registers a new listener adds it
    // for the next touch and does not disturb this loop. The clear is there because a moved-from
    // vector is not guaranteed to be empty.
    const std::vector<std::function<void()>> listeners = std::move(_tileTouchListeners);
    _tileTouchListeners.clear();
    for (const auto& listener : listeners)
        listener();
}

void WorldSceneBase::onCursorMove(const input::Cursor& cursor) {
    if (scroller) {
        // Dragging the map ends the following of an army; otherwise followArmy could pull the
        // camera back in the next update. Scrolling the wheel and magnifying leave the key alone.
        follow_army_key.clear();
        scroller->processCursorsMoved(cursor.locations, cursor.timestamp);
    }
}

void WorldSceneBase::onCursorUp(const input::Cursor& cursor) {
    if (scroller)
        scroller->processCursorsUp(cursor.timestamp);
}

void WorldSceneBase::onCursorScroll(const input::Cursor& cursor) {
    if (scroller)
        scroller->processCursorsScrolled(cursor.wheelDelta, cursor.changedLocation);
}

void WorldSceneBase::onCursorMagnify(const input::Cursor& cursor) {
    if (scroller)
        scroller->processCursorsMagnified(cursor.magnifyDelta, cursor.changedLocation);
}

// Camera.

void WorldSceneBase::moveMapToTile(int province_id, int chunk_id, int tile_id, std::optional<std::string> follow_army,
                                   bool resetZoom, bool smooth_scroll, Vector3f world_pos_offset) {
    // The province must change before the target is computed, since locationToWorld measures from
    // it. Emptying _interest makes the next refresh place every tile again, even if the chunk
    // numbers happen to match.
    if (province_id > 0 && province_id != location.province_id) {
        location.province_id = province_id;
        _interest.clear();
    }
    location.chunk_id = chunk_id;
    location.tile_id = tile_id;
    // An empty key means that no army is followed, so a move without follow_army also ends an
    // earlier following.
    follow_army_key = follow_army.value_or("");
    // Without a scroller the new location is still remembered, only no camera is moved.
    if (!scroller)
        return;
    const Vector3f target =
        locationToWorld(WorldMapLocation::IdFromParts(province_id, chunk_id, tile_id)) + world_pos_offset;
    const std::optional<double> zoom =
        resetZoom ? std::optional<double>(WorldSceneVariant::kCameraZoomDefault) : std::nullopt;
    // The height of the camera is kept and only x and y move; an empty zoom asks for no particular
    // level.
    scroller->scrollTo({target.x, target.y, scroller->getPosition().z}, zoom, smooth_scroll);
    scroller->setCameraPosition();
}

void WorldSceneBase::moveMapToCity() {
    const TileLocation home = controller ? controller->getCurrentPlayerLocation() : TileLocation();
    moveMapToTile(home.province_id, home.chunk_id, home.tile_id);
}

void WorldSceneBase::updateCoordinateBar(std::optional<TileLocation>) {}

// Popups.

void WorldSceneBase::loadTilePopup(std::string_view rmlName, const Value& data) {
    closeTilePopup();
    // At most one tile popup is tracked, which is why each loader closes the earlier one first.
    _tilePopup = Popup::Load(rmlName, data);
}

void WorldSceneBase::loadMvcTilePopup(std::string_view viewName, const Value& params) {
    closeTilePopup();
    _tilePopup = PageView::LoadPopup(viewName, params);
}

void WorldSceneBase::loadTilePopupDocument(std::string_view document, const Value& params) {
    closeTilePopup();
    _tilePopup = Popup::LoadModal(document, params);
}

// The popup is either a ViewModel or a UIDocument, depending on the loader used, and each kind is
// closed in its own way. The handle is weak, so the popup may already be gone; resetting it at the
// end makes a second call harmless.
void WorldSceneBase::closeTilePopup() {
    const Ref<Object> popup = _tilePopup.lock();
    if (const Ref<ViewModel> view = popup.as<ViewModel>())
        view->close();
    else if (const Ref<UIDocument> document = popup.as<UIDocument>())
        document->Close();
    _tilePopup.reset();
}

// Holding a popup is not enough: one that has been cleaned up or unloaded but still exists counts
// as not shown.
bool WorldSceneBase::isTilePopupShown() const {
    const Ref<Object> popup = _tilePopup.lock();
    if (const Ref<ViewModel> view = popup.as<ViewModel>())
        return !view->isCleanedUp();
    if (const Ref<UIDocument> document = popup.as<UIDocument>())
        return !document->IsUnloaded();
    return false;
}

// Hand-overs.

void WorldSceneBase::applyPostTeleport(int) {
    moveMapToCity();
    dirtyVisibleTiles();
}

void WorldSceneBase::rteCallbackAllianceMemberUpdated(const Value&) {
    dirtyVisibleTiles();
}

void WorldSceneBase::rteCallbackAllianceJoin(const Value&) {
    dirtyVisibleTiles();
}

void WorldSceneBase::setupArrowForTile(const Ref<WorldMapTile>& tile) {
    setupArrowForLocation(tile ? std::optional(tile->locationId) : std::nullopt);
}

// An empty location takes the hand away. Otherwise there is one hand, made on first use and moved
// from then on, so pointing at another tile does not add a second.
void WorldSceneBase::setupArrowForLocation(std::optional<WorldMapLocation::Id> locationId) {
    if (!locationId) {
        // The member is emptied before the node leaves its parent, so bobHand finds no hand
        // afterwards and the next call makes a new one.
        if (_hand)
            std::exchange(_hand, nullptr)->removeFromParent();
        return;
    }
    if (!_hand) {
        // Has a sprite of its own instead of a shared one, because the scale and rotation set here
        // would show on every node sharing it.
        const auto sprite = make<scenegraph::Sprite>(std::string(kHandImage));
        sprite->setScale({kHandScale, kHandScale, 1});
        // The art points left; a quarter turn points it down at the tile.
        sprite->setRotation(Quaternion({0, 0, 1}, std::numbers::pi / 2));
        _hand = make<scenegraph::SpriteNode>(sprite);
        _pointerLayer->addChild(_hand);
    }
    _hand->setPosition(locationToWorld(*locationId) + Vector3f(0, kHandRise, 0));
}

void WorldSceneBase::bobHand() {
    if (_hand)
        _handBob.advance(*_hand);
}

} // namespace veldrane
