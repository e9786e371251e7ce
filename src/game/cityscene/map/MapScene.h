#pragma once

#include "framework/scene/Blinker.h"
#include "game/cityscene/CityState.h"
#include "game/cityscene/settings/CitySceneConstantsVariant.h"
#include "game/scene/QelvaneScene.h"
#include "platform/app/ZRTimer.h"

#include <array>
#include <map>
#include <memory>

namespace veldrane {

namespace scenegraph {
class CompositeSprite;
class OrthoScroller;
class ParticleNode;
class SpriteNode;
class TileMap;
} // namespace scenegraph

class BuildingSlot;
class City;
class CityVehicle;
struct LevelSprites;
class RenderBuilding;
class SyncedBuilding;

/// A city on its isometric map, with one render building for each slot, kept in step with the synced buildings.
/// See docs/city-scene.md.
class MapScene : public QelvaneScene {
public:
    using Actors = std::vector<Ref<CityVehicle>>;
    using RenderBuildings = std::vector<Ref<RenderBuilding>>;

    /// Posted after every `resetCity`.
    static constexpr std::string_view CITY_REFRESHED = "CityScene_CityRefreshedNotification";
    static constexpr int kNoFocus = -1;

    /// An empty name stands for "City".
    MapScene(std::string name, std::string mapFile);
    ~MapScene() override;

    /// Whether the world map is shown, or a page that was opened from it.
    static bool onWorldSceneContext();

    bool onLoad() override;
    void onBeginScene() override;
    void onUpdate(double dt) override;
    void onDraw(scenegraph::Camera& camera) override;
    void onEndScene() override;
    void onUnload() override;
    /// Lets go of the map and the layers for good.
    void shutdown();

    std::string mapName;
    Ref<scenegraph::TileMap> map;
    /// By slot. They exist from load to unload.
    std::map<int, Ref<RenderBuilding>> renderBuildings;
    /// Never empty.
    std::unique_ptr<LevelSprites> levelSprites;
    std::vector<Ref<scenegraph::SpriteNode>> sortSprites;
    Ref<scenegraph::ParticleContext> cxt;
    /// By the layer id of a building. Actors walk on the first.
    std::array<Ref<scenegraph::Layer>, 8> spriteLayers;
    /// Plaques and upgrade arrows.
    Ref<scenegraph::Layer> overlayLayer;
    /// Hammers and slot labels.
    Ref<scenegraph::Layer> textLayer;

    // Filled in by CitySceneVariant

    Vector3f startCamPos;
    double startCamZoomedPct = 0;
    Vector2f map_scroll_min, map_scroll_max;
    Ref<scenegraph::Layer> skyLayer;
    /// Each is all that its layer holds.
    Ref<scenegraph::ParticleNode> groundEffectsLayer, buildingEffectsLayer, skyEffectsLayer;

    // Filled in by CitySceneStateVariant

    Actors humans, vehicles, attackers, scouts;
    /// Runs while a trade's arrival plays on the market.
    ScopedTimer tradePlaying;

    // Slots

    void addToRenderLayer(RenderBuilding& building);
    void removeFromRenderLayer(RenderBuilding& building);
    /// A building that is hidden also becomes an empty slot.
    void toggleRenderBuilding(RenderBuilding& building, bool show);
    void toggleDebugSlots(bool on);
    /// Drops the actors that have finished and sorts the others in.
    static void updateSceneObjectPositions(Actors& actors);

    /// Brings the slot's art in line with the building that the city has there.
    void updateSlot(int slotId);
    void updateRenderBuildings();
    void resetCity();
    void handleSlots();
    void updateCaptureState();
    void periodicUpdate();

    static Ref<SyncedBuilding> getCityBuilding(int slotId);
    static Ref<SyncedBuilding> getBuildingBySlotId(int slotId);
    static const BuildingSlot* getBuildingSlot(int slotId);
    Ref<RenderBuilding> getRenderSlotById(int slotId) const;
    /// Of several matches, the look-ups give the lowest slot.
    std::optional<int> getRenderSlotByUID(std::string_view uid, std::optional<int> maxLevel = {},
                                          bool noConstruction = false) const;
    RenderBuildings getRenderBuildingsByUID(std::string_view uid, std::optional<int> maxLevel = {},
                                            bool noConstruction = false) const;
    std::optional<int> getavailableSlotBySlotLocation(std::string_view location) const;
    int getavailableSlotCount(std::string_view location) const;
    std::optional<int> getConstructingBuildingSlotId() const;

    // The heads-up display

    /// In pixels.
    double getBarOffset() const;
    /// In points.
    double _calcTopBarHeight() const;
    void addCityBarListeners();
    void removeCityBarListeners();
    void disableSale();
    void enableSale();

    Ref<rml::Document> city_bar;

    // States, themes and colours

    /// Has the scene that began last show what the city's last fight calls for.
    static void cityUpdateCallback(const City* city);
    void updateState(std::string_view name, bool withTransition, bool force = false);
    void cycleCityStates();
    void updateBuildingForState(RenderBuilding& building) const;
    void updateAllBuildingState(std::string_view artState, bool on);
    void armyArrived(const Value& march);

    static const CityTheme& GetCurrentTheme();
    /// False for an unknown name, and on the player's first login, when the theme's art may be missing.
    bool setTheme(std::string_view name);
    void applyTheme();
    void clearTheme();

    void transitionCityToColor(const CityTint& tint);
    bool isColorTransitioning() const;
    /// What the last transition leads to.
    ColorB nextBuildingColor() const { return _nextTint ? _nextTint->building : ColorB(255, 255, 255); }
    void updateCityColor(double dt);
    void setCityColor(const ColorB& cityColor, const ColorB& buildingColor);
    /// What takes the building colour.
    RenderBuildings getActors() const;

    /// One of the names in `CityState`; empty when the next state is to be applied whatever it is.
    std::string state{CityState::kDefaultStateStr};
    /// Ignores the city's updates and shows a battle.
    bool debugCityPolish = false;

    // Highlights. The flashes and the tutorial's pulse share one target; any number of buildings may flicker.

    void setTargetBuilding(const Ref<RenderBuilding>& building, const ColorB& color);
    void startFlashOnSlot(int slotId);
    void setInstantUpgradeEffect(int slotId);
    void startBlinkingOnTile(int slotId);
    void endBlinkingOnTile();
    double getBlinkingPercent() const;
    void processBlinkingTiles(double dt);
    /// A slot that flickers already keeps its colour. Returns the slot.
    int flickerOnSlot(int slotId, const ColorB& color = {64, 128, 0});
    void endFlicker(int slotId);
    void endAllFlickers();
    std::optional<ColorB> getFlickerColor(int slotId) const;

    Ref<RenderBuilding> targetBuilding;

    // Touches and the tutorial

    bool onClaimCursor(const input::Cursor&) override { return true; }
    void onCursorDown(const input::Cursor& cursor) override;
    void onCursorAdd(const input::Cursor& cursor) override { MapScene::onCursorDown(cursor); }
    void onCursorRemove(const input::Cursor& cursor) override { MapScene::onCursorDown(cursor); }
    void onCursorMove(const input::Cursor& cursor) override;
    void onCursorUp(const input::Cursor& cursor) override;
    void onCursorScroll(const input::Cursor& cursor) override;
    void onCursorMagnify(const input::Cursor& cursor) override;
    void onCursorPress(const input::Cursor& cursor) override;

    /// Acts as the player's tap.
    void touchBuilding(Ref<RenderBuilding> building);
    void singleTapBuilding();
    void doubleTapBuilding();
    /// In tutorial mode the map stands still, and takes presses only while a building pulses.
    void setTutorial(bool on);
    bool check_tutorial_fullscreen_click();
    /// Has the building pulse and run the callback on its next tap. True when a tutorial now waits on an empty slot.
    bool addBuildingOnClickCallback(int slotId, std::function<void()> callback);
    void forceTapOnBuilding();
    bool tagQueuedTutorialToRenderBuildingBySlot(int slotId);
    /// Points the tutorial's arrow at the building where it stands on the screen now, as after a glide to it.
    void pointTutorialArrowAt(int slotId);

    /// The slot that the tutorial waits for.
    int focusSlot = kNoFocus;

    // The camera

    /// Glides to the building and zooms in.
    void highlightBuilding(int slotId, std::function<void()> onArrive = {}, double seconds = 5);
    void _cameraToPosition(const Vector3f& position, double seconds, bool unlockAfter);
    /// The zoom is the scroller's level, and by default stays as it is.
    void warpCameraToSlot(int slotId, std::optional<double> zoom = {});
    void processCamera(double dt);
    void shakeCamera(scenegraph::Camera& camera, double dt);

    // Edit mode, in which two buildings change places

    bool inBuildingEditMode() const { return _editMode; }
    void beginBuildingEditMode();
    void endBuildingEditMode();
    /// Back leaves edit mode before it asks to leave the game.
    bool onBackPressed() override;
    void onEditCursorPress(const input::Cursor& cursor);
    void setInitialEditColors();
    void resetBuildingColors();
    void filterBuildingColors();
    /// For the answers to the move request: the first for success, the second for an error.
    void saveSwappedIndex();
    void clearSwappedIndex();

    static bool CanUseEditMode(const RenderBuilding& building);
    static bool IsImmovable(const RenderBuilding& building);
    static bool IsSelectable(const RenderBuilding& building);
    /// Both compare with the selection, and are false without one.
    bool isBuildingSameLevel(const RenderBuilding& building) const;
    bool isBuildingSameType(const RenderBuilding& building) const;

protected:
    virtual void loadMap();
    virtual void unloadMap();

    /// The point over which the camera has the building in the middle.
    Vector3f centerOf(const RenderBuilding& building) const;
    /// Moves the camera at the zoom that it has.
    void panCameraTo(const Vector3f& position, double seconds, std::function<void()> onArrive);

    Ref<scenegraph::OrthoScroller> _scroller;

private:
    struct Flicker {
        Ref<scenegraph::CompositeSprite> composite;
        Ref<RenderBuilding> target;
        ColorB color;
        Blinker::Oscillation phase = {};
        /// Time gone since its glow last changed.
        double sinceStep = 0;
    };
    /// A scripted move. It holds the camera for as long as it exists. Its zooms are the camera's factors.
    struct CameraMove {
        Vector3f from, to;
        double fromZoom, toZoom;
        double seconds;
        bool unlockAfter;
        double elapsed = 0;
        /// Of the start: from 1 down to 0.
        double weight = 1;
    };

    void createLayers();
    void initSprites();
    void removeSprites();
    void initTiles();
    void addRenderBuilding(int slotId, const Vector3f& position, int layerId);
    void removeTiles();
    void listenToRecords();
    void listenToCity();
    bool redrawSlot(int slotId, RenderBuilding& renderBuilding);
    bool revealSpecialBuilding(RenderBuilding& renderBuilding, const SyncedBuilding& building);
    bool isBannerStandVisible(const SyncedBuilding& stand) const;
    void showBuilding(int slotId, RenderBuilding& renderBuilding, SyncedBuilding& building);
    void showEmptySlot(int slotId, RenderBuilding& renderBuilding);
    std::vector<int> availableSlots(std::string_view location) const;

    void loadCityBar();
    void placeTimers();
    void applyHideEverything();
    void takeOverResourceBar();
    void handBackResourceBar();
    void adaptBuffIcons();

    void showResultOf(const City& city);
    void openBattleWindow();
    void closeBattleWindow();
    void showPolishActors();
    void switchMap(std::string_view file);

    void resetHighlights();
    void flash(const Ref<RenderBuilding>& building, const ColorB& color, double seconds);
    void drawHighlights(const scenegraph::Camera& camera);

    RenderBuildings buildingsFrontToBack() const;
    void runPendingTap(bool isDouble);

    void setUpCamera();
    void setUpScroller();
    RectF scrollArea() const;
    void moveCameraToStart();
    void advanceCameraMove(double dt);

    void selectForEdit(const Ref<RenderBuilding>& building);
    void offerSwap(const Ref<RenderBuilding>& partner);
    void recolorAfterUpdate(int slotId);

    Connections _whileLoaded;
    Connection _cityListener;
    Connection _powerListener;
    Connection _armyArrivedRteObserver;
    ScopedTimer _cityUpdateTimer;

    bool _transition = false;
    ScopedTimer _battleEndTimer;
    ScopedTimer _battleStateTimer;
    std::optional<std::string_view> _queuedState;
    ScopedTimer _stateTimer;
    std::size_t _stateIdx = 0;
    int _weather_fx = -1;
    std::optional<CityTint> _currentTint;
    std::optional<CityTint> _nextTint;
    double _cityColorChangeTime = 0;

    Blinker _blinker{*this};
    Ref<scenegraph::CompositeSprite> _targetComposite;
    ColorB _targetColor;
    bool _blinking = false;
    Blinker::Oscillation _blink;
    double _flashTimer = 0;
    double _totalFlashTime = 0;
    std::map<int, Flicker> _flashingTiles;

    bool _inTutorial = false;
    Ref<RenderBuilding> _tapBuilding;

    double _startCamZoom = 1;
    std::optional<CameraMove> _cameraMove;
    std::function<void()> _onCameraArriveCallback;
    double _camShakeAmt = 0;

    bool _editMode = false;
    Ref<RenderBuilding> _editSelectedBuilding;
    Ref<RenderBuilding> _editSwapBuilding;
    /// The slots of a move that has succeeded, until each has been updated.
    std::vector<int> _swappedSlots;
    /// The slots of a move on its way whose updates came in before the answer did: the server's pushes and its
    /// answer travel apart, so either may come first.
    std::vector<int> _slotsUpdatedBeforeAnswer;
};

} // namespace veldrane
