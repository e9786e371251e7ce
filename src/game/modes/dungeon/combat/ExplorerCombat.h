#pragma once

#include "framework/data/Fields.h"
#include "game/app/utils/OneShotTimers.h"
#include "game/modes/dungeon/combat/ExplorerCombatant.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane {

namespace rml {
class Element;
}
class DungeonAbility;
struct NetError;
class ExplorerHero;
class ExplorerMonster;
class TaskQueue;

/// What a dungeon fight needs of the dungeon scene, which implements it. A fight works on the scene that is active
/// when each of its steps runs and keeps none past that step.
class ExplorerCombatScene {
public:
    /// The hero and the room's monster; the monster is null outside a monster's room.
    Ref<ExplorerHero> hero;
    Ref<ExplorerMonster> monster;
    /// Slot to switched on, for the Toggle mode.
    std::map<int, bool> toggledAbilities;

    /// The scene's `opened`: true from its begin to its end.
    virtual bool isOpened() const = 0;

    virtual void clearCombatText() = 0;
    virtual void refreshAbilityCooldownDisplay() = 0;
    virtual void refreshAbilityCooldown(int slot) = 0;
    virtual void refreshAbilityCooldowns() = 0;
    virtual void showTurnUi() = 0;
    virtual void onMonsterCaptured() = 0;
    /// `dungeonLost` when the hero has no moves left for the rest of the run.
    virtual void doCombatDefeat(bool dungeonLost) = 0;
    /// The monster's health changed by `delta`; `data` is what came with the change.
    virtual void onMonsterHealthChange(double delta, const Value& data) = 0;
    virtual void updateMonsterModifiers(const ExplorerCombatant::Modifiers& modifiers) = 0;
    /// The server says the run has run out: ask for its summary.
    virtual void requestOnDungeonExpiry() = 0;

    /// Elements of the scene's main document; null when it lacks them.
    virtual Ref<rml::Element> getCombatBar() const = 0;
    virtual Ref<rml::Element> getCombatBarCombatantIcon() const = 0;
    virtual Ref<rml::Element> getCombatBarAbilityIconContainer() const = 0;
    virtual Ref<rml::Element> getCombatBarAbilityIcon() const = 0;
    virtual Ref<rml::Element> getCombatBarAbilityName() const = 0;

protected:
    ~ExplorerCombatScene() = default;
};

/// One turn-based fight between the dungeon hero and a room's monster. The server resolves every round; the fight
/// sends the abilities queued for the next round, plays each resolved round back one action at a time, keeps the
/// hero's cooldowns, and tells the scene how the fight ended. One object serves one fight.
class ExplorerCombat final : public Object {
public:
    static constexpr int kStateInProgress = 0;
    static constexpr int kStateVictory = 1;
    static constexpr int kStateDefeat = 2;
    static constexpr int kStateCaptured = 3;

    static constexpr std::string_view kModeQueue = "Queue";
    static constexpr std::string_view kModeToggle = "Toggle";
    static constexpr std::string_view kModeTurn = "Turn";
    /// The modes the scene can offer; it starts with the first.
    static constexpr std::array<std::string_view, 1> kModes = {kModeQueue};

    /// Damage types; each is its own name.
    static constexpr std::array<std::string_view, 6> kDamageType = {"normal",    "fire", "water",
                                                                    "lightning", "wind", "earth"};
    static constexpr std::string_view kStatBonusPrefix = "ed_";
    static constexpr std::string_view kPercentModSuffix = "_pct";
    static constexpr std::string_view kResistanceSuffix = "_resistance";

    static constexpr double kRoundDuration = 0.75;
    static constexpr double kPhaseInterval = 0;
    static constexpr double kRoundEndDelay = 0;
    static constexpr double kCaptureAvailableAdditionalDelay = 1;
    static constexpr double kNextAbilitySafeguardDuration = 2.5;
    static constexpr double kCombatBarFadeTime = 0.2;
    static constexpr double kBarAbilityIconFadeTime = 0.1;
    static constexpr double kBarAbilityIconSlideTime = 0.2;
    /// The `left` of the combatant icon and the start of the ability icon's slide, by combatant type.
    static std::string_view kCombatantIconPositions(std::string_view type);
    static std::string_view kAbilityStartingPositions(std::string_view type);

    using BarCallback =
        std::function<void(ExplorerCombat& combat, const Ref<DungeonAbility>& previous, int slot, const Value& action)>;

    /// With a round number the fight resumes there, with the cooldowns the dungeon hero record gives.
    ExplorerCombat(ExplorerCombatScene& scene, std::string_view mode = kModeQueue, std::optional<int> resumeRound = {});
    ~ExplorerCombat() override;

    /// The active dungeon scene, or null when none is active.
    static ExplorerCombatScene* ActiveScene();

    /// The hero's value of an explorer stat, from the city's hero bonuses "ed_" + stat and its "_pct" modifier.
    static double calcStat(std::string_view stat);
    static bool isStatPercentage(std::string_view bonusUid);
    static std::string formatNamedBonusForDisplay(std::string_view bonusUid, double value);

    /// The scene fills these in after construction; each does nothing until then.
    std::function<void(ExplorerCombat&, const Value& data)> onStartCombat;
    std::function<void(ExplorerCombat&)> onStartRoundTimerComplete;
    std::function<void(ExplorerCombat&, const Value& data)> onQueueAbilities;
    std::function<void(ExplorerCombat&)> onEndRoundTimerComplete;
    std::function<void(ExplorerCombat&)> onNextRoundTimerComplete;
    BarCallback onBarFadeOutTimer;
    BarCallback onBarFadeInTimer;
    BarCallback onIconFadeInTimer;
    std::function<void(ExplorerCombat&)> onNextAbilitySafeguardTimer;

    std::string mode;
    bool finished = false;
    bool cancelled = false;
    /// The last round's `chest`, absent when none.
    Value monster_chest;

    /// Null once the scene is gone. Each scene callback points the fight at the active scene first.
    ExplorerCombatScene* scene() const;
    void setScene(ExplorerCombatScene* scene);

    bool startCombat();
    void cancelCombat() { cancelled = true; }
    bool isStarted() const { return _started; }
    bool isInRound() const { return _isInRound; }
    void updateCombat(const Value& data);
    void startRoundTimer();

    void queueAbility(int slot);
    void toggleAbility(int slot);
    bool isQueued(int slot) const;
    bool hasQueuedAbility() const { return !_queuedAbilities.empty(); }
    int getQueuedMana() const;
    const std::vector<int>& queuedAbilities() const { return _queuedAbilities; }
    const std::vector<int>& pendingAbilities() const { return _pendingAbilities; }
    void sendQueuedActions(std::optional<std::vector<int>> slots = {});
    void processRoundActions(const Value& data);

    int getRemainingAbilityCooldown(int slot) const;
    void startAbilityCooldown(int slot);
    void reduceAbilityCooldowns();
    void recreateCooldowns(const std::map<int, int>& timestamps);
    /// Slot to rounds left, with the extra round that the same round's auto attack takes off.
    const std::map<int, int>& abilityCooldowns() const { return _abilityCooldowns; }
    int currentRound() const { return _currentRound; }

    void endRound();
    void refreshModifiers();
    void endCombat();
    void doCaptured();
    void doDefeat();
    void applyVictoryRewardOrbs();

    int result() const { return _result; }
    const Value& captured() const { return _captured; }
    /// "hero" or "monster"; null for any other name.
    Ref<ExplorerCombatant> getCombatant(std::string_view name) const;
    static std::string_view getHeroName() { return "hero"; }
    Ref<ExplorerCombatant> getHero() const { return _hero; }
    Value getResultHero() const;
    Value getRewardHp() const;
    Value getRewardMp() const;
    Value getResultMoves() const;

    // Playback of a round, one action at a time.
    void doNextPhase();
    void processPhaseActions(const Value& phase);
    void doNextCombatant();
    void processAbilities(const Value& entry);
    /// Moves playback on from the action on show. The ability display passes `displayedAction()` as it read it when
    /// the action was handed over, so that a late or repeated call for an action already left changes nothing.
    void doNextAbility(std::optional<std::uint64_t> action = {});
    void displayAbility(int slot, const Value& action);
    void hideCombatBar(const Ref<DungeonAbility>& previous, int slot, const Value& action);
    void showCombatBar(const Ref<DungeonAbility>& previous, int slot, const Value& action);
    void showCombatBarAbilityIcon(const Ref<DungeonAbility>& previous, int slot, const Value& action);
    void fadeOutCombatBar();
    void finishAbilityDisplay(const Ref<DungeonAbility>& previous, int slot, const Value& action);
    /// The action last handed to the ability display; 0 before the first.
    std::uint64_t displayedAction() const { return _displayedAction; }
    const Ref<ExplorerCombatant>& currentCombatant() const { return _currentCombatant; }
    const Ref<DungeonAbility>& currentAbility() const { return _currentAbility; }
    bool showingCombatBar() const { return _showingCombatBar; }

private:
    void sendRound(const std::vector<int>& slots);
    static void openForceLeavePopup(const NetError& error);
    static void requestExpiry();
    bool sceneOpen() const;
    void advanceAbility();

    Weak<Object> _sceneObject;
    ExplorerCombatScene* _scene = nullptr;
    Ref<ExplorerCombatant> _hero;
    Ref<ExplorerCombatant> _monster;
    std::vector<int> _queuedAbilities;
    std::vector<int> _pendingAbilities;
    std::vector<int> _roundAbilities;
    std::map<int, int> _abilityCooldowns;
    int _currentRound = 0;
    bool _isInRound = false;
    bool _started = false;
    int _result = kStateInProgress;
    Value _captured;
    Value _resultData;
    Value _resultCombatants;
    Value _resultModifiers;
    bool _shownAdditionalDelay = false;
    std::unique_ptr<TaskQueue> _taskQueue;
    OneShotTimers _timers;

    Value _phases;
    std::size_t _phaseIndex = 0;
    Value _entries;
    std::size_t _entryIndex = 0;
    Ref<ExplorerCombatant> _currentCombatant;
    Value _actions;
    std::size_t _actionIndex = 0;
    Ref<DungeonAbility> _currentAbility;
    bool _showingCombatBar = false;
    std::uint64_t _displayedAction = 0;
    bool _awaitingDisplay = false;
};

} // namespace veldrane
