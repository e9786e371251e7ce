#pragma once

#include "base/Ref.h"
#include "base/Signal.h"
#include "base/math/Vector.h"

#include <array>
#include <optional>

namespace veldrane {

class DungeonScene;

namespace scenegraph {
class Node;
class TextNode;
} // namespace scenegraph

/// The warning shown in a boss's room before the fight starts, with its flashing text, and the pulse of the boss bars
/// during the fight.
class DungeonBossDisplay {
public:
    explicit DungeonBossDisplay(DungeonScene& scene) : _scene(scene) {}

    void buildBossDisplay();
    void updateAttackBar();
    void hideBossDisplay();
    void showBossDisplayText();
    void startAttackBarPulse();
    void updateAttackBarPulse(double dt);
    bool isBossDisplayWanted() const { return isShowingCombatBar.value_or(false); }
    bool isBossTextFlashing() const { return bossTextShow; }
    /// The scene ends: the display and its texts are hidden, and the next begin decides anew.
    void reset();

private:
    void flashBossText();
    /// Stacks the tip, the sign and the flashing word over the boss's head, below the monster's panel, each no wider
    /// than the room between the potions and all smaller alike where a tall boss leaves less room: the warning never
    /// stands over the boss.
    void layOutOverTheBoss();
    /// Puts Fight and Retreat with their notes under the boss's feet, centred on it, clear of the cannon's muzzle.
    void layOutStartControls();

    DungeonScene& _scene;
    Ref<scenegraph::Node> bossDisplayNode;
    Ref<scenegraph::TextNode> bossDisplayTextNode;
    Ref<scenegraph::TextNode> bossText;
    bool bossTextShow = false;
    bool bossTextVisible = false;
    std::optional<bool> isShowingCombatBar;
    Connection _bossIntroEndCallback;
    bool showingAttackBar = false;
    double attackBarPulseTime = 0;
    int attackBarPulseCount = 0;
    /// The scales that the display was built with, which each layout starts from.
    std::array<Vector3f, 3> _builtScales;
};

} // namespace veldrane
