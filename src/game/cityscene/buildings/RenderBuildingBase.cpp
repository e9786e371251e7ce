/*
 * Carries one building place from its creation, through the buildings that come and go on it, to
 * its unloading. A place is empty exactly while it has no asset name: setBuildingAsset() gives it
 * one and setEmptySlot() takes it away. Putting up a building sets the uid and art first, since
 * the level plaque, the behaviours and the state art that follow depend on them. Unloading drops
 * the view for good, so the touch, layer and asset methods test for it before they use it.
 */
#include "game/cityscene/buildings/RenderBuildingBase.h"

#include "framework/data/GameFeatureProvince.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/cityscene/CityScene.h"
#include "game/cityscene/buildings/RenderBuildingTouch.h"
#include "game/cityscene/buildings/settings/RenderBuildingVariant.h"
#include "game/store/EmbeddedContextualBanner.h"
#include "game/store/FavorView.h"
#include "game/world/LevelPlaque.h"

namespace veldrane {

RenderBuildingBase::RenderBuildingBase(BuildingViewClass viewClass, const Vector3f& position,
                                       std::optional<Quaternion> rotation, std::optional<Vector3f> scale)
    : tilePosition(position), StaticDataClass(&Building::Class()), SyncedBuildingClass(&SyncedBuilding::Class()),
      _view(viewClass()) {
    _view->owner = this;
    setParticleContext({});
    _view->setPosition(position);
    if (rotation)
        _view->setRotation(*rotation);
    if (scale)
        _view->setScale(*scale);
    _view->setTileOffset(0);
}

// By now the derived part is gone, so an override of unload() can no longer run and the base
// version is named outright. An owner that needs the derived cleanup has to call unload() before
// it lets go of the last Ref.
RenderBuildingBase::~RenderBuildingBase() {
    RenderBuildingBase::unload();
}

void RenderBuildingBase::unload() {
    // The flag falls before the teardown starts, so a second call, such as the destructor's after
    // an explicit unload(), returns here and never reaches the null view. It also stops
    // _setStateListener() from connecting again.
    if (!std::exchange(_loaded, false))
        return;
    _onClickCallbacks.clear();
    removeUpgradeIcon();
    removeCompositeAnimation();
    setParticleContext({});
    removeHammer();
    removeConstructionAnim();
    // The plaque is this building's own: it goes with the building, from whichever layer holds it, so that no owner
    // leaves a level standing over a tile or plot that has lost its building.
    if (_overlayNode)
        _overlayNode->removeFromParent();
    freeOverlay();
    _clearStateListener();
    // The member is null before the view's own unload() runs, so a call back into this object
    // finds no view. The temporary holds the reference until that call returns.
    std::exchange(_view, nullptr)->unload();
}

// Touch

void RenderBuildingBase::setDefaultTouchBehavior() {
    callbackChain.clearAll();
    dtCallbackChain.clearAll();
}

void RenderBuildingBase::addCallbackOnTap(Callback callback) {
    if (callback)
        callbackChain.addCallback(std::move(callback), true);
}

void RenderBuildingBase::stopBlinkingOnTouch() {
    const Callback endBlinking = guard([this] { RenderBuildingTouch::endBlinking(this); });
    callbackChain.addCallback(endBlinking, true);
    dtCallbackChain.addCallback(endBlinking, true);
}

int RenderBuildingBase::addOnClickListener(Callback callback) {
    // The id advances even without a view. The caller then holds a number under which nothing is
    // stored, and removing it erases nothing.
    ++_lastClickListenerId;
    if (_view)
        _onClickCallbacks.emplace(_lastClickListenerId, getViewImpl()->onClick.connect(std::move(callback)));
    return _lastClickListenerId;
}

void RenderBuildingBase::click() {
    // The local Ref keeps the node alive through the click, even if a listener unloads this
    // building.
    if (const Ref<Node> node = getViewImpl())
        node->click();
}

// Layers

void RenderBuildingBase::addToLayer(const Ref<Node>& layer) {
    if (_view && layer)
        layer->addChild(getViewImpl());
}

void RenderBuildingBase::removeFromLayer(const Ref<Node>& layer) {
    if (_view && layer)
        layer->removeChild(getViewImpl());
}

bool RenderBuildingBase::moveToLayer(const Ref<Node>& layer) {
    const Ref<Node> previous = _parentLayer.lock();
    // The last layer is held weakly, so a destroyed one reads as null. addToLayer() and
    // removeFromLayer() leave it alone and do not count as moves. A null `layer` takes the view
    // out of the remembered one and still returns true.
    if (!_view || previous == layer)
        return false;
    removeFromLayer(previous);
    _parentLayer = layer;
    addToLayer(layer);
    return true;
}

void RenderBuildingBase::removeOverlay(const Ref<Node>& layer) {
    if (_overlayNode && layer)
        layer->removeChild(_overlayNode);
}

// Drops the references without detaching either node. Whoever wants the plaque off the screen must
// take it out of its layer first, as unload() does.
void RenderBuildingBase::freeOverlay() {
    _overlayNode.reset();
    _upgradeIconNode.reset();
}

// What stands here

void RenderBuildingBase::setBuildingAsset(std::string which, std::string asset, int newLevel, const Ref<Node>& layer,
                                          LevelSprites* levelSprites) {
    if (!_view)
        return;
    // An empty optional differs from every string, so the first building on an empty place is
    // always new. If just the level goes from 3 to 4, the art is kept and the steps after the
    // block still run.
    const bool isNew = _assetName != asset || uid != which;
    level = newLevel;
    if (isNew) {
        _assetName = std::move(asset);
        _view->id = uid = std::move(which);
        setPosition(tilePosition);
        setResource(*_assetName);
        setPositionOffset();
        fixDepthForScale();
        positionEmitters();
        updateDynamicBehaviorCallbacks(uid);
    }
    addLevelText(level, getMaxLevel(), layer, levelSprites);
    updateDynamicBehaviors();
    updateStateArt();
    if (isNew)
        updateEmbeddedSale();
}

void RenderBuildingBase::updateEmbeddedSale() {
    if (!GameFeatureProvince::isActive("EmbeddedSalesFeature"))
        return;
    const std::string page = FavorView::GetPageEmbeddedCityBuilding(uid);
    setState(State::EMBEDDED_CONTEXTUAL, EmbeddedContextualBanner::HasContextualSale(page));
}

void RenderBuildingBase::setEmptySlot(const Ref<Node>&, LevelSprites*) {
    if (isEmptySlot())
        return;
    removeConstruction();
    // Last, because the end of construction may bring the arrow back.
    removeLevelText();
    // From here on isEmptySlot() is true and getAssetName() falls back to the view's resource. The
    // removal steps above still see the old uid, level and asset.
    _assetName.reset();
    uid = kBlankUid;
    level = 0;
}

int RenderBuildingBase::getMaxLevel() const {
    const StaticData* definition = StaticDataClass->GetByUID(uid);
    return definition ? definition->levelCount() : 0;
}

Ref<CityScene> RenderBuildingBase::getCityScene() const {
    return CityScene::GetInstance();
}

// Art states

void RenderBuildingBase::showOnly(std::string_view state, std::initializer_list<std::string_view> group) {
    // An empty `state`, or one outside the group, matches no member: the whole group goes off and
    // nothing is added. With "on" and the group {"on", "off"}, "on" is added and "off" removed.
    for (const std::string_view member : group)
        setState(member, member == state);
}

void RenderBuildingBase::updateStateArt(bool) {
    if (isEmptySlot())
        return;
    addState(State::SOLID);
    removeState(State::READY_TO_BUILD);
    removeState(State::READY_TO_DISPLAY);
}

void RenderBuildingBase::_setStateListener() {
    // The callback holds a bare `this`, so the connection must end before the object does;
    // unload() sees to that. Testing _refreshState keeps a repeated call from adding a second
    // listener.
    if (_loaded && !_refreshState)
        _refreshState = SyncedBuildingClass->_addClassListener([this] { updateStateArt(); });
}

void RenderBuildingBase::onUpdateBuildingState() {
    // An entry in the settings replaces the class's own rule rather than adding to it: the first
    // one with this uid runs and ends the search.
    for (const auto& [forUid, callback] : RenderBuildingVariant::additionalCallback) {
        if (forUid == uid)
            return callback(*this);
    }
    runStateCallBack();
}

} // namespace veldrane
