/*
 * Sets up the camera and scroller for the city map, then each frame lets either a scripted move or
 * the player's scrolling place the camera. The camera must be set up before the scroller, which
 * reads its size, and the start zoom worked out there is applied once the scroller exists.
 * Scripted moves also go through the scroller, so scrolling carries on from where a move ended.
 * The shake of a battle is laid over the result.
 */
#include "base/Log.h"
#include "base/Numbers.h"
#include "framework/data/GameFeatureCohort.h"
#include "framework/data/SheetConstants.h"
#include "framework/data/User.h"
#include "framework/engine/DeviceConfig.h"
#include "framework/engine/ZRGraphics.h"
#include "framework/scene/HudHooks.h"
#include "game/city/City.h"
#include "game/cityscene/buildings/RenderBuilding.h"
#include "game/cityscene/map/MapScene.h"
#include "platform/scenegraph/camera/Scrollers.h"

#include <algorithm>
#include <cmath>
#include <fmt/core.h>

namespace veldrane {

using namespace scenegraph;

namespace {

/// Of the window's height, or of the map's if that is less.
constexpr double kViewShare = 0.8;
/// The window for which a drag needs no scaling.
constexpr SizeF kReferenceWindow{320, 480};
constexpr double kBottomBarOverlap = 10;
// By then the start's weight is at most 0.001 squared, a millionth, so setting it to 0 makes no
// visible jump.
constexpr double kArrivedShare = 0.999;
constexpr double kShakeSpeed = 8;
constexpr double kShakeSize = 0.5;

// Chooses the set of offset constants. Scenes other than the city's use the bare keys, and a
// prestige account takes precedence over the feature cohort.
std::string_view offsetSuffix(std::string_view sceneName) {
    if (sceneName != City::GetSceneName())
        return "";
    if (const Ref<User> user = User::current(); user && user->isPrestigeAccount())
        return "_PRESTIGE";
    return GameFeatureCohort::isActive("EconResetCityViewFeature") ? "_ECON_RESET" : "_NEW";
}

// Without a positive factor each axis is scaled by itself: a 640 x 960 window gives 0.5 for both.
// Otherwise both axes share one scale, the area's height over the window's, times the factor.
Vector2f scrollScaling(const RectF& area) {
    const SizeF window = ZRGraphics::getWindowSize();
    const double factor = SheetConstants::GetNumber("CITY", "SCROLL_SCALING_FACTOR");
    if (factor <= 0)
        return {kReferenceWindow.w / window.w, kReferenceWindow.h / window.h};
    const double scaling = area.size.h / window.h * factor;
    return {scaling, scaling};
}

} // namespace

void MapScene::setUpCamera() {
    using namespace CitySceneConstantsVariant;
    const SizeF window = ZRGraphics::getWindowSize();
    const Vector2f mapSize = map_scroll_max - map_scroll_min;
    // A window 500 wide and 1000 high over a taller map gives a view 800 high and, by the window's
    // proportions, 400 wide.
    const double height = std::min(mapSize.y, window.h) * kViewShare;

    Camera& camera = *getCamera();
    camera.setOrthographic({std::floor(height * window.w / window.h), std::floor(height)}, {0.5, 0.5}, -100, 200);
    camera.setMaxOrthoSize({mapSize.x, mapSize.y});
    camera.setMinOrthoZoomFactor(DeviceConfig::isTablet() ? TabletMinZoomOrtho : PhoneMinZoomOrtho);
    camera.setMaxOrthoZoomFactorScale(1);
    camera.setPosition(startCamPos);
    // A share of 0 gives the largest zoom factor and 1 the smallest. It is stored because the
    // scroller that applies it is made later.
    _startCamZoom = std::lerp(camera.getMaxOrthoZoomFactor(), camera.getMinOrthoZoomFactor(), startCamZoomedPct);
}

RectF MapScene::scrollArea() const {
    const auto offset = [suffix = offsetSuffix(getName())](std::string_view side) {
        return SheetConstants::GetNumber("CITY", fmt::format("CITY_MAP_OFFSET_{}{}", side, suffix));
    };
    // Positive offsets shrink the area: from 0 to 1000 with 50 on the left and 30 on the right, it
    // starts at 50 and is 920 wide.
    const Vector2f low = map_scroll_min + Vector2f(offset("LEFT"), offset("BOTTOM"));
    const Vector2f high = map_scroll_max - Vector2f(offset("RIGHT"), offset("TOP"));
    return {low.x, low.y, high.x - low.x, high.y - low.y};
}

void MapScene::setUpScroller() {
    const RectF area = scrollArea();
    _scroller = make<OrthoScroller>(getCamera(), RectF(PointF(startCamPos), getCamera()->getOrthoSize()), area,
                                    ScrollOptions{.zooming = true,
                                                  .minZoom = MapConstantsVariant::CITY_MIN_ZOOM,
                                                  .maxZoom = MapConstantsVariant::CITY_MAX_ZOOM});
    _scroller->setDecelerateDuration(2.4);
    _scroller->setDecelerateVelocityScale(0.3);
    // With a bar 100 high this is -90 on a tablet and -80 on a phone.
    _scroller->setBottomOffset(kBottomBarOverlap * (DeviceConfig::isTablet() ? 1 : 2) -
                               HudHooks::GetInstance().getBottomBarHeight());
    _scroller->setScrollScaling(scrollScaling(area));
    _scroller->setScrollWheelScaling(0.2);
    _scroller->setMagnifyScaling(10);
}

void MapScene::moveCameraToStart() {
    _scroller->scrollToZoomFactor(startCamPos, _startCamZoom);
    _scroller->setCameraPosition();
}

Vector3f MapScene::centerOf(const RenderBuilding& building) const {
    const Vector2f offset = CitySceneConstantsVariant::BuildingCenterOffset(building.uid).value_or(Vector2f());
    return building.getPosition() + Vector3f(offset.x, offset.y, startCamPos.z);
}

// Without a render building in the slot, the callback is dropped and does not run.
void MapScene::highlightBuilding(int slotId, std::function<void()> onArrive, double seconds) {
    const Ref<RenderBuilding> building = getRenderSlotById(slotId);
    if (!building) {
        log::warning("Cannot find building at slot %s", slotId);
        return;
    }
    _cameraToPosition(centerOf(*building), seconds, true);
    _onCameraArriveCallback = std::move(onArrive);
}

// Replaces a move in progress but leaves the arrival callback alone, so callers set theirs
// afterwards. The zoom runs from the camera's largest factor to its smallest, wherever it stands
// now.
void MapScene::_cameraToPosition(const Vector3f& position, double seconds, bool unlockAfter) {
    const Camera& camera = *getCamera();
    _cameraMove = {.from = camera.getPosition(),
                   .to = position,
                   .fromZoom = camera.getMaxOrthoZoomFactor(),
                   .toZoom = camera.getMinOrthoZoomFactor(),
                   .seconds = seconds,
                   .unlockAfter = unlockAfter};
}

void MapScene::panCameraTo(const Vector3f& position, double seconds, std::function<void()> onArrive) {
    _cameraToPosition(position, seconds, true);
    // Equal ends keep the zoom constant. This has to follow the call above, which creates the move
    // and fills in both zooms.
    _cameraMove->fromZoom = _cameraMove->toZoom = getCamera()->getOrthoZoomFactor();
    _onCameraArriveCallback = std::move(onArrive);
}

void MapScene::warpCameraToSlot(int slotId, std::optional<double> zoom) {
    const Ref<RenderBuilding> building = getRenderSlotById(slotId);
    if (!building)
        return;
    // A move left in place would pull the camera away again on the next frame.
    _cameraMove.reset();
    _onCameraArriveCallback = nullptr;
    _scroller->scrollTo(centerOf(*building), zoom);
    _scroller->setCameraPosition();
}

// A move takes the place of the scroller's own update for as long as it exists, even after
// arriving. In the tutorial the camera stands still unless a move runs.
void MapScene::processCamera(double dt) {
    if (_cameraMove) {
        advanceCameraMove(dt);
    } else if (!_inTutorial) {
        _scroller->update(dt);
        _scroller->setCameraPosition();
    }
    if (state == CityState::kBattleStateStr)
        shakeCamera(*getCamera(), dt);
}

void MapScene::advanceCameraMove(double dt) {
    CameraMove& move = *_cameraMove;
    bool arrives = false;
    // A weight of 0 means that a move without unlocking has arrived: it keeps the camera on its
    // target and does not report arrival again.
    if (move.weight > 0) {
        move.elapsed += dt;
        const double share = move.seconds > 0 ? clamp(move.elapsed / move.seconds, 0, 1) : 1;
        arrives = share > kArrivedShare || (move.from == move.to && move.fromZoom == move.toZoom);
        // Squaring makes the glide slow down towards its end: at half the time the start weighs
        // 0.25, so three quarters of the way is done.
        move.weight = arrives ? 0 : (1 - share) * (1 - share);
    }
    _scroller->scrollToZoomFactor(move.to * (1 - move.weight) + move.from * move.weight,
                                  std::lerp(move.toZoom, move.fromZoom, move.weight));
    _scroller->setCameraPosition();
    if (!arrives)
        return;

    // The callback is taken out and the move reset before it runs, so that it can start another
    // move with its own callback without either being wiped here. Having a callback releases the
    // camera even when unlocking was not asked for.
    const std::function<void()> onArrive = std::exchange(_onCameraArriveCallback, nullptr);
    if (move.unlockAfter || onArrive)
        _cameraMove.reset();
    if (onArrive)
        onArrive();
}

void MapScene::shakeCamera(Camera& camera, double dt) {
    _camShakeAmt += dt * kShakeSpeed;
    // The doubled angle on the vertical axis traces a figure of eight.
    camera.setPosition(camera.getPosition() +
                       Vector3f(std::cos(_camShakeAmt), std::sin(2 * _camShakeAmt), 0) * kShakeSize);
}

} // namespace veldrane
