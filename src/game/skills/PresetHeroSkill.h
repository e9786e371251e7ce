#pragma once

#include "framework/data/SyncedData.h"
#include "game/skills/LearnSkillCaches.h"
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

    static bool learnSkill(std::string_view key, int levels = 1) {
        return LearnHeroSkillCache::GetInstance().upgrade(key, levels);
    }
    static bool canDowngradeSkill(std::string_view key, int currentLevel) {
        return LearnHeroSkillCache::GetInstance().canDowngradeSkill(key, currentLevel);
    }
    static std::optional<bool> downgradeSkill(std::string_view key, std::optional<int> levels = 1) {
        return LearnHeroSkillCache::GetInstance().downgrade(key, levels);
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

/// A beast skill level kept in a preset, keyed by beast id, preset slot and skill id.
class PresetBeastSkill final : public SyncedRecord<PresetBeastSkill> {
public:
    int beast_id() const { return keyInteger(0); }
    int preset_slot_id() const { return keyInteger(1); }
    int skill_id() const { return keyInteger(2); }
    int level() const { return integer("level"_k); }

    static std::vector<Ref<PresetBeastSkill>> GetForSlot(int beastId, int presetSlotId) {
        std::vector<Ref<PresetBeastSkill>> skills;
        for (const Ref<PresetBeastSkill>& skill : GetAll()) {
            if (skill->beast_id() == beastId && skill->preset_slot_id() == presetSlotId)
                skills.push_back(skill);
        }
        return skills;
    }
    static bool learnSkill(std::string_view key, int levels = 1) {
        return LearnBeastSkillCache::GetInstance().upgrade(key, levels);
    }
    static bool canDowngradeSkill(std::string_view key, int currentLevel) {
        return LearnBeastSkillCache::GetInstance().canDowngradeSkill(key, currentLevel);
    }
    static std::optional<bool> downgradeSkill(std::string_view key, std::optional<int> levels = 1) {
        return LearnBeastSkillCache::GetInstance().downgrade(key, levels);
    }
};

/// A hero's ascended level of one skill type, keyed by hero id and type.
class HeroAscendedLevel final : public SyncedRecord<HeroAscendedLevel> {
public:
    static Ref<HeroAscendedLevel> GetByType(int heroId, std::string_view type) { return Get(heroId, type); }
    int level() const { return integer("level"_k); }
};

} // namespace veldrane
