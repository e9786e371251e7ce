#pragma once

#include "base/Signal.h"
#include "base/Value.h"
#include "platform/app/ZRTimer.h"

#include <deque>
#include <functional>
#include <map>
#include <vector>

namespace veldrane {

class ObjectFactory;
class SceneBase;
class Watcher;

/// Plays a round that the server has resolved: the actors in groups by their ability's animation order, one group
/// after the other, then the fade-out and the deaths, and then the callbacks.
class APCRoundPlayback : public Object {
public:
    /// Every acting monster belongs to this group.
    static constexpr double MONSTER_ANIMATION_ORDER = 2;

    APCRoundPlayback(Ref<Watcher> heroes, Ref<Watcher> objects, Ref<Watcher> frontline, std::function<void()> onEnd);

    /// Without an object factory for the scene the round is over at once, and the callbacks say so.
    void play(const Value& heroes, const Value& monsters, std::function<void()> onEnd, const Ref<SceneBase>& scene);
    void shutdown();

    bool isPlaying() const { return _playing; }

private:
    struct Member {
        bool hero = true;
        Value record;
    };

    void playAbilityInOrder();
    void heroTurn(const Value& actor);
    void playMonsterAttack(const Value& actor);
    void removalTick(const std::vector<Member>& group, std::size_t index);
    void endOfRound();
    void endSequence();
    void finish();
    Ref<Watcher> objectData(const std::string& key) const;

    Ref<Watcher> _heroes;
    Ref<Watcher> _objects;
    Ref<Watcher> _frontline;
    std::function<void()> _onEnd;
    std::function<void()> _roundEnd;
    Ref<ObjectFactory> _factory;
    bool _alive = true;
    bool _playing = false;
    std::deque<std::vector<Member>> _groups;
    Value _monsters;
    ScopedTimer _memberTicker;
    ScopedTimer _groupEnd;
    ScopedTimer _removalTicker;
    ScopedTimer _fadeOut;
    std::vector<ScopedTimer> _landings;
    int _deathsLeft = 0;
    /// The stage's monsters whose deaths are being shown, each ending its death should it leave the stage.
    Connections _deathWatch;
};

} // namespace veldrane
