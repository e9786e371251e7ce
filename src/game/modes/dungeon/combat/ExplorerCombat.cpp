/*
 * Runs the state of one dungeon fight against a server that resolves the rounds. Abilities are
 * queued or toggled, sendQueuedActions turns them into one request, and processRoundActions stores
 * the resolved round and starts its playback, which comes back to endRound. From there the fight
 * ends, waits for the player's turn or starts the timer towards the next round. Replies and timers
 * go out through the public callbacks, so the fight advances only as far as their owner calls back
 * into it. Cooldowns are counted in rounds and depend on _currentRound being up to date.
 */
#include "game/modes/dungeon/combat/ExplorerCombat.h"

#include "base/Log.h"
#include "framework/core/tasks/TaskQueue.h"
#include "framework/net/NetController.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/widgets/Popup.h"
#include "game/city/City.h"
#include "game/modes/dungeon/DungeonAbility.h"
#include "game/modes/dungeon/combat/ExplorerHero.h"
#include "game/modes/dungeon/combat/ExplorerMonster.h"
#include "game/modes/dungeon/model/DungeonHero.h"
#include "game/modes/dungeon/model/EmpireExplorerDungeon.h"
#include "game/rules/bonuses/NamedBonus.h"

#include <algorithm>
#include <cmath>

namespace veldrane {
namespace {

constexpr std::string_view kDungeonSceneName = "Dungeon";

// Joins the slots with commas and no spaces: 2 and 5 give "2,5", and an empty list gives an empty
// text.
std::string joinSlots(const std::vector<int>& slots) {
    std::string text;
    for (const int slot : slots) {
        if (!text.empty())
            text += ',';
        text += std::to_string(slot);
    }
    return text;
}

} // namespace

// The type is ignored, so hero and monster icons sit at the same place.
std::string_view ExplorerCombat::kCombatantIconPositions(std::string_view) {
    return "0%";
}

std::string_view ExplorerCombat::kAbilityStartingPositions(std::string_view) {
    return "10%";
}

// An empty mode falls back to Queue. The combatants are taken from the scene once, here; a later
// setScene changes the scene but not the two sides of the fight.
ExplorerCombat::ExplorerCombat(ExplorerCombatScene& combatScene, std::string_view combatMode,
                               std::optional<int> resumeRound)
    : mode(combatMode.empty() ? kModeQueue : combatMode), _taskQueue(std::make_unique<TaskQueue>()) {
    setScene(&combatScene);
    if (combatScene.hero)
        _hero = combatScene.hero->combatant;
    if (combatScene.monster)
        _monster = combatScene.monster->combatant;
    if (!_hero || !_monster)
        log::error("A dungeon fight needs the hero and the monster of the scene");
    const Ref<DungeonHero> record = DungeonHero::current();
    // Resuming needs both a round and a hero record. The round is set first because
    // recreateCooldowns subtracts the round of use from it.
    if (resumeRound && record) {
        _currentRound = *resumeRound;
        recreateCooldowns(record->ability_timestamps());
    }
}

// Releasing the fight cancels its timers and the round request it has not sent yet.
ExplorerCombat::~ExplorerCombat() = default;

// The name is checked before the cast, so another scene gives null even if it implements the same
// interface.
ExplorerCombatScene* ExplorerCombat::ActiveScene() {
    const Ref<SceneBase> active = SceneManager::GetInstance().getActiveScene();
    if (!active || active->getName() != kDungeonSceneName)
        return nullptr;
    return dynamic_cast<ExplorerCombatScene*>(active.get());
}

// Adds the percentage modifier to the base bonus and rounds up. For a stat "x" with "ed_x" at 10
// and "ed_x_pct" at 0.25, the total is 12.5 and the result 13. Percent stats stay unrounded, since
// rounding up would turn 0.15 into 1. Without a city both parts are 0.
double ExplorerCombat::calcStat(std::string_view stat) {
    const std::string uid = std::string(kStatBonusPrefix) + std::string(stat);
    const Ref<City> city = City::current();
    const double base = city ? city->getHeroBonus(uid) : 0;
    const double pct = city ? city->getHeroBonus(uid + std::string(kPercentModSuffix)) : 0;
    const double total = base * (1 + pct);
    return isStatPercentage(uid) ? total : std::ceil(total);
}

// A bonus that is not found counts as a plain number, so calcStat rounds it up and the display
// adds no percent sign.
bool ExplorerCombat::isStatPercentage(std::string_view bonusUid) {
    const NamedBonus* bonus = NamedBonus::GetByUID(bonusUid);
    return bonus && bonus->unit() == "percent";
}

// Percent bonuses are held as fractions, so 0.15 is shown as 15%.
std::string ExplorerCombat::formatNamedBonusForDisplay(std::string_view bonusUid, double value) {
    if (isStatPercentage(bonusUid))
        return Value(value * 100).toString() + "%";
    return Value(value).toString();
}

// The raw pointer is handed out only while the weak reference beside it is alive. Go through this
// method rather than reading _scene, which may dangle once the scene is gone.
ExplorerCombatScene* ExplorerCombat::scene() const {
    return _sceneObject.expired() ? nullptr : _scene;
}

void ExplorerCombat::setScene(ExplorerCombatScene* combatScene) {
    _scene = combatScene;
    // The scene interface does not derive from Object, so the reference that tracks its lifetime
    // comes from a cast across to the scene's Object side. Both fields must change together.
    _sceneObject = dynamic_cast<Object*>(combatScene);
}

bool ExplorerCombat::sceneOpen() const {
    const ExplorerCombatScene* current = scene();
    return current && current->isOpened();
}

void ExplorerCombat::openForceLeavePopup(const NetError& error) {
    // The server's own force_leave text is preferred, with the plain error as the fallback.
    const Value forceLeave = error.payload["force_leave"_k];
    Popup::LoadModal("dungeon_force_leave_popup.rml",
                     {{"scene_name", kDungeonSceneName},
                      {"description", forceLeave.isPresent() ? forceLeave : Value(error.error)},
                      {"reenter", true}});
}

void ExplorerCombat::requestExpiry() {
    if (ExplorerCombatScene* active = ActiveScene())
        active->requestOnDungeonExpiry();
    else
        log::info("The dungeon ran out with no dungeon scene to end it");
}

// Sends the start request once per fight. _started is set before the request goes out and is not
// cleared, so a second call returns false and sends nothing.
bool ExplorerCombat::startCombat() {
    if (_started)
        return false;
    _started = true;
    _shownAdditionalDelay = false;
    NetController::GetInstance().netRequest(
        {.controller = "dungeon",
         .action = "start_combat",
         .params = Value::map(),
         .callback = guard([this](const Value& reply) {
             // An expired run asks the active scene for its end and leaves onStartCombat uncalled.
             if (reply["expired"_k].truthy())
                 return requestExpiry();
             if (onStartCombat)
                 onStartCombat(*this, reply);
         }),
         ._onError = guard([](const NetError& error) { openForceLeavePopup(error); }),
         ._noqueue = true,
         ._silent = true});
    return true;
}

// Takes over the server's round and cooldowns without playing anything back. The round number is
// applied first because the cooldowns are worked out from it; data without a timestamp table
// leaves the cooldowns as they were.
void ExplorerCombat::updateCombat(const Value& data) {
    if (const std::optional<int> round = data["round_number"_k].optionalInteger())
        _currentRound = *round;
    const Value stamps = data["ability_timestamps"_k];
    if (!stamps.isTable())
        return;
    std::map<int, int> rounds;
    for (const auto& [slot, round] : stamps.fields()) {
        // The table's keys arrive as text, and a key that is not an integer is skipped.
        if (const std::optional<int> index = Value(std::string(slot)).optionalInteger())
            rounds[*index] = round.integer();
    }
    recreateCooldowns(rounds);
    if (ExplorerCombatScene* current = scene())
        current->refreshAbilityCooldownDisplay();
}

void ExplorerCombat::startRoundTimer() {
    createOneShotTimer(_timers, "start_round", kRoundDuration, guard([this] {
                           if (onStartRoundTimerComplete)
                               onStartRoundTimerComplete(*this);
                       }));
}

void ExplorerCombat::queueAbility(int slot) {
    _queuedAbilities.push_back(slot);
}

void ExplorerCombat::toggleAbility(int slot) {
    // A slot not yet in the map starts as off, so its first toggle switches it on.
    if (ExplorerCombatScene* current = scene())
        current->toggledAbilities[slot] = !current->toggledAbilities[slot];
}

// Covers slots still waiting to be sent and slots already sent whose playback has not reached
// them.
bool ExplorerCombat::isQueued(int slot) const {
    return std::ranges::find(_queuedAbilities, slot) != _queuedAbilities.end() ||
           std::ranges::find(_pendingAbilities, slot) != _pendingAbilities.end();
}

// Adds up the mana of the queued and pending slots, counting each slot once. With 1 and 1 queued
// and 1 and 2 pending, the sum is the cost of slot 1 plus the cost of slot 2.
int ExplorerCombat::getQueuedMana() const {
    if (!_hero)
        return 0;
    std::vector<int> distinct;
    for (const std::vector<int>* list : {&_queuedAbilities, &_pendingAbilities}) {
        for (const int slot : *list) {
            if (std::ranges::find(distinct, slot) == distinct.end())
                distinct.push_back(slot);
        }
    }
    int mana = 0;
    for (const int slot : distinct)
        mana += _hero->getAbilityCost(slot);
    return mana;
}

void ExplorerCombat::sendQueuedActions(std::optional<std::vector<int>> slots) {
    // _isInRound is held from here until endRound clears it, which keeps a second round from being
    // sent while one is being resolved or played.
    if (_isInRound) {
        log::trace("Tried to sendQueuedActions while displaying a round!");
        return;
    }
    _isInRound = true;
    // The slots are read when the task runs, not when this method is called, so the mode and the
    // lists count as they stand at that moment.
    _taskQueue->addFunction(guard([this, slots = std::move(slots)] {
        std::vector<int> round;
        if (mode == kModeQueue) {
            round = _queuedAbilities;
            // The sent slots move to the pending list, so isQueued and getQueuedMana go on
            // counting them until playback removes them.
            _pendingAbilities = round;
            _queuedAbilities.clear();
        } else if (mode == kModeToggle) {
            if (const ExplorerCombatScene* current = scene()) {
                // The toggles are read but not reset, so a slot left on goes into the following
                // rounds too. Without a scene the round is sent empty.
                for (const auto& [slot, on] : current->toggledAbilities) {
                    if (on)
                        round.push_back(slot);
                }
            }
        } else if (slots) {
            // Any other mode, such as Turn, uses the slots the caller passed; without them an
            // empty round is sent.
            round = *slots;
        }
        sendRound(round);
    }));
}

// Asks the server for the round after the current one: at _currentRound 3 the request carries
// round_number 4. _currentRound itself moves only when a reply's number is stored, by
// processRoundActions or updateCombat. Without a current dungeon the id sent is 0.
void ExplorerCombat::sendRound(const std::vector<int>& slots) {
    _roundAbilities = slots;
    const Ref<EmpireExplorerDungeon> dungeon = EmpireExplorerDungeon::current();
    NetController::GetInstance().netRequest(
        {.controller = "dungeon",
         .action = "queue_abilities",
         .params = {{"ability_indices", joinSlots(slots)},
                    {"dungeon_id", static_cast<double>(dungeon ? dungeon->getDungeonId() : 0)},
                    {"combat_id", static_cast<double>(DungeonHero::getCombatID())},
                    {"round_number", _currentRound + 1}},
         .callback = guard([this](const Value& reply) {
             if (reply["expired"_k].truthy())
                 return requestExpiry();
             if (onQueueAbilities)
                 onQueueAbilities(*this, reply);
         }),
         ._onError = guard([](const NetError& error) { openForceLeavePopup(error); }),
         ._noqueue = true,
         ._silent = true});
}

// Stores everything the reply holds before playback begins, because playback reads _result while
// actions are on show, and endRound reads the result and the modifiers.
void ExplorerCombat::processRoundActions(const Value& data) {
    if (ExplorerCombatScene* current = scene())
        current->clearCombatText();
    _currentRound = data["round_number"_k].integer();
    // A reply without a round table becomes an empty list, so doNextPhase goes straight to
    // endRound.
    _phases = data["round"_k].isTable() ? data["round"_k] : Value::list();
    // A missing result counts as a fight still in progress.
    _result = data["result"_k].integer(kStateInProgress);
    _captured = data["captured"_k];
    _resultData = data["result_data"_k];
    _resultCombatants = data["combatants"_k];
    _resultModifiers = data["modifiers"_k];
    monster_chest = data["chest"_k];
    _phaseIndex = 0;
    doNextPhase();
}

int ExplorerCombat::getRemainingAbilityCooldown(int slot) const {
    const auto entry = _abilityCooldowns.find(slot);
    const Ref<DungeonAbility> ability = _hero ? _hero->getAbility(slot) : Ref<DungeonAbility>();
    if (entry == _abilityCooldowns.end() || !ability)
        return 0;
    // The cap hides the extra round that startAbilityCooldown stores. For a cooldown of 3 the map
    // holds 4 and this returns 3, and it still returns 3 after the first reduction.
    return std::min(entry->second, ability->type().cooldown());
}

void ExplorerCombat::startAbilityCooldown(int slot) {
    const Ref<DungeonAbility> ability = _hero ? _hero->getAbility(slot) : Ref<DungeonAbility>();
    if (!ability) {
        log::info("Ability not found at index: %d", slot);
        return;
    }
    // One round more than it shows: the hero's auto attack of the same round takes it off.
    _abilityCooldowns[slot] = ability->type().cooldown() + 1;
    if (ExplorerCombatScene* current = scene())
        current->refreshAbilityCooldown(slot);
}

void ExplorerCombat::reduceAbilityCooldowns() {
    // Counts stop at zero, and used-up entries stay in the map.
    for (auto& [slot, rounds] : _abilityCooldowns) {
        if (rounds > 0)
            --rounds;
    }
    if (ExplorerCombatScene* current = scene())
        current->refreshAbilityCooldowns();
}

void ExplorerCombat::recreateCooldowns(const std::map<int, int>& timestamps) {
    for (const auto& [slot, usedRound] : timestamps) {
        const Ref<DungeonAbility> ability = _hero ? _hero->getAbility(slot) : Ref<DungeonAbility>();
        if (!ability || ability->type().cooldown() <= 0)
            continue;
        // Works out the rounds left from the round of use. A cooldown of 3 used in round 5 has 2
        // left in round 6 and 0 from round 8 on. No extra round is added here, unlike in
        // startAbilityCooldown. Slots missing from the timestamps keep their entry.
        _abilityCooldowns[slot] = std::max(ability->type().cooldown() - (_currentRound - usedRound), 0);
    }
}

// Closes the round once playback has run through its phases. The in-round flag is cleared first,
// so that whatever runs from here may send the next round.
void ExplorerCombat::endRound() {
    _isInRound = false;
    ExplorerCombatScene* current = scene();
    if (current)
        current->refreshAbilityCooldownDisplay();
    refreshModifiers();
    // A decided fight stops here and starts no timer for another round.
    if (_result != kStateInProgress)
        return endCombat();
    // In Turn mode the player starts the next round, so no timer is set.
    if (mode == kModeTurn) {
        if (current)
            current->showTurnUi();
        return;
    }
    double delay = kRoundEndDelay;
    const ExplorerMonster* monster = current ? current->monster.get() : nullptr;
    // The first time the monster can be captured, the pause grows from 0 to 1 second. The flag
    // limits this to once per fight.
    if (monster && monster->canCapture && monster->isCaptureableForHp() && !_shownAdditionalDelay) {
        delay += kCaptureAvailableAdditionalDelay;
        _shownAdditionalDelay = true;
    }
    createOneShotTimer(_timers, "end_round", delay, guard([this] {
                           if (onEndRoundTimerComplete)
                               onEndRoundTimerComplete(*this);
                       }));
}

// Replaces the whole modifier list of each side named in the result. A side the result does not
// name keeps its list, and unknown names are skipped.
void ExplorerCombat::refreshModifiers() {
    if (!_resultModifiers.isTable()) {
        log::warning("WARNING: missing round result modifiers");
        return;
    }
    for (const auto& [name, list] : _resultModifiers.fields()) {
        const Ref<ExplorerCombatant> combatant = getCombatant(name);
        if (!combatant)
            continue;
        std::vector<Fields> modifiers;
        for (const Value& modifier : list.items())
            modifiers.emplace_back(modifier);
        combatant->setCombatModifiers(modifiers);
    }
}

// Only a defeat is carried further here. A capture has been passed on during playback by
// finishAbilityDisplay.
void ExplorerCombat::endCombat() {
    finished = true;
    fadeOutCombatBar();
    if (_result == kStateDefeat)
        doDefeat();
}

void ExplorerCombat::doCaptured() {
    if (_monster)
        _monster->is_captured = true;
    if (ExplorerCombatScene* current = scene())
        current->onMonsterCaptured();
}

void ExplorerCombat::doDefeat() {
    // The hero is revived with the health the server gives. A moves value of 0 or less marks the
    // whole run as lost; 1 or more lets it go on.
    const Value resultHero = getResultHero();
    if (_hero)
        _hero->revive(resultHero["hp"_k].number());
    const bool lost = resultHero["moves"_k].number() <= 0;
    if (ExplorerCombatScene* current = scene())
        current->doCombatDefeat(lost);
}

// Sets health and mana to the server's final values rather than adding the rewards to them.
void ExplorerCombat::applyVictoryRewardOrbs() {
    const Value resultHero = getResultHero();
    if (!_hero)
        return;
    _hero->setHealth(resultHero["hp"_k].number());
    _hero->setMana(resultHero["mp"_k].number());
}

Ref<ExplorerCombatant> ExplorerCombat::getCombatant(std::string_view name) const {
    if (name == ExplorerCombatant::kTypeHero)
        return _hero;
    if (name == ExplorerCombatant::kTypeMonster)
        return _monster;
    return {};
}

// The hero's final state comes from the reply's combatants, while the rewards and moves below come
// from its result data, keyed first by kind and then by "hero".
Value ExplorerCombat::getResultHero() const {
    return _resultCombatants["hero"_k];
}

Value ExplorerCombat::getRewardHp() const {
    return _resultData["reward_hp"_k]["hero"_k];
}

Value ExplorerCombat::getRewardMp() const {
    return _resultData["reward_mp"_k]["hero"_k];
}

Value ExplorerCombat::getResultMoves() const {
    return _resultData["moves"_k]["hero"_k];
}

} // namespace veldrane
