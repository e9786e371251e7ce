/*
 * Builds a fight whose timer callbacks call straight into its next step, so a test can run a whole
 * fight without the real scene. Two of the callbacks read the scene's opened flag through a
 * captured pointer, so the scene must outlive the fight. The displays of actions are ended by
 * hand, one call per action.
 */
#include "support/DungeonFight.h"

#include "game/modes/dungeon/combat/ExplorerHero.h"
#include "game/modes/dungeon/combat/ExplorerMonster.h"

namespace veldrane {

Ref<ExplorerCombat> RecordingDungeonScene::makeCombat(std::optional<int> resumeRound) {
    const Ref<ExplorerCombat> combat = make<ExplorerCombat>(*this, ExplorerCombat::kModeQueue, resumeRound);
    combat->onStartCombat = [this](ExplorerCombat& fight, const Value& data) {
        // A cancelled fight or a closed scene drops the data here, and no round timer starts.
        if (fight.cancelled || !opened)
            return;
        fight.updateCombat(data);
        fight.startRoundTimer();
    };
    combat->onStartRoundTimerComplete = [](ExplorerCombat& fight) { fight.sendQueuedActions(); };
    combat->onQueueAbilities = [this](ExplorerCombat& fight, const Value& data) {
        if (fight.cancelled || !opened)
            return;
        fight.processRoundActions(data);
    };
    combat->onEndRoundTimerComplete = [](ExplorerCombat& fight) { fight.sendQueuedActions(); };
    combat->onNextRoundTimerComplete = [](ExplorerCombat& fight) { fight.doNextPhase(); };
    combat->onBarFadeOutTimer = [](ExplorerCombat& fight, const Ref<DungeonAbility>& previous, int slot,
                                   const Value& action) { fight.finishAbilityDisplay(previous, slot, action); };
    combat->onBarFadeInTimer = [](ExplorerCombat& fight, const Ref<DungeonAbility>& previous, int slot,
                                  const Value& action) { fight.showCombatBarAbilityIcon(previous, slot, action); };
    combat->onIconFadeInTimer = [](ExplorerCombat& fight, const Ref<DungeonAbility>& previous, int slot,
                                   const Value& action) {
        fight.fadeOutCombatBar();
        fight.finishAbilityDisplay(previous, slot, action);
    };
    combat->onNextAbilitySafeguardTimer = [](ExplorerCombat& fight) { fight.doNextAbility(); };
    // The scene's hero and monster must be set before makeCombat, since both are dereferenced
    // here.
    hero->combatant->setCombat(combat.get());
    monster->combatant->setCombat(combat.get());
    return combat;
}

bool endActionDisplay(ExplorerCombat& combat, std::uint64_t& lastEnded) {
    // With lastEnded at 2, a displayed action 2 answers false; action 3 is stored, passed on and
    // answers true, once.
    if (combat.displayedAction() <= lastEnded)
        return false;
    lastEnded = combat.displayedAction();
    combat.doNextAbility(lastEnded);
    return true;
}

} // namespace veldrane
