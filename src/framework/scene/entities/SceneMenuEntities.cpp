/*
 * Builds three entities around one cursor input and one camera, and enters them in the scene
 * registry for the scene systems to run. Two are transformers that read the zoom: one refreshes
 * the follower's offset and the feel of scrolling, the other the camera's perspective. The third
 * moves the camera to the cursor plus that offset and aims it there. An override entity can take
 * the third one's place while the transformers run on.
 */
#include "framework/scene/entities/SceneMenuEntities.h"

#include "base/Log.h"
#include "framework/engine/ZRGraphics.h"
#include "framework/scene/entities/SceneRegistry.h"
#include "framework/scene/input/CursorInput.h"

#include <cmath>

namespace veldrane {

SceneMenuEntities::SceneMenuEntities(Ref<CursorInput> cursorInput, Ref<scenegraph::Camera> camera,
                                     const CameraSetup& camSetup)
    : _cursorInput(std::move(cursorInput)), _setup(camSetup) {
    // Comes first, since the starting offset below is worked out from the zoom and rotation that
    // the input then reports.
    _cursorInput->forceUpdate(_setup.defaultCameraPos, 0);
    _cursorEntity->follower = Follower{.source = _cursorInput, .target = camera, .offset = applyPose(cursorPose())};
    _cursorEntity->sceneCameraFocus = SceneCameraFocus{.camera = camera, .target = _cursorInput, .up = _setup.up};
    _zoomToCameraEntity->transformer = zoomToCamera();
    _zoomToFovEntity->transformer = zoomToFov(camera);
}

// A transformer whose guarded value function finds this object gone gets no value, and goes no further.

Transformer SceneMenuEntities::zoomToCamera() {
    return {guard([this] { return std::optional(cursorPose()); }), [this](const Pose& pose) { return applyPose(pose); },
            [this](const Vector3f& offset) { _cursorEntity->follower->offset = offset; }};
}

Transformer SceneMenuEntities::zoomToFov(Ref<scenegraph::Camera> camera) {
    const SizeF window = ZRGraphics::getWindowSize();
    return {guard([this] { return std::optional(_cursorInput->getZoomPercentage()); }),
            [this](double zoom) { return std::lerp(_setup.maxFov, _setup.minFov, zoom); },
            [this, camera, aspect = window.w / window.h](double fieldOfView) {
                camera->setPerspective(fieldOfView, aspect, _setup.nearPlaneDistance, _setup.farPlaneDistance);
            }};
}

SceneMenuEntities::Pose SceneMenuEntities::cursorPose() const {
    return {_cursorInput->getZoomPercentage(), _cursorInput->getRotationAngle()};
}

Vector3f SceneMenuEntities::applyPose(const Pose& pose) {
    // The max values belong to zoom 0 and the min values to zoom 1: a range from 4 down to 2 gives
    // 3.5 at zoom 0.25.
    _cursorInput->setScrollScale(std::lerp(_setup.maxScrollScale, _setup.minScrollScale, pose.zoom));
    _cursorInput->setDecelerateVelocityScale(
        std::lerp(_setup.maxScrollDeceleration, _setup.minScrollDeceleration, pose.zoom));
    return getCameraOffset(pose.zoom, pose.rotation);
}

// The tilt is in radians, measured up from the ground. At rotation 0, a distance of 10 and a tilt
// of pi/6 give a height of 5 and 8.66 along z.
Vector3f SceneMenuEntities::getCameraOffset(double zoomP, double rotationA) const {
    const double distance = std::lerp(_setup.maxCameraDistance, _setup.minCameraDistance, zoomP);
    const double tilt = _setup.angular * std::lerp(_setup.maxCameraTilt, _setup.minCameraTilt, zoomP);
    const double alongGround = distance * std::cos(tilt);
    // Rotation only swings the camera sideways; it does not carry it around the target.
    return {alongGround * std::sin(rotationA), distance * std::sin(tilt), alongGround};
}

void SceneMenuEntities::attachCursorEntity() {
    SceneRegistry::InsertFocusTarget(_cursorEntity);
    SceneRegistry::AddFollower(_cursorEntity);
}

void SceneMenuEntities::Detach(const Ref<SceneEntity>& entity) {
    SceneRegistry::RemoveFocusTarget(entity);
    SceneRegistry::RemoveFollower(entity);
}

void SceneMenuEntities::addRegistryEntries() {
    if (!_cursorEntity)
        return;
    SceneRegistry::AddTransformer(_zoomToCameraEntity);
    SceneRegistry::AddTransformer(_zoomToFovEntity);
    attachCursorEntity();
}

void SceneMenuEntities::removeRegistryEntries() {
    SceneRegistry::RemoveTransformer(_zoomToCameraEntity);
    SceneRegistry::RemoveTransformer(_zoomToFovEntity);
    Detach(_cursorEntity);
    Detach(_alternativeCursorEntity);
}

void SceneMenuEntities::unload() {
    // The cursor entity doubles as the mark of being loaded, so a second unload does nothing, and
    // addRegistryEntries and addOverrideCameraEntity do nothing more from then on either.
    if (!_cursorEntity)
        return;
    std::exchange(_zoomToCameraEntity, nullptr)->transformer->cleanup();
    std::exchange(_zoomToFovEntity, nullptr)->transformer->cleanup();
    // The components hold references to the camera and the input. Emptying them lets go of both
    // even if the entity itself is still held elsewhere.
    _cursorEntity->follower->cleanup();
    _cursorEntity->sceneCameraFocus->cleanup();
    _cursorEntity.reset();
    _alternativeCursorEntity.reset();
    _cursorInput.reset();
}

void SceneMenuEntities::addOverrideCameraEntity(const Ref<SceneEntity>& entity) {
    if (!_cursorEntity || _alternativeCursorEntity) {
        log::error("cannot add override entity");
        return;
    }
    _alternativeCursorEntity = entity;
    // Takes the cursor entity out as a follower as well, or it would go on moving the camera under
    // the override.
    Detach(_cursorEntity);
    SceneRegistry::InsertFocusTarget(entity);
}

void SceneMenuEntities::removeOverrideCameraEntity(const Ref<SceneEntity>& entity) {
    if (!_alternativeCursorEntity || entity != _alternativeCursorEntity) {
        log::error("cannot remove specified entity");
        return;
    }
    SceneRegistry::RemoveFocusTarget(std::exchange(_alternativeCursorEntity, nullptr));
    attachCursorEntity();
}

} // namespace veldrane
