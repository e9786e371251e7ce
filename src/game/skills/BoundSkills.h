#pragma once

#include "base/Log.h"
#include "framework/data/SyncedData.h"
#include "game/skills/LearnSkillCaches.h"
#include "game/skills/SkillCategories.h"
#include "game/skills/Skills.h"

namespace veldrane {

/// A skill that a hero has learned, keyed by hero id and skill id.
class BoundHeroSkill final : public SyncedRecord<BoundHeroSkill> {
public:
    static constexpr int kTypeHero = 0;
    static constexpr int kTypeMonster = 1;
    static constexpr int kTypeAscended = 2;
    static constexpr int kTypeAscendedDuelist = 3;
    static constexpr int kTypeAscendedPersistent = 4;
    static constexpr int kTypePersistent = 10;
    static constexpr std::string_view kStrTypeHero = "Hero";
    static constexpr std::string_view kStrTypeMonster = "Monster";
    static constexpr std::string_view kStrTypeAscended = "Ascended";
    static constexpr std::string_view kStrTypePersistent = "Persistent";

    /// A level that is still being learned does not count.
    static int GetLevel(std::string_view uid, int heroId) {
        const HeroSkill* skill = HeroSkill::Get(uid);
        if (!skill) {
            log::warning("COULD NOT FIND HeroSkill '%s'", uid);
            return 0;
        }
        const Ref<BoundHeroSkill> bound = Get(heroId, skill->id());
        return bound ? bound->level() - (bound->starts() > 0 ? 1 : 0) : 0;
    }

    /// The `type` of the hero skill category with that type id; empty when none has it.
    static std::string GetSkillTypeName(int typeId) {
        for (const HeroSkillCategory* category : HeroSkillCategory::GetAll()) {
            if (category->type_id() == typeId)
                return category->type();
        }
        return {};
    }
    /// The `type_id` of the hero skill category of that name, as text; empty when none has it.
    static std::string GetSkillType(std::string_view typeName) {
        const HeroSkillCategory* category = HeroSkillCategory::GetBySkillType(typeName);
        return category ? std::to_string(category->type_id()) : std::string();
    }
    static bool isPersistentSkill(std::optional<int> typeId) { return typeId && *typeId == kTypePersistent; }
    static bool CanShowSkillType(int typeId) { return HeroSkillCategory::IsCategoryTypeVisible(typeId); }
    /// Whether skill presets may be made in the hero tree of that type id.
    static bool CanPreset(int typeId);

    /// Hands the learn of more levels of a learned skill to the learn cache; false when it refuses.
    static bool learnSkill(std::string_view key, int levels = 1) {
        return LearnHeroSkillCache::GetInstance().upgrade(key, levels);
    }
    static bool canDowngradeSkill(std::string_view key, int currentLevel) {
        return LearnHeroSkillCache::GetInstance().canDowngradeSkill(key, currentLevel);
    }
    static std::optional<bool> downgradeSkill(std::string_view key, std::optional<int> levels = 1) {
        return LearnHeroSkillCache::GetInstance().downgrade(key, levels);
    }

    /// From the key, which records made by an expectation carry alone.
    int hero_id() const { return keyInteger(0); }
    int skill_id() const { return keyInteger(1); }
    int type() const { return integer("type"_k); }

protected:
    /// Keeps `definition`, the skill's row of the new level, with every accepted change.
    bool _update(const Delta& what) override {
        if (!SyncedRecord::_update(what))
            return false;
        const HeroSkill* skill = HeroSkill::Get(skill_id());
        const Fields row = skill ? skill->levelData(level()) : Fields();
        write("definition"_k, row.exists() ? row.values() : Value());
        return true;
    }

public:
    int level() const { return integer("level"_k); }
    /// The start of the level that is being learned; 0 once it is learned.
    double starts() const { return number("starts"_k); }
    /// The skill's row of its level, with its `benefit`; one that does not exist() at level 0.
    Fields getCurrentLevel() const {
        const HeroSkill* skill = HeroSkill::Get(skill_id());
        return skill && level() > 0 ? skill->levelData(level()) : Fields();
    }
    /// The row of the level above; one that does not exist() at the top or without the skill.
    Fields getNextLevel() const {
        const HeroSkill* skill = HeroSkill::Get(skill_id());
        return skill && level() < skill->getMaxLevel() ? skill->levelData(level() + 1) : Fields();
    }
    bool isAscendedType() const {
        const HeroSkill* skill = HeroSkill::Get(skill_id());
        return skill && skill->isAscendedType();
    }
    /// The skill's cumulative cost up to its level; the level itself, with a warning, when it is not in the sheet.
    double skillPoints() const {
        const HeroSkill* skill = HeroSkill::Get(skill_id());
        if (!skill) {
            log::warning("Failed to load HeroSkill with ID=%s", skill_id());
            return level();
        }
        return skill->getCumulativePointCost(level());
    }
};

/// A skill that a beast has learned, keyed by beast id and skill id.
class BoundBeastSkill final : public SyncedRecord<BoundBeastSkill> {
public:
    static constexpr std::string_view kStrTypeBeast = "Beast";
    /// The display types of beast skills, by which the beast unit keeps its used points.
    static constexpr std::string_view kStrDisplayTypeAttack = "Attack";
    static constexpr std::string_view kStrDisplayTypeDefense = "Defense";
    static constexpr std::string_view kStrDisplayTypeUtility = "Utility";

    /// The `type_id` of the beast tree of that type name, as text; empty when there is none.
    static std::string GetSkillType(std::string_view typeName) {
        for (const BeastSkillCategory* category : BeastSkillCategory::GetAll()) {
            if (category->type() == typeName)
                return std::to_string(category->type_id());
        }
        return {};
    }
    static std::string GetSkillTypeName(int typeId) {
        for (const BeastSkillCategory* category : BeastSkillCategory::GetAll()) {
            if (category->type_id() == typeId)
                return category->type();
        }
        return {};
    }
    static bool CanShowSkillType(int typeId) { return BeastSkillCategory::IsCategoryTypeVisible(typeId); }
    static bool learnSkill(std::string_view key, int levels = 1) {
        return LearnBeastSkillCache::GetInstance().upgrade(key, levels);
    }
    static bool canDowngradeSkill(std::string_view key, int currentLevel) {
        return LearnBeastSkillCache::GetInstance().canDowngradeSkill(key, currentLevel);
    }
    static std::optional<bool> downgradeSkill(std::string_view key, std::optional<int> levels = 1) {
        return LearnBeastSkillCache::GetInstance().downgrade(key, levels);
    }

    /// The synced field; the key's first part for a record that an expectation made.
    int beast_id() const { return has("beast_id"_k) ? integer("beast_id"_k) : keyInteger(0); }
    int skill_id() const { return keyInteger(1); }
    std::string type() const { return text("type"_k); }
    int level() const { return integer("level"_k); }
};

/// Keyed by skill id.
class BoundPlayerSkill final : public SyncedRecord<BoundPlayerSkill> {
public:
    /// Posted after a tree's points were reset, with the text value `category_uid`.
    static constexpr std::string_view RESET_POINTS_TRIGGERED = "player_skill_rese_triggered";

    static int GetLevel(std::string_view uid) {
        const PlayerSkill* skill = PlayerSkill::Get(uid);
        if (!skill) {
            log::warning("COULD NOT FIND PlayerSkill '%s'", uid);
            return 0;
        }
        const Ref<BoundPlayerSkill> bound = Get(skill->id());
        return bound ? bound->level() : 0;
    }

    /// The learned skills of that tree above level 0.
    static std::vector<Ref<BoundPlayerSkill>> GetActiveByCategoryType(int typeId) {
        std::vector<Ref<BoundPlayerSkill>> active;
        for (const Ref<BoundPlayerSkill>& skill : GetAll()) {
            if (skill->type() == typeId && skill->level() > 0)
                active.push_back(skill);
        }
        return active;
    }

    int skill_id() const { return keyInteger(0); }
    int level() const { return integer("level"_k); }
    int type() const { return integer("type"_k); }
};

} // namespace veldrane
