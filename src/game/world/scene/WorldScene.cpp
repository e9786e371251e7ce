/*
 * Runs the world map as a scene: it gets the player in and out, sets up the camera, loads the
 * ground, and turns taps into popups, menus or missile targets. A controller supplies the player's
 * place and tells which land is known, so the entry points configure it before they activate the
 * scene. Beginning the scene builds the HUD and ending it drops the HUD again, which is why
 * methods that may run in between test for it. The frame update finishes what taps and scrolls
 * left waiting, such as a tile whose land has not arrived.
 */
#include "game/world/WorldScene.h"

#include "game/military/marches/EmpireMissile.h"
#include "game/military/marches/missiles/Missile.h"
#include "platform/app/ZRNotificationCenter.h"

#include "base/Log.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/ZRGraphics.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/render/prefabs/PrefabLoader.h"
#include "framework/render/prefabs/SceneObject.h"
#include "framework/scene/HudHooks.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/views/ViewModel.h"
#include "game/alliance/war/TerritoryManager.h"
#include "game/alliance/war/TerritoryOverlay.h"
#include "game/app/loading/LoadingScreen.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/hud/UINavMenu.h"
#include "game/world/PublicWorldController.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldUtils.h"
#include "game/world/commands/WorldMapPopupHelper.h"
#include "game/world/commands/WorldRadialMenu.h"
#include "game/world/icons/IconLayerManager.h"
#include "game/world/provinces/Province.h"
#include "game/world/scene/RandomWorldEffect.h"
#include "game/world/scene/WorldBar.h"
#include "game/world/scene/WorldCloudManager.h"
#include "game/world/scene/WorldSceneHud.h"
#include "game/world/scene/WorldSceneVariant.h"
#include "game/world/tiles/delegates/WorldTileDelegate.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/gfx/Window.h"
#include "platform/input/Events.h"
#include "platform/scenegraph/camera/Camera.h"
#include "platform/scenegraph/camera/Scrollers.h"
#include "platform/scenegraph/graph/Layer.h"
#include "platform/scenegraph/graph/LineStripNode.h"
#include "platform/scenegraph/graph/SpriteNode.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <utility>

namespace veldrane {

namespace {

// In map units the province covers x from 0 to W and y from 0 down to -H.
constexpr double W = WorldUtils::PROVINCE_PIXEL_WIDTH;
constexpr double H = WorldUtils::PROVINCE_PIXEL_HEIGHT;
constexpr std::string_view kQuadPrefab = "world_map_quad.qdpf";
constexpr std::string_view kWorldSprites = "brusk_world_sprites.qdpf";
constexpr std::string_view kBorderTexture = "vfx_resultscreen_combat_victory_line.png";

double radians(double degrees) {
    return degrees * std::numbers::pi / 180;
}

// The feature alone does not decide: a current city with a positive unlock_world_map bonus opens
// the map. While the feature is active and there is no current city, the map counts as locked.
bool worldMapLocked() {
    const Ref<City> city = City::current();
    return GameFeatureProvince::isActive("LockWorldMapFeature") &&
           (!city || city->getCityBonus("unlock_world_map") <= 0);
}

} // namespace

// The result is empty when there is no scene manager yet or when no WorldScene is found under the
// name, so callers have to test it.
Ref<WorldScene> WorldScene::GetInstance() {
    SceneManager* scenes = SceneManager::Existing();
    if (!scenes)
        return {};
    return Ref<WorldScene>(dynamic_cast<WorldScene*>(scenes->getScene(GetName()).get()));
}

// Puts the whole switch into one closure that is either run at once or handed to the loading
// screen. The closure holds its own reference to the controller, which therefore lives until the
// screen calls back. A locked map ends in a toast before any of this is set up.
void WorldScene::Enter(Ref<BaseWorldController> controller, std::optional<TileLocation> at,
                       WorldSceneTransition options) {
    if (worldMapLocked()) {
        PageView::Load("error_toast",
                       {{"content", localize("cannot_enter_worldmap_locked")}, {"passthrough_document", true}});
        return;
    }
    // Both callbacks of the loading screen carry a copy of the closure, so the flag is shared on
    // the heap: the first call enters the map and the second returns at the exchange. The scene is
    // tested before the flag is set, so a call that finds no scene leaves the entry open for the
    // later one.
    const auto entered = std::make_shared<bool>(false);
    const auto enter = [controller, at, entered] {
        const Ref<WorldScene> scene = GetInstance();
        if (!scene || std::exchange(*entered, true))
            return;
        // A map that shows already begins no scene anew, which would take the loading screen down.
        const bool shown = scene->isActiveScene();
        // Beginning the scene asks the controller for the player's place, so the controller has to
        // be set before the scene is made active.
        scene->Configure(controller);
        SceneManager::GetInstance().setActiveScene(std::string(GetName()));
        if (at)
            scene->moveMapToTile(*at);
        if (shown && LoadingScreen::IsShowing())
            LoadingScreen::CloseConfig(LoadingScreen::GetConfig("CITY_TO_WORLD"));
    };
    if (!options.show_transition) {
        enter();
        return;
    }
    // A loading screen taken down before its intro has ended still leaves the player on the map.
    LoadingScreen::LoadWithConfig(
        LoadingScreen::GetConfig("CITY_TO_WORLD"),
        {.onIntroCompleteCallback = enter, .onCloseCompleteCallback = [enter, closed = options.transition_closed_cb] {
             enter();
             if (closed)
                 closed();
         }});
}

void WorldScene::EnterLive() {
    PublicWorldController& live = LegacyPublicWorldController::GetInstance();
    const TileLocation home = live.getCurrentPlayerLocation();
    // The map the player comes back to stands where they left it; the first look at the live world starts at home.
    const Ref<WorldScene> scene = GetInstance();
    const bool seen = scene && scene->controller.get() == &live && scene->location.province_id > 0;
    // With no place given, Enter() leaves the camera where it is. That happens when the live map
    // has been seen before, and also when the player's home has no province yet.
    Enter(Ref<BaseWorldController>(&live), !seen && home.province_id > 0 ? std::optional(home) : std::nullopt,
          {.show_transition = true});
}

// The check of the active scene keeps a late call from pulling the player out of some other scene
// and into the city.
void WorldScene::Exit() {
    if (SceneManager::GetInstance().getActiveSceneName() == GetName())
        SceneManager::GetInstance().setActiveScene("City");
}

void WorldScene::OpenTo(const TileLocation& at) {
    const Ref<WorldScene> scene = GetInstance();
    if (!scene)
        return;
    // A controller that is already set stays, so the place is shown in the world that the scene
    // holds at the moment. Enter() differs in that it configures the scene with the controller it
    // is given.
    if (!scene->controller)
        scene->Configure(Ref<BaseWorldController>(&LegacyPublicWorldController::GetInstance()));
    SceneManager::GetInstance().setActiveScene(std::string(GetName()));
    scene->moveMapToTile(at);
}

Ref<WorldScene> WorldScene::Select(bool closePrevious) {
    const Ref<WorldScene> scene = GetInstance();
    // Home is looked up just for a scene that exists and has no controller yet. A valid home
    // therefore also means that the scene was found, which is why the lines below use it without
    // another test. A scene with a controller keeps its controller and its view.
    const TileLocation home = scene && !scene->controller
                                  ? LegacyPublicWorldController::GetInstance().getCurrentPlayerLocation()
                                  : TileLocation();
    const bool empty = home.province_id > 0;
    if (empty)
        scene->Configure(Ref<BaseWorldController>(&LegacyPublicWorldController::GetInstance()));
    SceneManager::GetInstance().setActiveScene(std::string(GetName()), closePrevious);
    if (empty)
        scene->moveMapToTile(home);
    return scene;
}

bool WorldScene::IsDigSiteV1(int tileType) {
    return tileType == WorldUtils::kObjectDigSiteV1;
}

SizeF WorldScene::adjustViewArea(double viewWidth, double viewHeight) {
    return {viewWidth, viewHeight};
}

WorldScene::WorldScene() : WorldSceneBase(std::string(GetName())) {
    showNavBar = true;
    showResBar = true;
    showChatBar = true;
    showWatchtowerAlert = false;
    // Nine copies of the ground form a grid of three by three, so the view still shows land when
    // it reaches past an edge of the middle one.
    for (const double x : {-W, 0.0, W}) {
        for (const double y : {-H, 0.0, H})
            loadQuadPrefab(x, y);
    }
    if (megaZoomIconsLayer)
        icon_layer_mgr = make<IconLayerManager>(megaZoomIconsLayer, highMegaZoomIconsLayer, *this);
    // The hand pointer goes away at a touch, but touches made while another scene is active leave
    // it alone.
    remove_hand_pointer_on_touch = ZRNotificationCenter::GetInstance().addObserver("global_touch", guard([this] {
                                                                                       if (isActiveScene())
                                                                                           setupArrowForTile({});
                                                                                   }));
}

WorldScene::~WorldScene() = default;

// Both loads answer through callbacks, so the nodes may be missing for a while after the
// constructor has run. That is why onUpdate() tests worldPropsNode before it moves it.
void WorldScene::loadQuadPrefab(double offsetX, double offsetY) {
    PrefabLoader::LoadPrefab(guard([this, offsetX, offsetY](const LoadedPrefab& loaded) {
                                 if (!loaded.node) {
                                     log::critical("worldPrefabLoadedCallback: prefabNode is nil!");
                                     return;
                                 }
                                 const auto transform = make<scenegraph::Node>();
                                 // A quarter turn about x swaps the prefab's y and z axes, so its
                                 // depth becomes the map's height. This is why the second
                                 // stretched axis of the scale is z and not y; its factor works
                                 // out at about 11.23.
                                 transform->setRotation(Quaternion({1, 0, 0}, radians(90)));
                                 transform->setScale({7.9875, 1.0, 7.9425 * 2 / std::sqrt(2.0)});
                                 transform->setPosition(Vector3f(offsetX, offsetY, 0) + MAP_OFFSET);
                                 // Both offsets are zero just for the middle copy, so the eight
                                 // round it get the overlay and the middle one stays as it is.
                                 if (offsetX != 0 || offsetY != 0) {
                                     const auto cover =
                                         make<scenegraph::SpriteNode>(getSharedSprite("world_tint_overlay.png"));
                                     cover->setPosition(transform->getPosition());
                                     cover->setScale({W / 50, H / 50, 0});
                                     prefabBackgroundNode->addChild(cover);
                                 }
                                 prefabBackgroundNode->addChild(transform);
                                 transform->addChild(loaded.node);
                                 setCameraZoom(cameraZoom);
                             }),
                             std::string(kQuadPrefab));
    if (_spritesRequested)
        return;
    // Set when the sprites are asked for, not when they arrive. The constructor calls this method
    // nine times, and the later calls would otherwise load the sprites again while the first
    // request is still under way.
    _spritesRequested = true;
    PrefabLoader::LoadPrefab(guard([this](const LoadedPrefab& loaded) {
                                 if (!loaded.node) {
                                     log::critical("worldSpritesLoadedCallback: prefabNode is nil!");
                                     return;
                                 }
                                 worldPropsNode = loaded.node;
                                 prefabBackgroundNode->addChild(worldPropsNode);
                             }),
                             std::string(kWorldSprites));
}

std::vector<RectF> WorldScene::coveredAreas() const {
    // A HUD without its implementation adds no areas, but the display's areas are still reported.
    std::vector<RectF> covered = hud && hud->hasImpl() ? hud->coveredAreas() : std::vector<RectF>();
    // The display's own pieces over the map, such as the chat's preview and the features' icons, cover it as much.
    const std::vector<RectF> display = HudHooks::GetInstance().coveredAreas();
    covered.insert(covered.end(), display.begin(), display.end());
    return covered;
}

// Needs a view height above zero, since the aspect divides by it. The camera is set up first, then
// the scroller that drives it, and last the zoom and the starting place, which need both.
void WorldScene::initCamera(double viewWidth, double viewHeight) {
    scenegraph::Camera& camera = *getCamera();
    // At this distance a lens of 45 degrees takes in exactly the view's height: for a height of
    // 1000 it is 500 / 0.4142, or about 1207.
    cameraHeight = (viewHeight / 2) / std::tan(radians(22.5));
    curCameraHeight = cameraHeight;
    const Ref<City> city = City::current();
    // Without a city, or with a province that is not known, the largest chunk count stands in for
    // both width and height.
    const Ref<Province> province = city ? Province::getProvinceInfo(city->province_id()) : Ref<Province>();
    previous_province_size = {double(province ? province->chunk_width() : WorldUtils::MAX_CHUNK_COLUMNS),
                              double(province ? province->chunk_height() : WorldUtils::MAX_CHUNK_COLUMNS)};
    cameraZoom = WorldSceneVariant::kCameraZoomDefault;
    const double aspect = viewWidth / viewHeight;
    // A window of 1600 by 800 has an aspect of 2, which gives a width of 8 * 1600 * 2 = 25600 and
    // a height of 12800.
    virtual_map_size = {std::floor(8 * viewWidth * aspect), std::floor(8 * viewWidth)};
    // The view keeps the window's shape: the height follows the width.
    virtual_map_size.h = std::floor(virtual_map_size.w / aspect);
    camera.setOrthographic(virtual_map_size, {0.5, 0.5}, -200000, 200000);
    // The camera's factor is the inverse of the zoom, so the limits swap places: the largest zoom
    // gives the smallest factor. A zoom of 4, for example, is a factor of 0.25.
    camera.setMinOrthoZoomFactor(1 / WorldSceneVariant::kCameraZoomMax);
    camera.setMaxOrthoZoomFactor(1 / WorldSceneVariant::kCameraZoomMin);
    camera.setMaxOrthoSize(virtual_map_size);
    // Lets the camera go half a province beyond each side: x from -W/2 to 1.5 W, and y from -1.5 H
    // to H/2.
    const RectF area{-W / 2, -H * 1.5, W * 2, H * 2};
    const TileLocation home = controller ? controller->getCurrentPlayerLocation() : TileLocation();
    const Vector3f start =
        locationToWorld(WorldMapLocation::IdFromParts(home.province_id, home.chunk_id, home.tile_id));
    scroller = make<scenegraph::OrthoScroller>(getCamera(), RectF(PointF(start.x, start.y), virtual_map_size), area,
                                               scenegraph::ScrollOptions{.zooming = true,
                                                                         .minZoom = WorldSceneVariant::kCameraZoomMin,
                                                                         .maxZoom = WorldSceneVariant::kCameraZoomMax});
    scroller->setDecelerateDuration(1.2);
    scroller->setDecelerateVelocityScale(0.3);
    scroller->setScrollWheelScaling(0.15);
    scroller->setMagnifyScaling(10);
    // Has to come after the scroller is made, because setCameraZoom() passes on the scroll scaling
    // only when there is a scroller to take it.
    setCameraZoom(cameraZoom);
    scroller->scrollTo({start.x, start.y, 0}, cameraZoom);
    scroller->setCameraPosition();
}

void WorldScene::setCameraZoom(double zoom) {
    cameraZoom = zoom;
    getCamera()->setOrthoZoomFactor(1 / zoom);
    if (scroller) {
        // The view is eight windows wide at zoom 1, so a finger moves the map by as much.
        scroller->setScrollScaling({virtual_map_size.w / gfx::Window::GetInstance().getFrame().size.w,
                                    virtual_map_size.h / gfx::Window::GetInstance().getFrame().size.h});
    }
}

bool WorldScene::onLoad() {
    // When the base fails to load, neither the icon layers nor the clouds are started.
    if (!WorldSceneBase::onLoad())
        return false;
    if (icon_layer_mgr)
        icon_layer_mgr->onLoad();
    world_cloud_mgr = make<WorldCloudManager>(*this, prefabBackgroundLayer);
    world_cloud_mgr->createCloud();
    return true;
}

void WorldScene::onUnload() {
    WorldSceneBase::onUnload();
    if (icon_layer_mgr)
        icon_layer_mgr->onUnload();
    if (world_cloud_mgr)
        world_cloud_mgr->shutdown();
    // Dropping the manager keeps onUpdate() from using it after the unload; the next onLoad()
    // makes a new one with new clouds.
    world_cloud_mgr.reset();
}

void WorldScene::onUpdate(double dt) {
    WorldSceneBase::onUpdate(dt);
    if (icon_layer_mgr) {
        icon_layer_mgr->onUpdate(dt);
        if (world_cloud_mgr)
            world_cloud_mgr->onUpdate();
        const int stages = static_cast<int>(WorldSceneVariant::ZOOM_STAGES.size());
        // True just from the last zoom stage on: with five stages, numbered 0 to 4, index 4 is
        // above 3 and index 3 is not. The count is turned into an int first, because subtracting
        // from an unsigned size could wrap round.
        const bool closeZoom = icon_layer_mgr->zoom_stage_index > stages - 2;
        // A fade starts on the frame in which the stage changes. Without the comparison to the
        // last frame's state it would be started again in every frame.
        if (closeZoom != is_close_zoom && random_effect) {
            if (closeZoom)
                random_effect->fadeIn();
            else
                random_effect->fadeOut();
        }
        is_close_zoom = closeZoom;
    }
    if (worldPropsNode && prefabBackgroundNode) {
        const Vector3f camera = getCameraPosition();
        const Vector3f background = prefabBackgroundNode->getPosition();
        // The node is a child of the background, so its position is relative to it. With the
        // camera at x 500 and the background at x 200 it gets 300, which puts it under the middle
        // of the view.
        worldPropsNode->setPosition({camera.x - background.x, camera.y - background.y, 10.0});
    }
    // Dividing by the zoom keeps the lines equally wide on the screen: at zoom 2 they are 2.5
    // units wide, but each unit is drawn twice as large as at zoom 1.
    updateBorderLines(5 / getZoomLevel());
    updateTerritory(dt);
    // Should the chunk not come within a few seconds, the tile's popup says that its land is not known yet.
    if (_tileAwaitingLand) {
        constexpr double kLandPatience = 3;
        // The wait ends early when the land is known and no chunk updates are pending, or else
        // after three seconds of frame time. Without a controller it lasts the full time.
        _landAwaited += dt;
        if ((controller && controller->knowsTileLand(_tileAwaitingLand->locationId) &&
             !controller->hasPendingChunkUpdates()) ||
            _landAwaited >= kLandPatience) {
            // The tile is taken out of the member before it is opened, so the next frame does not
            // open it again.
            const Ref<WorldMapTile> tile = std::move(_tileAwaitingLand);
            _tileAwaitingLand = nullptr;
            openTile(tile);
            // The popup came up because the patience ran out, not because the land arrived. The id
            // is kept so that the block below can open the popup anew once the land is known.
            if (!controller || !controller->knowsTileLand(tile->locationId))
                _popupAwaitingLand = tile->locationId;
        }
    }
    // The land that comes later changes the popup still open: what the tile offers is judged again.
    if (_popupAwaitingLand && controller && controller->knowsTileLand(*_popupAwaitingLand) &&
        !controller->hasPendingChunkUpdates()) {
        // The tile is looked up again by its id, since it may no longer be held by now. The popup
        // is replaced just when one is still shown, so a popup that the player has closed does not
        // come back.
        const Ref<WorldMapTile> tile = getWorldTile(*_popupAwaitingLand);
        _popupAwaitingLand.reset();
        if (tile && isTilePopupShown()) {
            closeTilePopup();
            openTile(tile);
        }
    }
    // A highlighted target that the camera is travelling to waits until the scrolling has ended;
    // without a scroller it counts as reached at once.
    if (_targetHighlight && _targetHighlight->arriving && (!scroller || !scroller->isScrolling()))
        arriveAtTarget();
    // The bar names the place in the middle of the view as the map moves, whether or not its tile is held, as when the
    // icon layers show the map.
    if (location.province_id > 0) {
        const Vector3f camera = getCameraPosition();
        // The edges at 0 belong to the province, and those at W and -H to its neighbours. While
        // the middle of the view lies outside, the bar keeps the last place it named.
        const bool inProvince = camera.x >= 0 && camera.x < W && camera.y <= 0 && camera.y > -H;
        const WorldMapLocation::Id centre = gridToLocation(convertWorldPosToLocation(camera));
        if (inProvince && centre != _shownCentre) {
            // Remembering the place limits the updates to frames in which the middle of the view
            // moves to another tile. onBeginScene() sets it to 0 to force a fresh update.
            _shownCentre = centre;
            const LocationParts parts = WorldMapLocation::PartsFromId(centre);
            updateCoordinateBar(TileLocation{parts.province_id, parts.chunk_id, parts.tile_id});
            // While a missile is aimed and no target is chosen, its area follows the middle of the view.
            if (target_missile && !target_tile_data.isTable())
                ZRNotificationCenter::GetInstance().post(
                    Missile::UPDATE_SELECT_MODE_OVERLAY_WHEN_SCROLLING,
                    {{"province_id", parts.province_id}, {"chunk_id", parts.chunk_id}, {"tile_id", parts.tile_id}});
        }
    }
}

void WorldScene::updateTerritory(double dt) {
    if (!WorldSceneVariant::hasTerritoryManager)
        return;
    TerritoryManager& territory = TerritoryManager::GetInstance();
    // The offset is optional so that a missing background differs from one at the origin; its
    // coming or going is passed on as a change.
    const std::optional<Vector2f> background =
        prefabBackgroundNode
            ? std::optional(Vector2f{prefabBackgroundNode->getPosition().x, prefabBackgroundNode->getPosition().y})
            : std::nullopt;
    // A new province is handed over together with the offset, so setWorldOffset() is needed just
    // when the background moves within the same province. Where the province's size is not known,
    // the default chunk counts are used.
    if (location.province_id > 0 && location.province_id != _territoryProvince) {
        _territoryProvince = location.province_id;
        const Ref<Province> province = Province::getProvinceInfo(location.province_id);
        territory.onProvinceChange({location.province_id,
                                    province ? province->chunk_width() : WorldUtils::DEFAULT_PROVINCE_CHUNK_WIDTH,
                                    province ? province->chunk_height() : WorldUtils::DEFAULT_PROVINCE_CHUNK_HEIGHT},
                                   background);
    } else if (background != _territoryOffset) {
        territory.setWorldOffset(background);
    }
    _territoryOffset = background;
    territory.onUpdate(dt);
    TerritoryOverlay::update(*this);
}

// Draws two parallel lines outside each of the four sides, measured from the middle of the
// province. As d is both the line width and the unit of distance, a d of 5 makes the inner line
// cover 2.5 to 7.5 units from the edge and the outer one 17.5 to 22.5. The lines run well past the
// corners, so those of neighbouring sides cross.
void WorldScene::updateBorderLines(double d) {
    updateBorderLine(0, d, {-W / 2 - d, -2 * H}, {-W / 2 - d, 2 * H});
    updateBorderLine(1, d, {-W / 2 - 4 * d, -2 * H}, {-W / 2 - 4 * d, 2 * H});
    updateBorderLine(2, d, {W / 2 + d, -2 * H}, {W / 2 + d, 2 * H});
    updateBorderLine(3, d, {W / 2 + 4 * d, -2 * H}, {W / 2 + 4 * d, 2 * H});
    updateBorderLine(4, d, {-2 * W, -H / 2 - d}, {2 * W, -H / 2 - d});
    updateBorderLine(5, d, {-2 * W, -H / 2 - 4 * d}, {2 * W, -H / 2 - 4 * d});
    updateBorderLine(6, d, {-2 * W, H / 2 + d}, {2 * W, H / 2 + d});
    updateBorderLine(7, d, {-2 * W, H / 2 + 4 * d}, {2 * W, H / 2 + 4 * d});
}

// The id is the line's place in border_lines, from 0 to 7. A line is created at its first use and
// kept, while its points and width are set again on each call because the background and the zoom
// may have changed.
void WorldScene::updateBorderLine(int id, double d, Vector2f from, Vector2f to) {
    Ref<scenegraph::LineStripNode>& line = border_lines[static_cast<std::size_t>(id)];
    if (!line) {
        line = make<scenegraph::LineStripNode>();
        line->setTextureScale(8);
        line->setTexture(kBorderTexture);
        line->setVisible(true);
        line->setBillboardAxis({0, 0, 1});
        line->setColor({255, 255, 255, 130});
    }
    // The icon layers empty their engine layer when they unload, and the lines come back with the next frame.
    if (!line->getParent() && megaZoomIconsLayer)
        megaZoomIconsLayer->addChild(line);
    const Vector3f base = prefabBackgroundNode->getPosition() + MAP_OFFSET;
    line->setPoints({base + Vector3f(from.x, from.y, 0), base + Vector3f(to.x, to.y, 0)});
    line->setWidth(d);
}

void WorldScene::onBeginScene() {
    WorldSceneBase::onBeginScene();
    if (LoadingScreen::IsShowing())
        LoadingScreen::CloseConfig(LoadingScreen::GetConfig("CITY_TO_WORLD"));
    // The armies are gathered before the HUD is loaded, because it takes them as an argument. With
    // no current empire it starts with an empty list.
    std::map<std::string, Value> armies;
    if (const Ref<Empire> empire = Empire::current()) {
        armies = getArmiesFromUser(empire->user_id());
        all_marching_armies_by_user[empire->user_id()] = armies;
    }
    if (world_bar)
        world_bar->setStaminaBarVisibility(true);
    hud = WorldSceneHud::Load(*this, armies, getCurrentPlayerLocation().location);
    // The new page starts on the player's place: the next frame names the middle of the view again, even where the
    // view came back to a place whose tile is not yet held.
    _shownCentre = 0;
    // Must follow the loading of the HUD, since without one the place would not be passed to its
    // components.
    updateCoordinateBar();
    random_effect = make<RandomWorldEffect>(*this, megaZoomIconsLayer);
    UINavMenu::GetInstance().setToggleByClass("city");
    // A target mode that was chosen before the map opened is announced once the HUD has been
    // loaded.
    if (target_missile)
        ZRNotificationCenter::GetInstance().post(Missile::SHOW_WORLD_BAR_IN_SELECT_TARGET_MODE,
                                                 {{"slot_id", target_missile->slot_id()}});
}

void WorldScene::onEndScene() {
    WorldSceneBase::onEndScene();
    // A tile tapped before its land came opens nothing once the map is left.
    _tileAwaitingLand = nullptr;
    _popupAwaitingLand.reset();
    // Leaving the map ends the aiming.
    if (target_missile)
        cancelMissileAiming();
    if (hud) {
        // Marches and the search panel are put away while the HUD is still open; it is closed and
        // released further down.
        hud->unloadMarches();
        hud->tryCloseSearchPanel();
    }
    if (world_bar)
        world_bar->setTopContainerVisibility(true);
    if (hud)
        hud->close();
    // With the reference gone, calls that arrive while the map is closed, such as a march being
    // added or removed, skip the HUD.
    hud.reset();
    WorldRadialMenu::CloseMenu({}, true);
    if (random_effect)
        random_effect->shutdown();
    random_effect.reset();
    // A highlight does not outlast the map: the hand would point at nothing on the next visit.
    _targetHighlight.reset();
    setupArrowForTile({});
    UINavMenu::GetInstance().setToggleByClass("world");
}

void WorldScene::onCursorDown(const input::Cursor& cursor) {
    if (WorldRadialMenu::IsMenuOpen())
        WorldRadialMenu::OnCursorDown(cursor);
    WorldSceneBase::onCursorDown(cursor);
    // A new touch takes away the zoom icon of the last tap, whose button would still lead to the
    // old place.
    if (const Ref<ViewModel> icon = icon_doc.as<ViewModel>())
        icon->close();
    icon_doc.reset();
}

void WorldScene::onCursorUp(const input::Cursor& cursor) {
    if (WorldRadialMenu::IsMenuOpen())
        WorldRadialMenu::OnCursorUp(cursor);
    WorldSceneBase::onCursorUp(cursor);
    if (hud && hud->hasImpl())
        hud->tryCloseSearchPanel();
}

void WorldScene::onCursorMove(const input::Cursor& cursor) {
    // A move that the menu takes for itself does not reach the base, unlike the down and up
    // events, which go to both.
    if (WorldRadialMenu::OnCursorMove(cursor))
        return;
    WorldSceneBase::onCursorMove(cursor);
}

// Handles a tap in order of precedence: an open radial menu uses it up, then the far zoom offers
// to come closer, then a march under the finger is tried, and last the tile itself.
void WorldScene::onCursorPress(const input::Cursor& cursor) {
    if (WorldRadialMenu::IsMenuOpen()) {
        WorldRadialMenu::OnCursorPress(cursor);
        WorldRadialMenu::CloseMenu({}, false);
        return;
    }
    // A tap on the map lets go of the march that the camera follows, as a drag does: what it picks and what it opens
    // stay where the player tapped.
    follow_army_key.clear();
    const gfx::Window& window = gfx::Window::GetInstance();
    const PointF point = window.deviceToWindow(cursor.changedLocation);
    const SizeF frame = window.getFrame().size;
    // The tile is picked by fractions of the window: a tap at 400, 150 in a window of 1600 by 600
    // becomes 0.25, 0.25.
    const std::optional<WorldMapLocation::Id> hit = pickTile({point.x / frame.w, point.y / frame.h});
    if (!hit)
        return;
    if (mega_zoom_mode) {
        showZoomFocusIcon(point, *hit);
        return;
    }
    const Ref<WorldMapTile> tile = getWorldTile(*hit);
    // Marches are asked first, because one may pass over the tapped tile and would otherwise be
    // out of reach.
    if (checkForArmyClick(tile ? tile->data.overlay() : 0, point, tile))
        return;
    if (tile)
        selectTile(tile);
    // Gets the id rather than the tile, so it also hears of taps on places whose tile is not held.
    onTargetTapped(*hit);
}

// Shows a button at the tapped point that moves the map to the picked tile. Moving is left to the
// button's action, so the tap itself does not change the view.
void WorldScene::showZoomFocusIcon(PointF tapPoint, WorldMapLocation::Id target) {
    const auto action = guard([this, target] {
        const LocationParts parts = WorldMapLocation::PartsFromId(target);
        moveMapToTile(location.province_id, parts.chunk_id, parts.tile_id, {}, true, true);
        if (const Ref<ViewModel> icon = icon_doc.as<ViewModel>())
            icon->close();
        icon_doc.reset();
    });
    Ref<ViewModel> icon = icon_doc.as<ViewModel>();
    if (!icon) {
        icon = PageView::Load("any_icon", {{"icon", "wm_zoomfocus_icon.png"}, {"on_click", Value::function(action)}});
        icon_doc = icon;
    } else {
        // An icon that is still open is used again, but its old action holds the earlier target
        // and has to be replaced.
        icon->getParams().set("on_click", Value::function(action));
    }
    if (icon) {
        const double scale = ZRGraphics::getContentScale();
        // The tap is in window units and the icon in scaled ones, and half the icon's size centres
        // it: a tap at x 100 with a scale of 2 and an icon 40 wide gives 200 - 20 = 180.
        icon->set("left", tapPoint.x * scale - icon->get("width").number() / 2);
        icon->set("top", tapPoint.y * scale - icon->get("height").number() / 2);
    }
}

void WorldScene::selectTile(const Ref<WorldMapTile>& tile) {
    if (!tile)
        return;
    // While a missile is aimed, a tap chooses its target and opens nothing else.
    if (target_missile) {
        // Once this holds a table, onUpdate() stops moving the missile's area along with the
        // middle of the view.
        target_tile_data = tile->data.values();
        ZRNotificationCenter::GetInstance().post(Missile::UPDATE_CONFIRM_MODE_OVERLAY, {{"tile", target_tile_data}});
        return;
    }
    if (tile->delegate)
        tile->delegate->onTouch(*tile);
    // An empty tile whose chunk has not come yet may turn out to hold something, or to lie on land that takes no city:
    // what it offers waits a moment for the kingdom's answer.
    _tileAwaitingLand = nullptr;
    // A new tap replaces whatever an earlier one was waiting for, so just the latest tile can
    // still open or renew a popup.
    _popupAwaitingLand.reset();
    // A tile that already offers an action opens at once, even if its land is not known. Just one
    // with nothing on it waits, and onUpdate() opens it later.
    if (controller && WorldMapPopupHelper::GetActionType(*tile) == WorldMapTileData::Type::None &&
        (!controller->knowsTileLand(tile->locationId) || controller->hasPendingChunkUpdates())) {
        _tileAwaitingLand = tile;
        _landAwaited = 0;
        return;
    }
    openTile(tile);
}

// Some tiles have a popup of their own, given either by a document or, when the document's name is
// empty, by a view. The others get the radial menu.
void WorldScene::openTile(const Ref<WorldMapTile>& tile) {
    if (const std::optional<WorldMapPopupHelper::InstantPopup> popup =
            WorldMapPopupHelper::GetInstantPopupData(*tile)) {
        if (popup->document.empty())
            loadMvcTilePopup(popup->view, popup->params);
        else
            loadTilePopupDocument(popup->document, popup->params);
        return;
    }
    WorldRadialMenu::LoadForTile(tile);
}

void WorldScene::addMarchingArmy(const std::string& key, const Value& march) {
    WorldSceneBase::addMarchingArmy(key, march);
    // The call carries no march, so it comes after the base has taken in the change.
    if (hud)
        hud->updateMarches();
}

void WorldScene::removeMarchingArmy(const std::string& key) {
    WorldSceneBase::removeMarchingArmy(key);
    if (hud)
        hud->updateMarches();
}

void WorldScene::moveMapToTile(int province_id, int chunk_id, int tile_id, std::optional<std::string> follow_army,
                               bool resetZoom, bool smooth_scroll, Vector3f world_pos_offset) {
    WorldSceneBase::moveMapToTile(province_id, chunk_id, tile_id, std::move(follow_army), resetZoom, smooth_scroll,
                                  world_pos_offset);
    // Names the destination at once, also when the camera scrolls there smoothly. On the way,
    // onUpdate() names the places that pass through the middle of the view.
    updateCoordinateBar(TileLocation{province_id, chunk_id, tile_id});
}

// Without a tile the one in the middle of the view is used. If that is not held either, the HUD's
// components keep what they show.
void WorldScene::updateCoordinateBar(std::optional<TileLocation> tile) {
    WorldSceneBase::updateCoordinateBar(tile);
    if (!hud)
        return;
    if (tile) {
        hud->updateComponents(*tile);
    } else if (const Ref<WorldMapTile> centre = getCenterTile()) {
        hud->updateComponents({centre->province_id, centre->chunk_id, centre->tile_id});
    }
}

WorldScene::PlayerLocation WorldScene::getCurrentPlayerLocation() const {
    const TileLocation at = controller ? controller->getCurrentPlayerLocation() : TileLocation();
    // Turns the chunk and the tile within it into the coordinates that players see, and returns
    // them beside the raw place.
    const auto [x, y] = WorldUtils::getTileCoordsVisualXY(at.chunk_id, at.tile_id);
    return {x, y, at};
}

// The target is cleared before the notice is posted, so an observer that looks at the scene finds
// no missile aimed any more.
void WorldScene::cancelMissileAiming() {
    target_missile = {};
    target_tile_data = {};
    ZRNotificationCenter::GetInstance().post(Missile::CANCEL_WORLD_BAR_IN_SELECT_TARGET_MODE);
}

// Each press undoes one thing. With a missile aimed and the menu open, the first press ends the
// aiming, the second closes the menu, and the third goes on to the base.
bool WorldScene::onBackPressed() {
    if (target_missile) {
        cancelMissileAiming();
        return false;
    }
    if (WorldRadialMenu::IsMenuOpen()) {
        WorldRadialMenu::CloseMenu({}, false);
        return false;
    }
    return WorldSceneBase::onBackPressed();
}

SoundEntry WorldScene::getSceneMusic() const {
    return Sounds::cityMusic;
}

} // namespace veldrane
