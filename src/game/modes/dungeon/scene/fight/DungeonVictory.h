#pragma once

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

private:
    DungeonScene& _scene;
    bool defeatPending = false;
    bool combatDefeatDone = false;
};

} // namespace veldrane
