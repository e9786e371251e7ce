/*
 * Runs the city map scene: it builds the layers, loads the tile map, and keeps slots, sprites and
 * the camera up to date. Its work is split over two lifetimes. onLoad sets up the map and the
 * record listeners, which last until onUnload; onBeginScene starts the timer, the city listener
 * and the march observer, which onEndScene stops again. CitySceneVariant is called at each stage
 * to adapt the scene. shutdown ends it for good by dropping the map and layers.
 */
#include "game/cityscene/map/MapScene.h"

#include "base/Log.h"
#include "framework/net/RTE.h"
#include "framework/scene/GameSceneUtils.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/UINavScene.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/cityscene/CityDepth.h"
#include "game/cityscene/CitySceneContext.h"
#include "game/cityscene/actors/CitySceneStateVariant.h"
#include "game/cityscene/actors/CityVehicle.h"
#include "game/cityscene/settings/CitySceneVariant.h"
#include "game/military/heroes/CapturedHero.h"
#include "game/world/LevelPlaque.h"
#include "game/world/WorldScene.h"
#include "platform/rml/Document.h"
#include "platform/scenegraph/camera/Scrollers.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "platform/scenegraph/map/TileMap.h"

#include <algorithm>

namespace veldrane {

using namespace scenegraph;

MapScene::MapScene(std::string name, std::string mapFile)
    : QelvaneScene(name.empty() ? std::string(City::GetSceneName()) : std::move(name)), mapName(std::move(mapFile)),
      levelSprites(std::make_unique<LevelSprites>()) {
    getZRObj()->setIsometric(true);
    showTimers = showGifts = showBuffs = showGameEvent = showGameEventButtons = true;
    showAllianceHelpHotkey = showPrizeCaveHotKey = showWatchtowerAlert = true;
    showNavBar = showResBar = showRecommendedQuest = showHowtoplay = showProvinceBonusIcon = showChatBar = true;

    // Runs after the display flags are set, so whatever the variant changes in them stands.
    CitySceneVariant::onInit(*this);
    map = make<TileMap>(mapName, getName());
    createLayers();
    addLight(GameSceneUtils::CreateGroundLight(), 0);
    addLight(GameSceneUtils::CreateSunLight(), 1);
}

// Stands in this file, where LevelSprites is complete, as unique_ptr needs in order to delete it.
MapScene::~MapScene() = default;

void MapScene::createLayers() {
    int order = 0;
    const auto add = [&](SortMode sortMode, gfx::BlendFactor source) {
        // The order is raised before use, so layers count from 1: sprite layers first, then the
        // overlay, and text with the highest number.
        const auto layer = make<Layer>(LayerOptions{.sortMode = sortMode, .order = ++order, .blend = {source}});
        addLayer(layer);
        return layer;
    };
    for (Ref<Layer>& layer : spriteLayers)
        layer = add(SortMode::BackToFrontZ, MapConstantsVariant::SPRITE_LAYER_BLEND_TYPE);
    overlayLayer = add(SortMode::BackToFrontZ, gfx::BlendFactor::One);
    textLayer = add(SortMode::None, gfx::BlendFactor::SourceAlpha);
}

bool MapScene::onWorldSceneContext() {
    const Ref<SceneBase> active = SceneManager::GetInstance().getActiveScene();
    if (!active)
        return false;
    // The navigation scene counts too when it was entered from the world scene.
    return active->getName() == WorldScene::GetName() ||
           (active->getName() == UINavScene::GetName() && active->last_scene == WorldScene::GetName());
}

bool MapScene::onLoad() {
    CitySceneStateVariant::setPaletteVariant(CitySceneConstantsVariant::DefaultTheme.palette);
    if (!QelvaneScene::onLoad())
        return false;

    loadMap();
    cxt = createParticleContext();
    initTiles();
    CitySceneVariant::onCalculateMapDimensions(*this);
    setUpCamera();
    const double height = map_scroll_max.y - map_scroll_min.y;
    CityDepth::GetInstance().max = map_scroll_max.y;
    // Stays positive even for a map without height. Scroll bounds from -300 to 900 give a maximum
    // of 900 and a range of 1200.
    CityDepth::GetInstance().range = height > 0 ? height : 1;
    setUpScroller();
    loadCityBar();

    // The listener set up next reports only later changes, so buildings that already exist are
    // placed here.
    for (const Ref<SyncedBuilding>& building : SyncedBuilding::GetAll())
        updateSlot(building->slot());
    listenToRecords();
    moveCameraToStart();
    state.clear();
    initSprites();
    resetCity();
    cityUpdateCallback(City::current().get());
    return true;
}

void MapScene::listenToRecords() {
    _whileLoaded += SyncedBuilding::_addListener([this](const SyncedBuilding::Notice& notice) {
        // A notice can come without a record, and then there is no slot to update.
        if (notice.record)
            updateSlot(notice.record->slot());
    });
    _whileLoaded += CapturedHero::_addListener([this] { updateCaptureState(); });
}

void MapScene::listenToCity() {
    // Connected only between onBeginScene and onEndScene, unlike the record listeners, which last
    // as long as the scene is loaded.
    if (const Ref<City> city = City::current())
        _cityListener = city->_addUpdateListener([](City& updated) { cityUpdateCallback(&updated); });
}

void MapScene::loadMap() {
    map->load();
    map->prepareForRendering();
}

void MapScene::unloadMap() {
    CitySceneStateVariant::clearStateVariant(*this);
    removeSprites();
    removeTiles();
    clearTheme();
    map->unload();
}

void MapScene::initSprites() {
    removeSprites();
    for (const MapSprite& source : map->getSprites()) {
        log::info("Add Sprite: %s", source.texture);
        const auto sprite = make<Sprite>(source.texture);
        if (source.dimensions)
            sprite->setDimensions(*source.dimensions);
        const auto node = make<SpriteNode>(sprite);
        // The depth is derived from y, so that the back-to-front layers sort sprites by their
        // place on the map.
        node->setPosition({source.position.x, source.position.y, getAdjustedDepthForY(source.position.y)});
        (skyLayer ? skyLayer : spriteLayers.front())->addChild(node);
        sortSprites.push_back(node);
    }
}

void MapScene::removeSprites() {
    sortSprites.clear();
}

void MapScene::onBeginScene() {
    // Made current before the base class and the variant begin, so that their code already finds
    // this scene.
    CitySceneContext::setCurrent(*this);
    QelvaneScene::onBeginScene();
    CitySceneVariant::onBeginCitySceneVariant(*this);
    placeTimers();
    updateRenderBuildings();
    if (debugCityPolish)
        showPolishActors();

    _cityUpdateTimer = make<ZRTimer>(1.0, true, [this] { periodicUpdate(); });
    // Follows the first updateRenderBuildings, so updates from the city meet a scene that is
    // already filled.
    listenToCity();
    if (city_bar)
        addCityBarListeners();
    _armyArrivedRteObserver = RTE::addObserver(
        "EVENT_MARCH_ARRIVED", [this](const std::string&, const Value& payload) { armyArrived(payload); });

    applyHideEverything();
    applyTheme();
    takeOverResourceBar();
    endBuildingEditMode();
    adaptBuffIcons();
}

void MapScene::onEndScene() {
    clearTheme();
    QelvaneScene::onEndScene();
    CitySceneVariant::onEndCitySceneVariant();
    _cityUpdateTimer.cancel();
    _cityListener.disconnect();
    if (city_bar)
        removeCityBarListeners();
    _armyArrivedRteObserver.disconnect();
    if (_scroller)
        _scroller->cancelScroll();
    endBuildingEditMode();
    handBackResourceBar();
}

void MapScene::onUpdate(double dt) {
    QelvaneScene::onUpdate(dt);
    map->process(dt);
    processBlinkingTiles(dt);
    if (isColorTransitioning())
        updateCityColor(dt);
    processCamera(dt);
    CitySceneVariant::onCitySceneUpdate(*this, dt);
}

void MapScene::updateSceneObjectPositions(Actors& actors) {
    // erase_if applies the test exactly once to each actor, so it can also do the work: a finished
    // vehicle is freed and dropped, any other has its depth corrected.
    std::erase_if(actors, [](const Ref<CityVehicle>& actor) {
        if (actor->isFinished())
            actor->free();
        else
            actor->adjustYPosition();
        return actor->isFinished();
    });
}

void MapScene::onDraw(Camera& camera) {
    // Map and scene layers are interleaved, each scene layer over the map layer of the same index.
    // With 3 map layers and 5 scene layers there are five passes, and highlights come on top.
    for (int index = 0; index < std::max(map->getNumLayers(), getNumLayers()); ++index) {
        map->drawLayer(camera, index);
        if (index < getNumLayers())
            onDrawLayers(camera, index, index);
    }
    drawHighlights(camera);
    CitySceneVariant::onCitySceneDraw(camera);
}

void MapScene::onUnload() {
    QelvaneScene::onUnload();
    levelSprites->clear();
    for (const Ref<Layer>& layer : spriteLayers)
        layer->removeAllChildren();
    textLayer->removeAllChildren();
    unloadMap();

    _cameraMove.reset();
    _onCameraArriveCallback = nullptr;
    _scroller.reset();
    if (city_bar)
        std::exchange(city_bar, nullptr)->Close();
    cxt.reset();
    _whileLoaded.clear();
    _cityListener.disconnect();
}

void MapScene::shutdown() {
    // The map doubles as the sign that the scene is still up, which makes a second call do
    // nothing.
    if (!map)
        return;
    unload();
    unloadMap();
    map.reset();
    _battleEndTimer.cancel();
    _battleStateTimer.cancel();
    _stateTimer.cancel();

    CitySceneVariant::onFinalize(*this);
    for (Ref<Layer>& layer : spriteLayers)
        removeLayer(std::exchange(layer, nullptr));
    removeLayer(std::exchange(overlayLayer, nullptr));
    removeLayer(std::exchange(textLayer, nullptr));
}

} // namespace veldrane
