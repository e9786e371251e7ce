#pragma once

#include "base/Signal.h"
#include "framework/core/events/CallbackChain.h"
#include "framework/render/effects/EmitterContainer.h"
#include "game/cityscene/buildings/settings/RenderBuildingConstructionVariant.h"
#include "game/cityscene/buildings/views/BuildingView.h"

#include <span>
#include <vector>

namespace veldrane {

namespace scenegraph {
class Node;
class SpriteNode;
} // namespace scenegraph

class CityScene;
struct LevelSprites;
class StaticClass;
class SyncedClass;

/// One place where a building can stand, in the city or on a tile of the world. It drives a view, and adds to it the
/// construction effects, the level plaque, the upgrade arrow and what a tap does.
///
/// Once it is unloaded, whatever needs the view does nothing.
class RenderBuildingBase : public Object {
public:
    using Node = scenegraph::Node;
    using Callback = std::function<void()>;
    using Behavior = void (*)(RenderBuildingBase&);
    /// The nodes of animations that hang below the view.
    using AttachedAnimations = std::vector<Ref<scenegraph::SpriteNode>>;

    /// The names of art states. Art may define any others.
    struct State {
        static constexpr std::string_view DEFAULT = "default";
        static constexpr std::string_view SOLID = "solid";
        static constexpr std::string_view ANIMATION = "Animation";
        static constexpr std::string_view LOCKED = "Locked";
        static constexpr std::string_view UNLOCKABLE = "unlockable";
        static constexpr std::string_view CONSTRUCTION = "Construction";
        static constexpr std::string_view DESTRUCTION = "Destruction";
        static constexpr std::string_view INSTANT_DESTRUCTION = "InstantDestruction";
        static constexpr std::string_view READY_TO_BUILD = "ReadyToBuild";
        static constexpr std::string_view READY_TO_DISPLAY = "ReadyToDisplay";
        static constexpr std::string_view BUSY = "Busy";
        /// The art of an idle academy does have this name.
        static constexpr std::string_view NOT_RESEARCHING = "Researching";
        static constexpr std::string_view NEW_QUESTS = "Quest";
        static constexpr std::string_view REWARD = "Reward";
        static constexpr std::string_view EMBEDDED_CONTEXTUAL = "EmbeddedContextual";
        static constexpr std::string_view TRAINING_AVAILABLE = "TrainingAvailable";
        static constexpr std::string_view ON = "on";
        static constexpr std::string_view OFF = "off";
        static constexpr std::string_view COMPLETE = "ConstructionComplete";
        static constexpr std::string_view MOVING = "Moving";
        static constexpr std::string_view COLLECT = "Collect";
        static constexpr std::string_view STOPPED = "Disabled";
        static constexpr std::string_view RELOCATION = "BuildingRelocation";
        static constexpr std::string_view IDLE = "Idle";
        static constexpr std::string_view VALID = "Valid";
        static constexpr std::string_view INVALID = "Invalid";
        static constexpr std::string_view CLEAR_CALLOUT = "Clear";
        static constexpr std::string_view CLEAR_PRESS = "ClearPress";
        static constexpr std::string_view REMOVAL = "Remove";
        static constexpr std::string_view DAMAGED = "Damaged";
        static constexpr std::string_view WALLFIRE = "wallfire";
        static constexpr std::string_view DESTROYED = "Destroyed";
        static constexpr std::string_view UNLOCK_ATTACK = "Attack";
        static constexpr std::string_view UNLOCK_RESCUE = "Rescue";
        static constexpr std::string_view UNLOCK_RT_COMBAT = "Combat";
        static constexpr std::string_view NEEDS_REPAIR = "Repair";
        static constexpr std::string_view GACHA_ADVANCE = "GachaAdvanced";
        static constexpr std::string_view GACHA_EPIC = "GachaEpic";
        static constexpr std::string_view FOGGED = "Fogged";
        static constexpr std::string_view RADAR_INTEL = "RadarIntel";
    };

    struct Effects {
        static constexpr std::string_view kConstruction = "emitter_build_smoke.pex";
        static constexpr std::string_view kTorch = "emitter_fire_large.pex";
        static constexpr std::string_view kTorchSmoke = "emitter_fire_smoke.pex";
    };

    /// The uid of an empty place.
    static constexpr std::string_view kBlankUid = "blank";

    RenderBuildingBase(BuildingViewClass viewClass, const Vector3f& position, std::optional<Quaternion> rotation = {},
                       std::optional<Vector3f> scale = {});
    ~RenderBuildingBase() override;

    std::string uid{kBlankUid};
    int level = 0;
    /// Where the art stands.
    Vector3f tilePosition;
    bool constructing = false;
    /// Set by the owner while the building is being put up for the first time.
    bool inBuildAction = false;
    /// A tutorial waits for the next tap.
    bool queuedTutorial = false;
    /// What a single and a double tap do. Hold a Ref to the building while running either.
    CallbackChain callbackChain;
    CallbackChain dtCallbackChain;
    /// The sheet that knows `uid`, and the records on which an empty plot's art depends.
    const StaticClass* StaticDataClass;
    SyncedClass* SyncedBuildingClass;

    // Life cycle and touch

    /// Take the view and the overlay out of their layers first.
    virtual void unload();
    bool isLoaded() const { return _loaded; }
    /// Empty once unloaded.
    const Ref<BuildingView>& getView() const { return _view; }

    /// Drops whatever was added to the two chains. Outside the city a tap does nothing by default.
    virtual void setDefaultTouchBehavior();
    /// For the next single tap only.
    void addCallbackOnTap(Callback callback);
    /// Has the next tap of either kind end the scene's pulse.
    void stopBlinkingOnTouch();
    /// The listener stays until it is removed or the building unloads. Returns its id.
    int addOnClickListener(Callback callback);
    void removeOnClickListener(int listenerId) { _onClickCallbacks.erase(listenerId); }
    void click();
    /// `pos` is in device coordinates.
    bool touchedInRadius(const scenegraph::Camera& camera, PointF pos) const;

    // Placement

    Vector3f getPosition() const;
    void setPosition(const Vector3f& pos);
    void setRotation(const Quaternion& rotation);
    void setPositionOffset();
    void fixDepthForScale();
    virtual Vector3f getBuildingPositionOffset() const { return {}; }
    /// From the position to what counts as the centre on screen.
    virtual std::optional<Vector2f> getScreenPositionOffset() const { return {}; }
    /// In document coordinates.
    std::optional<PointF> getScreenPosition(const scenegraph::Camera* camera) const;
    virtual std::optional<RectF> getScreenRect() const;
    /// Zero for an empty place.
    SizeF getDimension() const;

    Ref<Node> getViewImpl() const;
    void addToLayer(const Ref<Node>& layer);
    void removeFromLayer(const Ref<Node>& layer);
    /// False when the last move was to that layer.
    bool moveToLayer(const Ref<Node>& layer);
    void removeOverlay(const Ref<Node>& layer);
    void freeOverlay();
    /// Which of the scene's sprite layers holds the view.
    int getLayerId() const { return _layerId; }
    void setLayerId(int layerId) { _layerId = layerId; }
    void setVisible(bool visible);
    void setAutomationId(std::string automationId);
    void draw(scenegraph::SpriteBatch& sprite_batch);

    // What stands here

    /// The plaque goes into `layer`; without `levelSprites` there is none.
    void setBuildingAsset(std::string which, std::string asset, int newLevel, const Ref<Node>& layer,
                          LevelSprites* levelSprites);
    virtual void setEmptySlot(const Ref<Node>& layer = {}, LevelSprites* levelSprites = nullptr);
    bool isEmptySlot() const { return !_assetName; }
    std::string getAssetName() const { return _assetName ? *_assetName : getResource(); }
    virtual void setResource(std::string_view resource);
    std::string getResource() const;
    const std::string& getUID() const { return uid; }
    int getLevel() const { return level; }
    int getMaxLevel() const;
    Ref<CityScene> getCityScene() const;

    // Art states

    void addState(std::string_view state, bool is_rand_start = false);
    void removeState(std::string_view state);
    void setState(std::string_view state, bool on) { on ? addState(state) : removeState(state); }
    /// Switches the rest of the group off. `state` may be empty.
    void showOnly(std::string_view state, std::initializer_list<std::string_view> group);
    bool hasState(std::string_view state) const { return _view && _view->hasState(state); }
    bool doesStateExist(std::string_view state) const { return _view && _view->doesStateExist(state); }
    bool startAnimationForState(std::string_view state, bool loop, std::optional<double> duration = {},
                                Callback callback = {});
    void removeAnimationForState(std::string_view state);
    void refreshFromInstance();
    bool playDrivenKey(std::string_view name, std::optional<double> duration = {},
                       scenegraph::PlayMode playMode = scenegraph::PlayMode::Once, Callback callback = {},
                       BuildingView::StartTime reset_time_func = {});
    bool pauseDrivenKey(std::string_view name) { return _view && _view->_pauseDrivenKey(name); }

    virtual void updateStateArt(bool skipSetEmpty = false);
    /// Brings up to date the states that follow the clock. The city calls it once a second.
    void onUpdateBuildingState();
    /// The same for the states that follow a feature, whenever the slot is updated.
    void updateDynamicBehaviors();
    void updateDynamicBehaviorCallbacks(std::string_view forUid);

    // Colour

    void setBaseColor(const ColorB& color);
    void setTint(const BuildingTint& tint);
    void setTint(const ColorB& color) { setTint(BuildingTint{color}); }
    void restoreColor();
    void setColorForState(std::string_view name, const ColorB& color);
    void setBuildingSelected(bool selected);
    void highlightOnce(double duration, bool is_error = false);
    void stopBlinking();

    // The name tag and the anchors of a prefab view

    void setTag(const SyncedBuilding& cityBuilding);
    void showTag(bool animate);
    void hideTag(bool animate);
    void updateTagPosition(std::optional<RectF> blockingRect = {});
    void pullUIToFront();
    std::optional<PointF> getBuildingContextMenuScreenPosition() const;
    std::optional<PointF> getBuildingContextMenuTopScreenPosition() const;
    std::optional<PointF> getBuildingNameScreenPosition() const;

    // Construction. Starting or ending it again does no harm.

    /// The hammer goes into `spriteLayer`, and is not shown without one.
    void setConstructing(bool is_destruct, bool instant_destruct, const Ref<Node>& spriteLayer = {});
    virtual void removeConstruction();
    void removeCompositeAnimation();
    void triggerInstantUpgradeEffect();
    virtual Vector3f getConstructionAnimPosition() const;
    AttachedAnimations attachAnimation(std::span<const AnimationConfig> configs);
    void detachAnimation(const AttachedAnimations& handle);

    /// Another context than before kills the emitters.
    void setParticleContext(const Ref<scenegraph::ParticleContext>& context);
    void positionEmitters();
    void createEmitterForEffect(std::string_view effect);
    void stopFX() { _emitterContainer.stopAllFX(); }
    /// Also takes the hammer away.
    void killFX();

    // The level plaque, and the upgrade arrow on it

    void addLevelText(int shownLevel, int max_level, const Ref<Node>& layer, LevelSprites* level_sprites);
    void removeLevelText();
    /// True from the first plaque on, also while none shows.
    bool hasLevelText() const { return bool(_overlayNode); }
    void updateLevelTextLayout();
    virtual Vector3f getLevelPosition() const { return {0, 3, 0}; }

    virtual bool canUpgradeBuilding() const;
    void updateUpgradeIcon();
    bool hasUpgradeIcon() const { return bool(_upgradeIconNode); }
    void addUpgradeIcon();
    void removeUpgradeIcon();

protected:
    void init() override { setDefaultTouchBehavior(); }

    virtual void updateConstructing(bool is_destruct, bool instant_destruct, const Ref<Node>& spriteLayer);
    /// What `onUpdateBuildingState` does unless the settings say otherwise.
    virtual void runStateCallBack() {}

    /// Has every change of a synced building redraw this one.
    void _setStateListener();
    void _clearStateListener() { _refreshState.disconnect(); }

    Ref<BuildingView> _view;

private:
    bool isViewLoaded() const { return _view && _view->isLoaded(); }
    void updateEmbeddedSale();

    void newConstructionAnim(const Ref<Node>& layer, std::string_view hammerPrefab);
    void showHammer(const Ref<Node>& hammer, const Ref<Node>& layer);
    void removeHammer();
    void updateConstructionEffectVariant(bool instant_destruct);
    void createConstructionAnim();
    void addConstructionAnim();
    void removeConstructionAnim();
    Ref<scenegraph::SpriteNode> attachSprite(const std::string& name, const AnimationConfig& config);

    std::optional<std::string> _assetName;
    bool _loaded = true;
    int _layerId = 1;
    Weak<Node> _parentLayer;
    Behavior _updateCallback = nullptr;
    Connection _refreshState;
    std::map<int, Connection> _onClickCallbacks;
    int _lastClickListenerId = 0;

    EmitterContainer _emitterContainer{nullptr};
    bool _upgradeAnimation = true;
    Ref<Node> _hammer;
    bool _hammerLoading = false;
    Lifetime _hammerLoad;
    Ref<scenegraph::SpriteNode> _constructionNode;
    AttachedAnimations _constructingAnims;

    Ref<Node> _overlayNode;
    Ref<Node> _upgradeIconNode;
};

} // namespace veldrane
