#pragma once

#include "game/skills/SkillCategories.h"
#include "game/skills/SkillPresetRecord.h"

#include <string_view>

namespace veldrane {

namespace skill_texts {
inline constexpr char kHeroPresetEdit[] = "hero_skill_deit_title";
inline constexpr char kHeroPresetNoName[] = "hero_skill_preset_no_name";
inline constexpr char kBeastPresetEdit[] = "beast_skill_edit_title";
inline constexpr char kBeastPresetNoName[] = "beast_skill_preset_no_name";
} // namespace skill_texts

/// A saved set of one hero's skill levels, keyed by hero id and slot. Its records of skills are stored under the slot
/// plus kPresetSlotIdOffset, apart from those of gear presets.
class HeroSkillPreset final : public SkillPresetRecord<HeroSkillPreset, HeroSkillCategory, skill_texts::kHeroPresetEdit,
                                                       skill_texts::kHeroPresetNoName> {
public:
    using SkillPresetRecord::SkillPresetRecord;
    static constexpr int kPresetSlotIdOffset = 1000000;

    static int getPresetSlotId(int slot) { return slot + kPresetSlotIdOffset; }
    static int getSlotId(int stored) { return stored > kPresetSlotIdOffset ? stored - kPresetSlotIdOffset : stored; }
    /// The hero's preset in that slot, as the player counts slots; null when there is none.
    static Ref<HeroSkillPreset> SafeGet(int heroId, int slotId) { return Get(heroId, slotId); }
    /// The number of unlocked skill-preset slots, from the current city's bonuses for the current hero, as the bonuses
    /// give it: a fraction is kept, so that any bonus above 0 lets the player preset skills.
    static double GetUnlockedSlotsCount();
    /// Every slot while the sheet sets no unlock requirement; otherwise those up to the unlocked count.
    static bool IsSlotUnlocked(int slotId);
    /// Whether at least one skill-preset slot is unlocked.
    static bool CanPresetSkill() { return GetUnlockedSlotsCount() > 0; }
};

} // namespace veldrane
