#pragma once

#include "base/Runtime.h"
#include "framework/render/menu/IRadialMenuRenderer.h"

namespace veldrane {

namespace scenegraph {
class Camera;
}

/// What prefabs ask of the game's loading screen.
class LoadingScreenHooks : public Singleton<LoadingScreenHooks> {
public:
    virtual ~LoadingScreenHooks() = default;

    virtual bool isShowing() const { return false; }
};

/// What radial menus ask of the world map.
class RadialMenuHooks : public Singleton<RadialMenuHooks> {
public:
    /// The zoom level at which a button is as large as it was drawn.
    static constexpr double kPlainZoomLevel = 6;

    virtual ~RadialMenuHooks() = default;

    virtual double getZoomLevel() const { return kPlainZoomLevel; }
    /// Without one, a menu looks through the camera of the scene that it hangs in.
    virtual Ref<scenegraph::Camera> getCamera() const { return {}; }
    /// Closes the open menu, which is `menu`, and forgets it.
    virtual void closeMenu(IRadialMenuRenderer& menu, std::function<void()> onClosed) {
        menu.close(std::move(onClosed), false);
    }
};

} // namespace veldrane
