#pragma once

#include "base/Ref.h"
#include "base/Signal.h"

#include <string>

namespace veldrane {

namespace scenegraph {
class AnimatedSprite;
class Layer;
class SpriteNode;
} // namespace scenegraph

class PrizeCaveSceneBase;

/// The gun on the prize cave's HUD: it fires on each accepted tap, reloads for the next monster, and slides out and
/// back with the gun of the new mode. It holds taps back while it reloads or slides.
class PrizeCaveHUDWeapon final : public Object {
public:
    PrizeCaveHUDWeapon(PrizeCaveSceneBase& scene, const Ref<scenegraph::Layer>& layer, double scale, int sortOrder);

    void unload();
    void update(double dt);
    bool blockTap() const { return togglingWeapon != 0 || state == "reload"; }
    void attack() { setState("active", false); }
    void toggleWeapon() { togglingWeapon = -1; }
    void reloadWeapon() { setState("reload", false); }

    const Ref<scenegraph::SpriteNode>& node() const { return spriteNode; }
    /// "idle", "active" or "reload".
    std::string state;
    /// 0 at rest, -1 sliding down, 1 sliding back up.
    int togglingWeapon = 0;

private:
    void onAnimationComplete();
    void setState(std::string_view newState, bool loop);

    Ref<scenegraph::SpriteNode> spriteNode;
    Weak<PrizeCaveSceneBase> scene;
    Connection _animationEnded;
};

} // namespace veldrane
