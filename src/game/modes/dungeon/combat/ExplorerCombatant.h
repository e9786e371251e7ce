#pragma once

#include "framework/core/containers/Counts.h"
#include "framework/data/Fields.h"
#include "game/modes/dungeon/model/DungeonBoosts.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane {

class DungeonAbility;
class ExplorerCombat;

/// One side of a dungeon fight: its stats, HP and MP, abilities by slot and the modifiers shown beside it. It shows
/// what the server decided; it computes only ability costs.
class ExplorerCombatant final : public Object {
public:
    static constexpr std::string_view kTypeHero = "hero";
    static constexpr std::string_view kTypeMonster = "monster";
    static constexpr std::string_view kHealthStats = "hp";
    static constexpr std::string_view kManaStats = "mp";
    static constexpr std::string_view kMaxHealthStats = "max_hp";
    static constexpr std::string_view kMaxManaStats = "max_mp";
    static constexpr int kAutoAttackIndex = 0;

    /// Fight modifiers are the server's records (`is_buff`, `ability_uid` and whatever else it sends).
    struct Modifiers {
        std::vector<DungeonBoost> itemBuffs;
        std::vector<Fields> combatBuffs;
        std::vector<Fields> combatDebuffs;
    };
    struct Callbacks {
        /// The delta asked for, not the clamped change, and the data that came with it.
        std::function<void(double delta, const Value& data)> healthChangeCallback;
        std::function<void(ExplorerCombatant& combatant)> manaChangeCallback;
        std::function<void(int slot, const Ref<DungeonAbility>& ability)> abilityChangeCallback;
        std::function<void(const Modifiers& modifiers)> modifierChangeCallback;
    };

    /// The owner is the ExplorerHero or ExplorerMonster that holds the combatant.
    ExplorerCombatant(std::string name, Fields stats, Callbacks callbacks, std::string_view type, Object* owner);
    ~ExplorerCombatant() override;

    std::string name;
    std::string type;
    Weak<Object> owner;
    /// Replaced whole; HP and MP are not clamped again when it is.
    Fields stats;
    double hp = 0;
    double mp = 0;
    bool dead = false;
    bool is_captured = false;
    std::string attack_element;
    std::map<int, Ref<DungeonAbility>> abilities;
    Modifiers modifiers;
    Callbacks callbacks;

    void setCombat(ExplorerCombat* combat);
    ExplorerCombat* getCombat() const;
    const std::string& getName() const { return name; }
    const std::string& getType() const { return type; }
    bool isHero() const { return type == kTypeHero; }
    bool isMonster() const { return type == kTypeMonster; }
    std::string getBarIcon() const;

    void setConsumableBuffs(std::vector<DungeonBoost> buffs);
    void addCombatModifier(const Fields& modifier, bool suppressCallback = false);
    void clearCombatModifiers();
    void setCombatModifiers(const std::vector<Fields>& list);
    void updateModifiersDisplay() const;

    /// Null for an empty slot.
    Ref<DungeonAbility> getAbility(int slot) const;
    int getAbilityCost(int slot) const;
    void setAbility(int slot, Ref<DungeonAbility> ability);
    bool isCaptureAbility(int slot) const;
    /// Item uid to count; nothing when the ability costs no items.
    std::optional<CountMap> doesAbilityRequireItem(int slot) const;
    int getNumAbilities() const;

    void setDeathCallback(std::function<void()> callback) { _deathCallback = std::move(callback); }
    void revive(double hp);
    /// A record that says no fight is open while this combatant still plays one back.
    bool ignoreUpdateData(const Value& data) const;
    void setHealth(double value, const Value& data = {});
    void setMana(double value, const Value& data = {});
    void setElementType(std::string element) { attack_element = std::move(element); }
    void modifyHealth(std::optional<double> delta, const Value& data = {});
    /// The change that was applied.
    double modifyMana(double delta);
    void die();

    double maxHp() const;
    double maxMp() const;

private:
    void init() override;

    Weak<ExplorerCombat> _combat;
    std::function<void()> _deathCallback;
};

} // namespace veldrane
