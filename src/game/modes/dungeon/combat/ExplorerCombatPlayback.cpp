/*
 * Plays back the round that processRoundActions has stored. doNextPhase, doNextCombatant and
 * advanceAbility each take the next item of their level and hand over to the level above when
 * theirs runs out, until endRound closes the round. An action on show passes through the combat
 * bar steps, whose timers go on through the public callbacks, to finishAbilityDisplay, which hands
 * it to the ability and then waits for doNextAbility. The chain stops without ending the round
 * when the scene is no longer open.
 */
#include "base/Log.h"

#include "framework/engine/Localizator.h"
#include "framework/ui/documents/RocketAnimate.h"
#include "game/modes/dungeon/DungeonAbility.h"
#include "game/modes/dungeon/combat/ExplorerCombat.h"
#include <algorithm>

// Playing a resolved round back, one action at a time: the phases in order, the combatant entries of a phase in order,
// and the actions of an entry in order.
namespace veldrane {
namespace {

constexpr std::string_view kSafeguardTimer = "next_ability_safeguard";

} // namespace

void ExplorerCombat::doNextPhase() {
    if (!sceneOpen())
        return;
    // Reached after the last phase, and at once for a round without phases.
    if (_phaseIndex >= _phases.size())
        return endRound();
    processPhaseActions(_phases.at(_phaseIndex++));
}

void ExplorerCombat::processPhaseActions(const Value& phase) {
    _entries = phase;
    _entryIndex = 0;
    doNextCombatant();
}

void ExplorerCombat::doNextCombatant() {
    while (_entryIndex < _entries.size()) {
        // The index moves on before the entry is played, because an entry without actions leads
        // straight back into this method.
        const Value entry = _entries.at(_entryIndex++);
        const std::string source = entry["source"_k].text();
        const Ref<ExplorerCombatant> combatant = getCombatant(source);
        // An entry of no known side is passed over, so that the round still comes to its end.
        if (!combatant) {
            log::error("Combatant not found: %s", source);
            continue;
        }
        _currentCombatant = combatant;
        return processAbilities(entry);
    }
    // Even with an interval of 0 the next phase starts through a timer and its callback, not by a
    // direct call.
    createOneShotTimer(_timers, "next_phase", kPhaseInterval, guard([this] {
                           if (onNextRoundTimerComplete)
                               onNextRoundTimerComplete(*this);
                       }));
}

void ExplorerCombat::processAbilities(const Value& entry) {
    _actions = entry["actions"_k];
    _actionIndex = 0;
    advanceAbility();
}

// The entry point for calls from outside, which may come late or twice. With action 7 on show, a
// call carrying 6 is ignored. A call without a number is checked only against _awaitingDisplay.
void ExplorerCombat::doNextAbility(std::optional<std::uint64_t> action) {
    if (!sceneOpen())
        return;
    // Whichever of the display, the scene's animation or the safeguard ends an action first moves the fight on; a
    // later or repeated call for that action changes nothing.
    if (!_awaitingDisplay || (action && *action != _displayedAction)) {
        log::debug("Ignored the end of an action already left");
        return;
    }
    advanceAbility();
}

// The unchecked step behind doNextAbility. processAbilities and displayAbility call it directly
// because no action is on show at that point, so the check in doNextAbility would turn them away.
void ExplorerCombat::advanceAbility() {
    if (!sceneOpen())
        return;
    // The finished action's safeguard must go, or it could fire during the next action and cut
    // that one short.
    if (_timers.has(kSafeguardTimer))
        cleanupOneShotTimer(_timers, kSafeguardTimer);
    // From here until finishAbilityDisplay sets the flag again, calls to doNextAbility change
    // nothing.
    _awaitingDisplay = false;
    if (_actionIndex >= _actions.size())
        return doNextCombatant();
    const Value action = _actions.at(_actionIndex++);
    displayAbility(action["abilityIndex"_k].integer(), action);
}

void ExplorerCombat::displayAbility(int slot, const Value& action) {
    const Ref<DungeonAbility> ability = _currentCombatant ? _currentCombatant->getAbility(slot) : Ref<DungeonAbility>();
    // An action of an empty slot is passed over, so that the round still comes to its end.
    if (!ability) {
        log::error("Ability not found for UID:%d", slot);
        return advanceAbility();
    }
    // The ability before this one is kept and passed along the display steps, because
    // finishAbilityDisplay needs it to decide whether cooldowns drop.
    const Ref<DungeonAbility> previous = _currentAbility;
    _currentAbility = ability;
    if (ability->isAutoAttack())
        return hideCombatBar(previous, slot, action);
    const auto shown = std::ranges::find(_pendingAbilities, slot);
    // Drops the pending slots up to and including the one shown: with 1, 2 and 3 pending, showing
    // 2 leaves 3. A slot that is not in the list empties it.
    _pendingAbilities.erase(_pendingAbilities.begin(), shown == _pendingAbilities.end() ? shown : std::next(shown));
    showCombatBar(previous, slot, action);
}

// Auto attacks are shown without the bar. If it is already hidden there is no fade to wait for,
// and the display finishes at once.
void ExplorerCombat::hideCombatBar(const Ref<DungeonAbility>& previous, int slot, const Value& action) {
    if (!_showingCombatBar)
        return finishAbilityDisplay(previous, slot, action);
    _showingCombatBar = false;
    fadeOutCombatBar();
    createOneShotTimer(_timers, "bar_fade_out", kCombatBarFadeTime, guard([this, previous, slot, action] {
                           if (onBarFadeOutTimer)
                               onBarFadeOutTimer(*this, previous, slot, action);
                       }));
}

// Fades the bar in with the acting side's icon. The timer is started even without a scene, so the
// chain of steps does not depend on the elements being there.
void ExplorerCombat::showCombatBar(const Ref<DungeonAbility>& previous, int slot, const Value& action) {
    _showingCombatBar = true;
    if (const ExplorerCombatScene* current = scene()) {
        if (const Ref<rml::Element> icon = current->getCombatBarCombatantIcon()) {
            icon->SetProperty("left", kCombatantIconPositions(_currentCombatant->getType()));
            icon->SetAttribute("src", _currentCombatant->getBarIcon());
        }
        RocketAnimate::Animate(current->getCombatBar(), "bar_fade", "opacity:1;", kCombatBarFadeTime);
    }
    createOneShotTimer(_timers, "bar_fade_in", kCombatBarFadeTime, guard([this, previous, slot, action] {
                           if (onBarFadeInTimer)
                               onBarFadeInTimer(*this, previous, slot, action);
                       }));
}

void ExplorerCombat::showCombatBarAbilityIcon(const Ref<DungeonAbility>& previous, int slot, const Value& action) {
    if (const ExplorerCombatScene* current = scene()) {
        const Ref<rml::Element> container = current->getCombatBarAbilityIconContainer();
        // The container is made invisible and moved back to its start before the animations begin,
        // so each icon fades in while sliding from 10% to 40%.
        if (container) {
            container->SetProperty("opacity", "0");
            container->SetProperty("left", kAbilityStartingPositions(_currentCombatant->getType()));
        }
        if (const Ref<rml::Element> icon = current->getCombatBarAbilityIcon(); icon && _currentAbility)
            icon->SetAttribute("src", _currentAbility->type().iconFilename());
        if (const Ref<rml::Element> name = current->getCombatBarAbilityName(); name && _currentAbility) {
            name->SetProperty("visibility", "visible");
            name->SetInnerText(localize(_currentAbility->type().name()));
        }
        RocketAnimate::Animate(container, "ability_fade", "opacity:1;", kBarAbilityIconFadeTime);
        RocketAnimate::Animate(container, "ability_slide", "left:40%;", kBarAbilityIconSlideTime);
    }
    // The wait is twice the slide time, 0.4 seconds. The slide takes 0.2 of that, which leaves the
    // icon at rest for another 0.2 before the next step.
    createOneShotTimer(_timers, "icon_fade_in", 2 * kBarAbilityIconSlideTime, guard([this, previous, slot, action] {
                           if (onIconFadeInTimer)
                               onIconFadeInTimer(*this, previous, slot, action);
                       }));
}

void ExplorerCombat::fadeOutCombatBar() {
    const ExplorerCombatScene* current = scene();
    if (!current)
        return;
    // The icon and the name vanish at once, while the bar itself takes 0.2 seconds to fade.
    if (const Ref<rml::Element> container = current->getCombatBarAbilityIconContainer())
        container->SetProperty("opacity", "0");
    if (const Ref<rml::Element> name = current->getCombatBarAbilityName())
        name->SetProperty("visibility", "hidden");
    RocketAnimate::Animate(current->getCombatBar(), "bar_fade", "opacity:0;", kCombatBarFadeTime);
}

void ExplorerCombat::finishAbilityDisplay(const Ref<DungeonAbility>& previous, int slot, const Value& action) {
    if (!sceneOpen())
        return;
    // If nothing reports the end of the action within 2.5 seconds, this timer's callback gets the
    // chance to move on. It is started before the ability is displayed, so that an end reported
    // during that call finds a timer to remove.
    createOneShotTimer(_timers, std::string(kSafeguardTimer), kNextAbilitySafeguardDuration, guard([this] {
                           if (onNextAbilitySafeguardTimer)
                               onNextAbilitySafeguardTimer(*this);
                       }));
    // Local references keep this action's ability and side, since the display call below may move
    // playback on and replace the members.
    const Ref<DungeonAbility> ability = _currentAbility;
    const Ref<ExplorerCombatant> source = _currentCombatant;
    // Only the hero's cooldowns are tracked; a monster's action leaves them alone.
    if (source->isHero()) {
        if (!ability->isReservedAbility()) {
            startAbilityCooldown(slot);
        } else {
            // Cooldowns drop once at the start of each run of the hero's auto attacks.
            const Ref<ExplorerCombatant> previousOwner = previous ? previous->owner() : Ref<ExplorerCombatant>();
            // Two hero auto attacks in a row lower the cooldowns once. With a monster's action or
            // another hero ability between them, the second one lowers them again.
            if (!previous || !previousOwner || previousOwner->getName() != source->getName() ||
                !previous->isReservedAbility())
                reduceAbilityCooldowns();
        }
    }
    // The number and the flag are set before the ability is displayed, so that it can read
    // displayedAction() and report its end even within that call.
    ++_displayedAction;
    _awaitingDisplay = true;
    ability->displayAbility(*source, *this, action);
    if (_result == kStateCaptured)
        doCaptured();
}

} // namespace veldrane
