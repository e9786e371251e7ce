#pragma once

#include "game/modes/dungeon/DungeonAbilityType.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace veldrane {

class DungeonAbility;
class ExplorerCombat;
class ExplorerCombatant;

/// The two texts that one behaviour shows over its target.
struct DungeonCombatText {
    std::string abilityText;
    std::string damageText;
};

/// What showing an ability asks of the scene that shows the fight.
class DungeonAbilityDisplay {
public:
    /// Plays the ability's hit effect; with an action, the effect's end moves the fight on from it.
    virtual void startAbilityAnimation(const DungeonAbility& ability, const ExplorerCombatant& source,
                                       std::optional<std::uint64_t> action) = 0;
    /// The monster's attack, which runs the impact when it lands and moves the fight on from the action at its end.
    virtual bool onMonsterAttack(std::function<void()> impact, std::optional<std::uint64_t> action) = 0;
    /// The hero's shot; the impact runs at once.
    virtual bool onHeroAttack(std::function<void()> impact) = 0;
    virtual void showCombatText(const DungeonCombatText& texts, std::string_view targetType,
                                std::string_view textType) = 0;

protected:
    ~DungeonAbilityDisplay() = default;
};

/// One ability of one side of a fight. When a round says that it was used, it turns that ability message into what
/// the player sees and hears: the animation, the change of health and mana, the modifiers and the combat texts.
class DungeonAbility final : public Object {
public:
    static constexpr std::string_view kDamageTextType = "damage";
    static constexpr std::string_view kHealingTextType = "healing";
    /// How long an ability without a hit animation holds the fight.
    static constexpr double kNoAnimationWait = 0.9;

    using CombatText = DungeonCombatText;

    /// What one behaviour works on; the behaviour sets the kind of its text.
    struct BehaviorData {
        ExplorerCombatant* source = nullptr;
        ExplorerCombat* combat = nullptr;
        Value message;
        Ref<ExplorerCombatant> target;
        std::string textType;
        /// False when the behaviour found nothing to show.
        bool showText = true;
    };

    /// Empty, with a line in the log, when the ability has no row at that level.
    static Ref<DungeonAbility> Make(std::string_view uid, int level, ExplorerCombatant* owner);

    DungeonAbility(DungeonAbilityLevel type, ExplorerCombatant* owner);

    const DungeonAbilityLevel& type() const { return _type; }
    const std::vector<std::string>& behaviors() const { return _behaviors; }
    /// Empty once the combatant is gone.
    Ref<ExplorerCombatant> owner() const { return _owner.lock(); }

    std::string uid() const { return _type.uid(); }
    bool isAutoAttack() const { return uid() == DungeonAbilityType::kAutoAttackUid; }
    bool isCaptureAbility() const { return uid() == DungeonAbilityType::kCaptureMonsterUid; }
    bool isReservedAbility() const { return isAutoAttack() || isCaptureAbility(); }
    bool isOffensive() const;
    bool hasCombatantAnimation(const ExplorerCombatant& combatant) const;

    Ref<ExplorerCombatant> getTarget(ExplorerCombat& combat, const Value& behaviorMessage) const;
    static CombatText getCombatText(const Value& behaviorMessage);
    static bool wasMiss(const Value& abilityMessage);

    void displayAbility(ExplorerCombatant& source, ExplorerCombat& combat, const Value& abilityMessage);
    void playSound(const ExplorerCombatant& source, const Value& abilityMessage) const;

    void edbDamage(BehaviorData& data) const;
    void edbPercentStatDamage(BehaviorData& data) const { edbDamage(data); }
    void edbAutoAttack(BehaviorData& data) const;
    void edbCapture(BehaviorData& data) const;
    void edbHeal(BehaviorData& data) const;
    void edbModifyStat(BehaviorData& data) const;

private:
    /// False for a name that is no behaviour.
    bool runBehavior(std::string_view name, BehaviorData& data) const;

    DungeonAbilityLevel _type;
    std::vector<std::string> _behaviors;
    Weak<ExplorerCombatant> _owner;
};

} // namespace veldrane
