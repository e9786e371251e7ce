#pragma once

#include "framework/core/containers/Counts.h"
#include "framework/data/SyncedData.h"
#include "game/rules/bonuses/NamedBonusTarget.h"

#include <map>
#include <optional>

namespace veldrane {

class Hero;

/// A saved loadout of one hero in one preset slot, keyed by hero id and slot (counted from 1): the crafted item on each
/// equipment slot, the skill points given to each skill tree and the player's name for it.
class HeroPreset final : public SyncedRecord<HeroPreset> {
public:
    static constexpr int KEYBOARD_MAX_LENGTH = 20;

    /// A preset that the server does not hold, standing in for an empty slot. It is neither registered nor sent.
    explicit HeroPreset(Unregistered bare, int heroId, int slotId);
    HeroPreset() = default;

    int hero_id() const { return _bare ? _bareHeroId : keyInteger(0); }
    int slot_id() const { return _bare ? _bareSlotId : keyInteger(1); }
    std::string desc() const { return text("desc"_k); }
    bool isLocal() const { return _bare; }
    /// Equipment slot id to crafted item id; 0 means nothing is set.
    const std::map<int, int>& equips() const { return _equips; }
    /// The points given to the tree of that skill type name.
    double assignedPoints(std::string_view typeName) const;

    /// The hero's benefit values as they would be with this preset's skills and gear in place of what it has.
    CountMap getBenefitStats() const;
    /// Changes the values of `stats` in place, adding no uid.
    CountMap& predictBenefitStats(CountMap& stats) const;
    /// With a skill type id, only that tree's points count; a live item always does.
    bool isEmptyPreset(std::optional<int> skillTypeId = {}) const;
    /// The initial text of the name entry.
    std::string getEditDescription() const;
    std::string getDescription() const;
    /// The item id set on that slot, given as a number or as text; nothing for no slot or an unset one.
    std::optional<int> getEquipItemOn(const Value& equipSlotId) const;

    static bool hasUnlockedPresetSlot(int slotId) { return slotId <= GetPresetSlotBonus(); }
    static double GetPresetSlotBonus();
    static double GetFreePresetEquipBonus();
    static double GetInstantHeroPresetBonus();
    /// Whether the current hero has presets at all.
    static bool CanHeroPreset();
    static bool CanPresetSkillFromGearPreset();
    static bool CanPresetSkill();
    static Ref<HeroPreset> CreateDefaultSkillPreset(int slotId);
    static std::map<int, int> GetEmptyEquips();
    static std::vector<std::string> GetPresetSlotRelatedFeatures();
    /// The synced presets of that hero, by key.
    static std::map<std::string, Ref<HeroPreset>> GetByHero(int heroId);
    static Ref<HeroPreset> Find(int heroId, int slotId) { return Get(heroId, slotId); }

    Value getField(Key key) const override;

private:
    bool _update(const Delta& what) override;
    void rebuildEquips();

    std::map<int, int> _equips;
    bool _bare = false;
    int _bareHeroId = 0;
    int _bareSlotId = 0;
};

/// The bonus target of presets: its value is a slot count, a free equip or an instant preset by usage type.
class HeroPresetTarget final : public StaticRecord<HeroPresetTarget, NamedBonusTarget> {
public:
    static constexpr std::string_view HERO_PRESET_TARGET = "hero_preset";
    static constexpr int UNLOCK_PRESET = 1;
    static constexpr int FREE_EQUIP = 2;
    static constexpr int UNLOCK_PRESET_SKILL = 3;
    static constexpr int INSTANT_PRESET = 4;

    /// `hero_definition`, empty without a hero or a kind, and `usage_type_id`.
    static BonusParams GetParams(const Hero* hero, int usageTypeId);
};

} // namespace veldrane
