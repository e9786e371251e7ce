#pragma once

#include "framework/data/SyncedData.h"
#include "game/rules/calculator/BonusCalculator.h"
#include "game/skills/HeroSkillPreset.h"

#include <string_view>

namespace veldrane {

class SyncedBeastUnit;

/// A beast kind's ascended level of one skill type, keyed by beast id and type.
class BeastAscendedLevel final : public SyncedRecord<BeastAscendedLevel> {
public:
    static Ref<BeastAscendedLevel> GetByType(int beastId, std::string_view type) { return Get(beastId, type); }
    int level() const { return integer("level"_k); }
};

/// A saved set of one beast's skill points, keyed by beast id and slot, with one `assigned_points_` field per type.
class BeastSkillPreset final
    : public SkillPresetRecord<BeastSkillPreset, BeastSkillCategory, skill_texts::kBeastPresetEdit,
                               skill_texts::kBeastPresetNoName> {
public:
    using SkillPresetRecord::SkillPresetRecord;
    static Ref<BeastSkillPreset> SafeGet(int beastId, int slotId) { return Get(beastId, slotId); }
    /// As the bonuses give it, fraction and all.
    static double GetUnlockedSlotsCount(const SyncedBeastUnit& beast);
    /// Whether the slot is among the beast's unlocked preset slots.
    static bool IsSlotUnlocked(const SyncedBeastUnit& beast, int slotId) {
        return slotId <= GetUnlockedSlotsCount(beast);
    }
    static bool CanPresetSkill(const SyncedBeastUnit* beast);
};

/// The bonus target of the skill points that beasts earn.
namespace BeastSkillPointTarget {
inline constexpr std::string_view TARGET = "beast_skill_point";
inline constexpr std::string_view BEAST_SKILL_PRESET = "beast_skill_preset";
inline constexpr std::string_view UNLOCK_SKILL_PRESET = "beast_skill_preset_unlock";
/// `beast_uid`, the uid of the beast's kind (absent without one), and `beast_skill_type` when a type is given.
inline BonusParams GetParams(std::string_view beastUid, std::optional<std::string_view> typeName = {}) {
    BonusParams params = Value::map();
    if (!beastUid.empty())
        params.set("beast_uid"_k, beastUid);
    if (typeName)
        params.set("beast_skill_type"_k, *typeName);
    return params;
}
} // namespace BeastSkillPointTarget

} // namespace veldrane
