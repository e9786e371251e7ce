/*
 * Draws one slot of the city, either as an empty plot or as the building on it, and passes touches
 * on. updateStateArt is the hub: it splits on isEmptySlot, sends built slots to updateBuiltArt,
 * and for empty ones picks the states and tint that show whether the slot's fixed building can be
 * built. It and setEmptySlot call each other, with skipSetEmpty ending the loop. The BuildingSlot
 * is looked up once and kept, while the SyncedBuilding is fetched from the current city at each
 * use, so either may be null.
 */
#include "game/cityscene/buildings/RenderBuilding.h"

#include "base/Log.h"
#include "framework/data/SheetConstants.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/engine/audio/Sounds.h"
#include "game/app/DoubleTap.h"
#include "game/app/GameUtils.h"
#include "game/app/Globals.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/BuildingSlot.h"
#include "game/buildings/model/ExtraBuildingSlot.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/cityscene/CityScene.h"
#include "game/cityscene/buildings/RenderBuildingTouch.h"
#include "game/cityscene/settings/CitySceneConstantsVariant.h"
#include "game/world/LevelPlaque.h"

#include <fmt/core.h>

namespace veldrane {

namespace {

using namespace RenderBuildingConstructionVariant;

// Kept in Runtime and filled on first use. An empty value means that no colour has been read yet.
struct PlotTints {
    std::optional<ColorB> readyToDisplay;
    std::optional<ColorB> readyToBuild;
};

// The fallback is returned but not stored, so while the cache stays empty each call reads the
// sheet again.
ColorB plotTint(std::optional<ColorB>& cached, Key constant, const ColorB& fallback) {
    if (!cached)
        cached = GameUtils::LoadStringToColorB(SheetConstants::Get("USER", constant, ""));
    return cached.value_or(fallback);
}

} // namespace

ColorB RenderBuilding::GetReadyToDisplayTint() {
    return plotTint(Runtime::get<PlotTints>().readyToDisplay, "READY_TO_DISPLAY_TINT", kDefaultReadyToDisplayTint);
}

ColorB RenderBuilding::GetReadyToBuildTint() {
    return plotTint(Runtime::get<PlotTints>().readyToBuild, "READY_TO_BUILD_TINT", kDefaultReadyToBuildTint);
}

// building_slot is fetched only here and can be null, which is why the methods below test it
// before use.
RenderBuilding::RenderBuilding(BuildingViewClass viewClass, const Vector3f& position, int slotId,
                               std::optional<Quaternion> rotation, std::optional<Vector3f> scale)
    : RenderBuildingBase(viewClass, position, rotation, scale), slot(slotId), building_slot(BuildingSlot::Get(slotId)) {
}

void RenderBuilding::unload() {
    // Forgets the generation state, so that a later updateGenerationOption does not try to remove
    // it from a new view.
    _last_gen.clear();
    RenderBuildingBase::unload();
}

// The slot

std::string RenderBuilding::getSlotLocation() const {
    return building_slot ? building_slot->location() : std::string();
}

Ref<SyncedBuilding> RenderBuilding::getSyncedBuilding() const {
    const Ref<City> city = City::current();
    return city ? city->getBuildingAtSlot(slot) : nullptr;
}

// A non-null result implies that building_slot is set. setEmptySlot and updateStateArt rely on
// this when they use the slot without a test of their own.
const Building* RenderBuilding::fixedBuilding() const {
    return building_slot ? building_slot->getBuildingWithDisplayRequirements() : nullptr;
}

bool RenderBuilding::isFogged() const {
    const Ref<SyncedBuilding> building = getSyncedBuilding();
    const Ref<CityScene> scene = getCityScene();
    return building && scene && scene->isBuildingFogged(*building);
}

// Reads the stored `locked`, which setEmptySlot refreshes, so the answer is only as fresh as that
// last call.
bool RenderBuilding::isHide() const {
    return locked && ExtraBuildingSlot::GetMaxExtraSlots(getSlotLocation()) == 0;
}

bool RenderBuilding::isAutoBuild() const {
    return building_slot && building_slot->auto_build_uid();
}

bool RenderBuilding::isClearedGround() const {
    // The isAutoBuild test must come first: it proves that both the slot and the uid dereferenced
    // below are there.
    if (!isEmptySlot() || !isAutoBuild())
        return false;
    const Building* kind = Building::GetByUID(*building_slot->auto_build_uid());
    return kind && kind->isObstacle();
}

bool RenderBuilding::isWallSlot() const {
    return getSlotLocation() == BuildingSlot::WALL;
}

bool RenderBuilding::isSlotFeatureLocked() const {
    return BuildingSlot::IsSlotFeatureLocked(building_slot);
}

bool RenderBuilding::shouldShowComingSoon() const {
    return BuildingSlot::ShouldShowComingSoon(building_slot);
}

bool RenderBuilding::canIgnite() const {
    return !isEmptySlot() && uid != "building_u_wall" && uid != "building_u_cemetery";
}

bool RenderBuilding::isGacha() const {
    return uid == "building_c_urban_gym";
}

bool RenderBuilding::isRadarIntelBuilding() const {
    const Building* kind = Building::GetByUID(uid);
    return kind && kind->isRadarIntelBuilding();
}

bool RenderBuilding::canUpgradeBuilding() const {
    const Ref<SyncedBuilding> building = getSyncedBuilding();
    // The base check runs only for a building that exists and has a definition.
    return building && building->definition() && RenderBuildingBase::canUpgradeBuilding();
}

void RenderBuilding::showSlotNumber(bool isOn, const Ref<Node>& layer) {
    if (_view && layer)
        _view->showDebugText(isOn, *layer, fmt::format("({},{})", uid, slot));
}

Ref<scenegraph::Node> RenderBuilding::getNode(std::string_view node_name) const {
    return _view ? _view->getNode(node_name) : nullptr;
}

Vector3f RenderBuilding::getBuildingPositionOffset() const {
    Vector3f offset = RenderBuildingBase::getBuildingPositionOffset();
    if (uid == "building_c_rural_mine")
        offset.y = 7;
    return offset;
}

std::optional<Vector2f> RenderBuilding::getScreenPositionOffset() const {
    return CitySceneConstantsVariant::BuildingCenterOffset(uid);
}

// Touch

void RenderBuilding::setDefaultTouchBehavior() {
    RenderBuildingBase::setDefaultTouchBehavior();
    callbackChain.addCallback(guard([this] { singleTap(); }));
    dtCallbackChain.addCallback(guard([this] { RenderBuildingTouch::onDoubleTouchDefault(this); }));
}

void RenderBuilding::singleTap() {
    RenderBuildingTouch::onTouchDefault(this);
}

// Only tests and logs the hit; the highlight, the sound and the listeners belong to touch().
bool RenderBuilding::didTouch(const scenegraph::Camera& camera, PointF pos) const {
    const bool hit = touchedInRadius(camera, pos);
    if (hit)
        log::info("Touched slot: %s", slot);
    return hit;
}

void RenderBuilding::touch(bool skip_highlight, bool is_error) {
    // A feature-locked slot gets no highlight, yet it still plays its sound and notifies the
    // listeners.
    if (!skip_highlight && !isSlotFeatureLocked())
        highlightOnce(GameUtils::DOUBLE_TAP_INTERVAL, is_error);
    AudioEngine::GetInstance().playSound(isEmptySlot() ? Sounds::citySelectTile : Sounds::miscBtn);
    _touchListeners();
}

// Construction

void RenderBuilding::updateConstructing(bool is_destruct, bool instant_destruct, const Ref<Node>& layer) {
    RenderBuildingBase::updateConstructing(is_destruct, instant_destruct, layer);
    // A wall slot goes without kWallState while it is under construction. removeConstruction adds
    // it back, so the two must stay paired.
    if (isWallSlot())
        removeState(gBuildingStates::kWallState);
}

void RenderBuilding::removeConstruction() {
    RenderBuildingBase::removeConstruction();
    if (isWallSlot())
        addState(gBuildingStates::kWallState);
}

Vector3f RenderBuilding::getConstructionAnimPosition() const {
    return isWallSlot() ? kWallConstructionAnimPos : RenderBuildingBase::getConstructionAnimPosition();
}

// The art of the plot

std::string RenderBuilding::getTileResource() const {
    // An empty result means that there is no art, and setEmptySlot then leaves the resource alone.
    if (!building_slot || !building_slot->canDisplay())
        return {};
    // A locked slot without a locked image falls through to the unlocked one.
    if (const auto image = building_slot->locked_image(); image && isSlotFeatureLocked())
        return *image;
    return building_slot->unlocked_image().value_or("");
}

void RenderBuilding::setResource(std::string_view resource) {
    if (!_view)
        return;
    RenderBuildingBase::setResource(resource);
    // The id names what the plot stands for: the auto-build uid on an empty slot, else the fixed
    // building, else the slot's own uid.
    if (isEmptySlot() && isAutoBuild())
        _view->setAutomationId(*building_slot->auto_build_uid());
    else if (const Building* fixed = fixedBuilding())
        _view->setAutomationId(fixed->uid());
    else
        _view->setAutomationId(uid);
}

void RenderBuilding::setEmptySlot(const Ref<Node>& layer, LevelSprites* levelSprites) {
    RenderBuildingBase::setEmptySlot(layer, levelSprites);
    // Must precede the isHide() test below, which reads this field.
    locked = isSlotFeatureLocked();
    // A hidden extra slot stops here, without art, listener or state update, unless it builds by
    // itself.
    if (!building_slot || (!isAutoBuild() && isHide()))
        return;

    std::string art = getTileResource();
    if (const Building* fixed = fixedBuilding()) {
        // A fixed building that is available soon shows its first-level asset in place of the
        // slot's tile. The listener is set for any fixed building.
        if (building_slot->availableSoon())
            art = fixed->getAsset(1);
        _setStateListener();
    }
    setPosition(tilePosition);
    fixDepthForScale();
    if (!art.empty()) {
        // Skips setting art that is already shown.
        if (art != getResource())
            setResource(art);
        if (isAutoBuild() && building_slot->canDisplay() && !isClearedGround()) {
            // Stands in when the caller passes no sprites, and lasts only for this call.
            LevelSprites ownSprites;
            addLevelText(1, 1, layer, levelSprites ? levelSprites : &ownSprites);
        }
    }
    if (building_slot->isExtraSlotLocked() && !building_slot->unlockable_requirements().empty())
        _setStateListener();
    // True keeps updateStateArt from calling back into setEmptySlot, which would recurse without
    // end.
    updateStateArt(true);
}

void RenderBuilding::updateStateArt(bool skipSetEmpty) {
    RenderBuildingBase::updateStateArt(skipSetEmpty);
    if (!isEmptySlot()) {
        updateBuiltArt();
        return;
    }

    const Building* fixed = fixedBuilding();
    if (!fixed) {
        setState(State::UNLOCKABLE, building_slot && building_slot->isUnlockable());
        return;
    }
    if (!building_slot->availableSoon())
        return;
    // Chosen before setEmptySlot, whose nested updateStateArt(true) runs the same choice again. If
    // the art lacks READY_TO_BUILD, this first pass attaches the animations and gets the tint; the
    // nested pass then finds them attached and gets none. The tint is therefore held here and
    // applied last.
    const std::optional<ColorB> tint = fixed->canBuildFirstLevel() ? showReadyToBuild() : showReadyToDisplay();
    if (!skipSetEmpty)
        setEmptySlot();
    if (tint)
        setTint(*tint);
}

void RenderBuilding::updateBuiltArt() {
    // The listener serves empty slots that wait for a change, so a built slot drops it.
    _clearStateListener();
    const Ref<CityScene> scene = getCityScene();
    setTint(scene ? scene->nextBuildingColor() : ColorB(255, 255, 255));

    const Ref<SyncedBuilding> building = getSyncedBuilding();
    if (building)
        updateGenerationOption(*building);
    // Shown only for a synced building that is locked in a slot without a fixed building;
    // otherwise the state is switched off.
    setState(State::LOCKED, building && building->is_locked() && !fixedBuilding());
    // The exchange empties the member as it hands the animations over, so they are detached once
    // and showReadyToBuild can attach them anew if the slot is empty again.
    if (const auto animations = std::exchange(_readyToBuildAnims, std::nullopt))
        detachAnimation(*animations);
}

void RenderBuilding::updateGenerationOption(const SyncedBuilding& building) {
    // With fewer than two options there is nothing to tell apart, so no state is added.
    if (building.gen_uid().empty() || building.definition().gen_options().size() < 2)
        return;
    // The old generation's state goes first, so that a change from one uid to another does not
    // leave both on.
    if (!_last_gen.empty())
        removeState(_last_gen);
    _last_gen = building.gen_uid();
    addState(_last_gen);
}

std::optional<ColorB> RenderBuilding::showReadyToBuild() {
    std::optional<ColorB> tint;
    // Art with its own READY_TO_BUILD state shows it in its natural colour. Other art gets SOLID,
    // a tint and the animations, but only on the first call: while the animations are attached,
    // later calls return no tint and just add LOCKED again.
    if (doesStateExist(State::READY_TO_BUILD)) {
        restoreColor();
        addState(State::READY_TO_BUILD);
        removeState(State::SOLID);
    } else if (!_readyToBuildAnims) {
        addState(State::SOLID);
        tint = GetReadyToBuildTint();
        _readyToBuildAnims = attachAnimation(kReadyToBuildAnims);
    }
    addState(State::LOCKED);
    return tint;
}

std::optional<ColorB> RenderBuilding::showReadyToDisplay() {
    if (doesStateExist(State::READY_TO_DISPLAY)) {
        addState(State::READY_TO_DISPLAY);
        removeState(State::SOLID);
        return {};
    }
    // Attached animations mean that the plot already has its ready-to-build look, which is left as
    // it is.
    if (_readyToBuildAnims)
        return {};
    addState(State::SOLID);
    return GetReadyToDisplayTint();
}

} // namespace veldrane
