#pragma once

#include "base/Signal.h"
#include "base/Value.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace veldrane {

class DungeonScene;
class DungeonAbility;
class DungeonAbilityLevel;
class ExplorerCombatant;

namespace audio {
class Playback;
} // namespace audio

namespace scenegraph {
class AnimatedSprite;
class Node;
} // namespace scenegraph

/// The room's monster as the player sees and hears it: its sprite and animations, the hit effects of the abilities used
/// on it or by it, and its own music.
class DungeonMonsterView {
public:
    explicit DungeonMonsterView(DungeonScene& scene) : _scene(scene) {}

    Ref<scenegraph::AnimatedSprite> getMonsterSprite() const;
    Ref<scenegraph::Node> getHitSpriteNode() const;
    Ref<scenegraph::AnimatedSprite> getHitSprite() const;
    void showMonster();
    void setMonsterAnimations();
    void removeMonster();
    void initializeHitSprite();
    static std::string GetAbilityAnimationName(const DungeonAbilityLevel& ability, std::string_view combatantKind);
    void startAbilityAnimation(const DungeonAbility& ability, const ExplorerCombatant& source,
                               std::optional<std::uint64_t> action);
    void endAbilityAnimation(std::optional<std::uint64_t> action);
    void startMonsterAnimation(const std::string& name, bool returnToIdle);
    void endMonsterAnimation(bool returnToIdle, bool attack);
    bool onMonsterAttack(std::function<void()> impact, std::optional<std::uint64_t> action);
    bool onHeroAttack(std::function<void()> impact);
    void onMonsterHealthChange(double delta, const Value& data);
    /// Plays the monster's own music, when its type has one, with the scene music paused under it.
    void playMonsterMusic();
    /// Stops the monster's music, if it plays, and lets the scene music go on.
    void stopMonsterMusic();
    bool isMonsterMusicPlaying() const;
    const Ref<scenegraph::Node>& getMonsterSceneNode() const { return monsterSceneNode; }
    /// The scene ends: a living monster goes back to its idle loop and the hit effect stops.
    void stopAnimations();

private:
    DungeonScene& _scene;
    Ref<scenegraph::Node> monsterSceneNode;
    std::string monsterState;
    Connection monsterEndCallback;
    Connection _hitEndCallback;
    /// The action whose display the monster's attack animation holds.
    std::optional<std::uint64_t> _pendingAttackAction;
    Ref<audio::Playback> monsterMusic;
};

} // namespace veldrane
