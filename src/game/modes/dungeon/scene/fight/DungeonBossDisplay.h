#pragma once

#include "base/Ref.h"
#include "base/Signal.h"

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
};

} // namespace veldrane
