#pragma once

#include "framework/data/SyncedData.h"
#include "game/skills/LearnSkillCaches.h"
#include "game/skills/Skills.h"

#include <map>

namespace veldrane {

/// The records of preset skills by owner id, stored preset slot and skill id, filled as records arrive.
template <class Record> using PresetSkillIndex = std::map<int, std::map<int, std::map<int, Ref<Record>>>>;

/// A skill level kept in a preset, keyed by hero id, stored preset slot and skill id.
class PresetHeroSkill final : public SyncedRecord<PresetHeroSkill> {
public:
    using SkillsById = std::map<int, Ref<PresetHeroSkill>>;

    static PresetSkillIndex<PresetHeroSkill>& preset_skills();
    /// The skill's level in that preset; 0 without the skill or its record.
    static int GetLevel(std::string_view idOrUid, int heroId, int presetSlotId);
    /// That preset's records by skill id; null, with a warning when the hero has no preset skills at all.
    static const SkillsById* GetForSlot(int heroId, int presetSlotId);
    /// The same without the warning, for readers to whom a preset without skills is nothing unusual.
    static const SkillsById* FindForSlot(int heroId, int presetSlotId);
    /// The skill's cumulative cost up to its level; the level itself, with a warning, for a skill not in the sheet.
    double skillPoints() const;
    /// The row of the level above; one that does not exist() at the top.
    Fields getNextLevel() const {
        const HeroSkill* skill = HeroSkill::Get(skill_id());
        return skill && level() < skill->getMaxLevel() ? skill->levelData(level() + 1) : Fields();
    }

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

protected:
    bool _update(const Delta& what) override;
};

/// A beast skill level kept in a preset, keyed by beast id, preset slot and skill id.
class PresetBeastSkill final : public SyncedRecord<PresetBeastSkill> {
public:
    using SkillsById = std::map<int, Ref<PresetBeastSkill>>;

    static PresetSkillIndex<PresetBeastSkill>& preset_skills();
    static int GetLevel(std::string_view idOrUid, int beastId, int presetSlotId);
    static const SkillsById* GetForSlot(int beastId, int presetSlotId);
    static const SkillsById* FindForSlot(int beastId, int presetSlotId);

    int beast_id() const { return keyInteger(0); }
    int preset_slot_id() const { return keyInteger(1); }
    int skill_id() const { return keyInteger(2); }
    int level() const { return integer("level"_k); }
    /// The skill's row of that level; one that does not exist() at level 0.
    Fields getCurrentLevel() const {
        const BeastSkill* skill = BeastSkill::Get(skill_id());
        return skill && level() > 0 ? skill->levelData(level()) : Fields();
    }
    /// The row of the level above; one that does not exist() at the top.
    Fields getNextLevel() const {
        const BeastSkill* skill = BeastSkill::Get(skill_id());
        return skill && level() < skill->getMaxLevel() ? skill->levelData(level() + 1) : Fields();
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

protected:
    bool _update(const Delta& what) override;
};

/// A hero's ascended level of one skill type, keyed by hero id and type; servers without types key it by hero id.
class HeroAscendedLevel final : public SyncedRecord<HeroAscendedLevel> {
public:
    /// Whether a record keyed by hero and type has arrived this session.
    static bool& HasSkillType();
    /// By hero alone until a keyed-by-type record has arrived; the type defaults to the ascended tree's.
    static Ref<HeroAscendedLevel> GetByType(int heroId, std::string_view type = {});
    int level() const { return integer("level"_k); }

protected:
    bool _update(const Delta& what) override;
};

/// One ascended level of one tree type.
class AscendedLevel final : public StaticRecord<AscendedLevel> {
public:
    static constexpr int kTypeAscended = 2;
    /// How many ascended levels the tree type has.
    static int GetMaxLevel(int typeId = kTypeAscended) {
        int count = 0;
        for (const AscendedLevel* row : GetAll())
            count += row->skill_type() == typeId ? 1 : 0;
        return count;
    }
    static bool IsLocked(int level) { return level <= 0; }
    static const AscendedLevel* GetByLevelAndType(int level, int typeId) {
        for (const AscendedLevel* row : GetAll()) {
            if (row->level() == level && row->skill_type() == typeId)
                return row;
        }
        return nullptr;
    }
    int level() const { return integer("level"_k); }
    int skill_type() const { return integer("skill_type"_k); }
};

} // namespace veldrane
