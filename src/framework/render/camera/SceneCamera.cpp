/*
 * Converts between world positions and document points for a given camera, and sets up
 * orthographic cameras; an instance applies the same setup to the camera of its scene.
 */
#include "framework/render/camera/SceneCamera.h"

#include "framework/engine/ZRGraphics.h"
#include "framework/scene/SceneBase.h"

#include <cmath>

namespace veldrane {

namespace {

constexpr double kNearPlane = -5;
constexpr double kFarPlane = 200;

} // namespace

Vector3f SceneCamera::ConvertWorldToPt(const scenegraph::Camera& camera, const Vector3f& world_position) {
    const PointF point = camera.worldToScreen(world_position) / ZRGraphics::getPTScale();
    return {point.x, point.y, 0};
}

Vector3f SceneCamera::ConvertPtToWorld(const scenegraph::Camera& camera, PointF pt_position) {
    // A point for which the camera finds no world position gives the world's origin.
    return camera.windowToWorld(pt_position * ZRGraphics::getUIScale()).value_or(Vector3f());
}

void SceneCamera::BuildOrthographicCamera(scenegraph::Camera& camera, double ortho_w, double ortho_h, double cam_width,
                                          double cam_height) {
    // The view's size is cut to whole units, so 320.7 becomes 320, while the largest size below
    // keeps its fraction.
    camera.setOrthographic({std::trunc(cam_width), std::trunc(cam_height)}, {0.5, 0.5}, kNearPlane, kFarPlane);
    camera.setMaxOrthoSize({ortho_w, ortho_h});
}

SceneCamera::SceneCamera(const SceneBase& scene) {
    // The camera is the scene's own, so building through this wrapper changes what the scene
    // shows.
    setZrObject(scene.getCamera());
}

void SceneCamera::buildOrthographicCamera(double ortho_w, double ortho_h, double cam_width, double cam_height) {
    BuildOrthographicCamera(*getZrObject<scenegraph::Camera>(), ortho_w, ortho_h, cam_width, cam_height);
}

} // namespace veldrane
