#pragma once

#include "base/Ref.h"
#include "base/math/Vector.h"

#include <optional>

/// The ways in which a renderable can have the `CameraLayoutService` keep it in step with the camera.
namespace veldrane {

class BasicRenderable;
class CameraLayoutService;

/// Where a renderable's two world points lie in its document, in points.
struct AnchorLayout {
    std::optional<PointF> rocket_top = {};
    std::optional<PointF> rocket_left = {};
};

/// An element that is pinned to the world.
class Anchorable {
public:
    virtual ~Anchorable() = default;

    virtual void forceLayout() = 0;
    virtual void setLayoutService(CameraLayoutService& service) = 0;
    /// A renderable whose engine object lies in the document that is to scroll with the camera.
    virtual Ref<BasicRenderable> getContainer() const = 0;
    virtual void onAnchorLayout(const AnchorLayout& event) = 0;
};

/// Moves by a share of the camera's movement: 0 stays in the world, 1 stays on the screen.
class Parallaxable {
public:
    virtual ~Parallaxable() = default;

    virtual Vector3f getOriginalPosition() const = 0;
    virtual Vector3f getParallaxScale() const = 0;
    virtual void onParallaxUpdate(const Vector3f& position) = 0;
};

/// Stays centred on the camera.
class Lockable {
public:
    virtual ~Lockable() = default;

    virtual void offsetCenter(const Vector3f& new_center) = 0;
};

/// Borrows what it shows from a pool once it is in view.
class CameraPoolable {
public:
    virtual ~CameraPoolable() = default;

    virtual void borrowObj() = 0;
    virtual void returnObj() = 0;
    /// Follows each `borrowObj`.
    virtual void inCamera() = 0;
};

} // namespace veldrane
