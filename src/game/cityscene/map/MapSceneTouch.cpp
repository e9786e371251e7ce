/*
 * Turns cursor input into scrolling of the map and taps on its buildings, under the limits a
 * tutorial sets. A press goes to the frontmost building that accepts it, whose click listener
 * leads to touchBuilding; that stores the building in _tapBuilding until the tap proves single or
 * double, and runPendingTap then runs the matching callbacks. While focusSlot names a slot, a
 * press on any other building is ignored.
 */
#include "base/Log.h"
#include "base/Sort.h"
#include "framework/engine/ZRGraphics.h"
#include "game/app/DoubleTap.h"
#include "game/cityscene/buildings/RenderBuilding.h"
#include "game/cityscene/map/MapScene.h"
#include "game/cityscene/settings/CitySceneVariant.h"
#include "game/tutorial/TutorialHighlighter.h"
#include "game/tutorial/TutorialManager.h"
#include "game/tutorial/UlvUserActionController.h"
#include "game/world/MapScrollerConstantsVariant.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/input/Events.h"
#include "platform/scenegraph/camera/Scrollers.h"

#include <fmt/core.h>

namespace veldrane {

namespace {

/// In the coordinates of documents.
RectF GetSlotRenderRectangle(const MapScene& scene, const RenderBuilding& building) {
    // A building without a screen rectangle yields an empty one, so the tutorial arrow still gets
    // a value.
    return ZRGraphics::screenRectToUi(building.getViewImpl()->getScreenRect(*scene.getCamera()).value_or(RectF()));
}

} // namespace

void MapScene::onCursorDown(const input::Cursor& cursor) {
    _scroller->processCursorsDown(cursor.locations, cursor.timestamp);
}

void MapScene::onCursorMove(const input::Cursor& cursor) {
    _scroller->processCursorsMoved(cursor.locations, cursor.timestamp);
}

void MapScene::onCursorUp(const input::Cursor& cursor) {
    using namespace MapScrollerConstantsVariant;
    // A cancelled gesture can end after the scene has unloaded.
    if (!_scroller)
        return;
    _scroller->processCursorsUp(cursor.timestamp);
    // Tested after the release has been processed, so that it sees the motion left over. The
    // squared length is set against a squared threshold, which saves a square root.
    if (_scroller->isScrolling() &&
        _scroller->getScrollVelocity().getLengthSquared() > CITY_MAP_LARGE_INTERIA_SCROLL_THRESHOLD_SQUARED)
        ZRNotificationCenter::GetInstance().post(LARGE_INERTIA_SCROLL);
}

void MapScene::onCursorScroll(const input::Cursor& cursor) {
    _scroller->processCursorsScrolled(cursor.wheelDelta, cursor.changedLocation);
}

void MapScene::onCursorMagnify(const input::Cursor& cursor) {
    _scroller->processCursorsMagnified(cursor.magnifyDelta, cursor.changedLocation);
}

void MapScene::onCursorPress(const input::Cursor& cursor) {
    const PointF location = cursor.changedLocation;
    UlvUserActionController::LogTouch(location.x, location.y, "MapScene");
    // During a tutorial a press counts only while a building is pulsing.
    if (_inTutorial && !_blinking)
        return;
    if (_editMode) {
        onEditCursorPress(cursor);
        return;
    }

    for (const Ref<RenderBuilding>& building : buildingsFrontToBack()) {
        const bool touched = check_tutorial_fullscreen_click() || building->touchedInRadius(*getCamera(), location);
        // With the focus on slot 12, a touched building in slot 7 is passed over and the search
        // goes on behind it.
        if (touched && (focusSlot == kNoFocus || focusSlot == building->slot)) {
            building->click();
            return;
        }
    }
    CitySceneVariant::onCursorPress(*this, location);
}

MapScene::RenderBuildings MapScene::buildingsFrontToBack() const {
    RenderBuildings buildings = getActors();
    sortBy(buildings, [](const Ref<RenderBuilding>& building) {
        // The negated layer id puts higher layers first: 3 sorts as -3, ahead of 1 as -1. Within a
        // layer the smaller y comes first.
        return std::pair(-building->getLayerId(), building->tilePosition.y);
    });
    return buildings;
}

// On a building step the press counts as a hit wherever it lands. On any other full-screen step
// the slice is aborted and the focus released, and the press is then judged by its position.
bool MapScene::check_tutorial_fullscreen_click() {
    TutorialManager& tutorial = TutorialManager::getInstance();
    if (!tutorial.isFullScreenClickable())
        return false;
    if (tutorial.isBuildingClickStep()) {
        tutorial.resetDisableDefaultFullScreenClickable();
        return true;
    }
    focusSlot = kNoFocus;
    tutorial.abortCurrentSlice(TutorialManager::ErrorCode::TUTORIAL_SLICE_ABORTED);
    return false;
}

// The building is taken by value, so the reference lasts through the call even if touch() leads to
// its removal from the scene.
void MapScene::touchBuilding(Ref<RenderBuilding> building) {
    if (!building)
        return;
    UlvUserActionController::OnTouchBuilding(building->slot, building->uid);
    startFlashOnSlot(building->slot);
    building->touch();
    // Must be set before either tap handler can run, because runPendingTap takes the building from
    // here.
    _tapBuilding = building;

    // A tutorial does not wait for a possible second tap, so its step moves on at once.
    if (TutorialManager::getInstance().isActive())
        singleTapBuilding();
    else
        doubletap(fmt::format("building_slot{}", building->slot), guard([this] { singleTapBuilding(); }),
                  [this] { doubleTapBuilding(); });
}

void MapScene::singleTapBuilding() {
    runPendingTap(false);
}

void MapScene::doubleTapBuilding() {
    runPendingTap(true);
}

void MapScene::runPendingTap(bool isDouble) {
    // Taking the building out makes the tap good for one use, and it is dropped even when the
    // scene is no longer active.
    const Ref<RenderBuilding> building = std::exchange(_tapBuilding, nullptr);
    if (!isActiveScene())
        return;
    // Released before the callbacks run, so that a focus which one of them sets for the next step
    // survives.
    focusSlot = kNoFocus;
    if (building)
        (isDouble ? building->dtCallbackChain : building->callbackChain).executeAll();
}

// Switching on only sets the flag; switching off also ends the pulse, restores the default touch
// behaviour and frees the focus.
void MapScene::setTutorial(bool on) {
    _inTutorial = on;
    if (on)
        return;
    endBlinkingOnTile();
    for (const auto& [slotId, building] : renderBuildings)
        building->setDefaultTouchBehavior();
    focusSlot = kNoFocus;
}

// True only when a tutorial is active and the slot is empty. False does not mean the callback was
// refused: outside a tutorial it is still added.
bool MapScene::addBuildingOnClickCallback(int slotId, std::function<void()> callback) {
    const Ref<RenderBuilding> building = getRenderSlotById(slotId);
    if (!building)
        return false;
    // The camera moves first, as the arrow's rectangle below is worked out from where the camera
    // stands.
    warpCameraToSlot(slotId);
    startBlinkingOnTile(slotId);
    building->addCallbackOnTap(std::move(callback));
    if (!TutorialManager::getInstance().isActive())
        return false;

    TutorialHighlighter::SetupArrow(GetSlotRenderRectangle(*this, *building));
    focusSlot = slotId;
    log::info("Waiting For building click at slot %s", slotId);
    return building->isEmptySlot();
}

void MapScene::pointTutorialArrowAt(int slotId) {
    const Ref<RenderBuilding> building = getRenderSlotById(slotId);
    if (building && TutorialManager::getInstance().isActive() && focusSlot == slotId)
        TutorialHighlighter::SetupArrow(GetSlotRenderRectangle(*this, *building));
}

void MapScene::forceTapOnBuilding() {
    if (focusSlot == kNoFocus)
        return;
    // The answer is not needed, but the call can abort the slice and change focusSlot, which the
    // next line reads.
    check_tutorial_fullscreen_click();
    if (const Ref<RenderBuilding> building = getRenderSlotById(focusSlot))
        building->click();
}

bool MapScene::tagQueuedTutorialToRenderBuildingBySlot(int slotId) {
    const Ref<RenderBuilding> building = getRenderSlotById(slotId);
    if (building)
        building->queuedTutorial = true;
    return bool(building);
}

} // namespace veldrane
