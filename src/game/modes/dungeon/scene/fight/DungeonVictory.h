#pragma once

#include "base/Signal.h"
#include "base/Value.h"
#include "base/math/Vector.h"

#include <optional>
#include <string>

namespace veldrane {

class DungeonScene;

/// How a fight ends: victory, capture and defeat, the result popup, the pending pet and the pet entries.
class DungeonVictory {
public:
    explicit DungeonVictory(DungeonScene& scene) : _scene(scene) {}

    bool doCombatVictory();
    void applyVictory();
    void endCombat();
    void showMoveUiPostCombat();
    void showCombatResultPopup(bool victory);
    void doCombatDefeat(bool runLost);
    void completePendingDefeat();
    void onMonsterCaptured();
    void checkPendingPetMonsters();
    void loadMonsterCapturedDocument(int petTypeId);
    static void ShowMonsterCagePopup();
    static void ShowPetManagement();
    /// A defeat carries the hero back; its end waits for the transition.
    bool isDefeatPending() const { return defeatPending; }
    /// A new fight may be lost once.
    void startFight() { combatDefeatDone = false; }
    /// A page goes over the run while a fight is under way: what the fight stood at, so that its end can be told.
    void noteFightLeft();
    /// Back in the run, with the room answered: a fight that ended while the page was over it says how it ended.
    void tellFightLeft();

private:
    /// A fight whose end the player may not have seen.
    struct LeftFight {
        PointI room;
        double moves = 0;
        /// The fight's result when its last round had come, and what that round did to the hero's moves.
        int result = 0;
        double movesChange = 0;
        std::string monster;
    };

    DungeonScene& _scene;
    std::optional<LeftFight> _leftFight;
    /// The result popup of a capture, held back until the captured monster's popup has closed.
    Connection _resultAfterCapture;
    bool defeatPending = false;
    bool combatDefeatDone = false;
};

} // namespace veldrane
