#pragma once

#include "base/Value.h"
#include "platform/app/ZRTimer.h"

#include <vector>

namespace veldrane {

class ObjectFactory;
class SceneCharacter;
class Watcher;

/// Plays one hero's action of a round: its ability's animation and sound, and for each target the reaction, the
/// delayed hit with its rising amount and particle, and the change to the target's record.
class APCActionPlay : public Object {
public:
    enum ActionType { ATTACK = 1, HEAL = 2, BUFF = 3, GAIN_STAMINA = 4 };
    enum ResultType { MISSED = 1, EVADED = 2 };

    static constexpr std::array<int, 4> DAMAGED_COLOR{255, 0, 0, 255};
    static constexpr std::array<int, 4> HEALED_COLOR{0, 255, 0, 255};
    static constexpr std::array<int, 4> GAIN_STAMINA_COLOR{255, 165, 0, 255};
    /// Heals and stamina land this long after the action.
    static constexpr double kSupportLanding = 0.3;

    APCActionPlay(Ref<Watcher> heroes, Ref<Watcher> monsters);

    /// Plays the hero's pending ability on its object; a record is played once.
    void play_hero_action(const Ref<Watcher>& hero, const Ref<Watcher>& object);
    /// Delayed effects do nothing afterwards.
    void shutdown();

    /// Runs the step after the delay, unless the player was shut down.
    void later(double seconds, std::function<void()> step);

private:
    struct Target {
        Ref<SceneCharacter> object;
        Ref<Watcher> record;
    };
    Target resolve(const Value& target) const;
    void handleTargets(const Value& hero, const Value& targets, const Value& animationSet);

    Ref<Watcher> _heroes;
    Ref<Watcher> _monsters;
    Ref<ObjectFactory> _factory;
    bool _alive = true;
    std::vector<ScopedTimer> _pending;
};

} // namespace veldrane
