#pragma once

#include "base/NotBuilt.h"
#include "framework/data/SyncedData.h"

#include <string_view>

namespace veldrane {

/// A saved set of one hero's skill levels, keyed by hero id and slot. Its records of skills are stored under the slot
/// plus kSlotOffset, apart from those of gear presets.
class HeroSkillPreset final : public SyncedRecord<HeroSkillPreset> {
public:
    static constexpr int kSlotOffset = 1000000;
    static constexpr std::string_view ASSIGNED_PRESET_POINTS_PREFIX = "assigned_points_";

    static int getPresetSlotId(int slot) { return slot + kSlotOffset; }
    static int getSlotId(int stored) { return stored > kSlotOffset ? stored - kSlotOffset : stored; }
    /// The hero's preset in that slot, as the player counts slots; null when there is none.
    static Ref<HeroSkillPreset> SafeGet(int heroId, int slotId) { return Get(heroId, slotId); }
    /// Whether at least one skill-preset slot is unlocked.
    static bool CanPresetSkill() {
        NOT_BUILT("HeroSkillPreset::CanPresetSkill");
        return false;
    }
};

} // namespace veldrane
