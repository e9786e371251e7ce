#pragma once

#include "base/Ref.h"
#include "base/Signal.h"
#include "base/math/Vector.h"

#include <string>
#include <string_view>

namespace veldrane {

class MonsterScene;
namespace scenegraph {
class Layer;
class SpriteNode;
} // namespace scenegraph

/// The cannon in the foreground of a dungeon fight: it slides up when a monster comes, fires on each hero attack and
/// slides down when the fight ends.
class ExplorerDungeonHUDWeapon {
public:
    static constexpr std::string_view kStateIdle = "idle";
    static constexpr std::string_view kStateAttack = "attack";
    static constexpr double kFrameRate = 10;
    static constexpr double weapon_hud_toggle_speed = 700;

    ExplorerDungeonHUDWeapon(MonsterScene& scene, scenegraph::Layer& layer, double scale, double sort_order,
                             Vector3f weapon_hud_offset, Vector3f weapon_hud_hidden_offset);
    ~ExplorerDungeonHUDWeapon() { unload(); }
    ExplorerDungeonHUDWeapon(const ExplorerDungeonHUDWeapon&) = delete;
    ExplorerDungeonHUDWeapon& operator=(const ExplorerDungeonHUDWeapon&) = delete;

    void update(double deltaTime);
    void showWeapon();
    void hideWeapon();
    void attack();
    void onAnimationComplete();
    void setState(std::string_view state, bool looped);
    void unload();

    const Ref<scenegraph::SpriteNode>& spriteNode() const { return _spriteNode; }
    int togglingWeapon() const { return _togglingWeapon; }
    const std::string& state() const { return _state; }

private:
    Ref<scenegraph::SpriteNode> _spriteNode;
    Weak<MonsterScene> _scene;
    int _togglingWeapon = 0;
    std::string _state;
    Vector3f _shown;
    Vector3f _hidden;
    Connection _animationFinished;
};

} // namespace veldrane
