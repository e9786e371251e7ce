#pragma once

/// The deployment's hooks of the minigame gate.
namespace veldrane::EmpireMinigameVariant {

/// Whether the player's battles leave the minigame open; nothing here keeps it closed.
inline bool checkBattleStatus() {
    return true;
}

} // namespace veldrane::EmpireMinigameVariant
