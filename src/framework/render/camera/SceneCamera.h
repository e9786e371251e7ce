#pragma once

#include "base/math/Vector.h"
#include "framework/engine/ZrWrapper.h"

namespace veldrane {

namespace scenegraph {
class Camera;
}
class SceneBase;

/// Wraps the camera of a scene.
class SceneCamera final : public ZrWrapper {
public:
    /// Between the world and the points of documents, with y up in both.
    static Vector3f ConvertWorldToPt(const scenegraph::Camera& camera, const Vector3f& world_position);
    static Vector3f ConvertPtToWorld(const scenegraph::Camera& camera, PointF pt_position);
    /// The first size is the most that the camera may ever show, the second what it shows now.
    static void BuildOrthographicCamera(scenegraph::Camera& camera, double ortho_w, double ortho_h, double cam_width,
                                        double cam_height);

    explicit SceneCamera(const SceneBase& scene);

    void buildOrthographicCamera(double ortho_w, double ortho_h, double cam_width, double cam_height);
};

} // namespace veldrane
