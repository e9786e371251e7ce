#pragma once

#include "framework/data/SyncedData.h"
#include "game/skills/Skills.h"

namespace veldrane {

/// A skill level kept in a preset, keyed by hero id, stored preset slot and skill id.
class PresetHeroSkill final : public SyncedRecord<PresetHeroSkill> {
public:
    int hero_id() const { return keyInteger(0); }
    int preset_slot_id() const { return keyInteger(1); }
    int skill_id() const { return keyInteger(2); }
    int level() const { return integer("level"_k); }
    /// The skill's row of that level, with its `benefit`; one that does not exist() at level 0.
    Fields getCurrentLevel() const {
        const HeroSkill* skill = HeroSkill::Get(skill_id());
        return skill && level() > 0 ? skill->levelData(level()) : Fields();
    }

    /// The records of one preset of one hero.
    static std::vector<Ref<PresetHeroSkill>> GetForSlot(int heroId, int presetSlotId) {
        std::vector<Ref<PresetHeroSkill>> skills;
        for (const Ref<PresetHeroSkill>& skill : GetAll()) {
            if (skill->hero_id() == heroId && skill->preset_slot_id() == presetSlotId)
                skills.push_back(skill);
        }
        return skills;
    }
};

/// A hero's ascended level of one skill type, keyed by hero id and type.
class HeroAscendedLevel final : public SyncedRecord<HeroAscendedLevel> {
public:
    static Ref<HeroAscendedLevel> GetByType(int heroId, std::string_view type) { return Get(heroId, type); }
    int level() const { return integer("level"_k); }
};

} // namespace veldrane
