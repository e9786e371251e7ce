#pragma once

#include "base/Log.h"
#include "framework/data/SyncedData.h"
#include "game/skills/SkillCategories.h"
#include "game/skills/Skills.h"

namespace veldrane {

/// A skill that a hero has learned, keyed by hero id and skill id.
class BoundHeroSkill final : public SyncedRecord<BoundHeroSkill> {
public:
    static constexpr int kTypeHero = 0;
    static constexpr int kTypeMonster = 1;
    static constexpr int kTypeAscended = 2;
    static constexpr int kTypePersistent = 10;
    static constexpr std::string_view kStrTypeHero = "Hero";
    static constexpr std::string_view kStrTypeMonster = "Monster";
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

    int hero_id() const { return integer("hero_id"_k); }
    int skill_id() const { return integer("skill_id"_k); }
    int type() const { return integer("type"_k); }
    int level() const { return integer("level"_k); }
    /// The start of the level that is being learned; 0 once it is learned.
    double starts() const { return number("starts"_k); }
    /// The skill's row of its level, with its `benefit`; one that does not exist() at level 0.
    Fields getCurrentLevel() const {
        const HeroSkill* skill = HeroSkill::Get(skill_id());
        return skill && level() > 0 ? skill->levelData(level()) : Fields();
    }
    /// The skill's cumulative cost up to its level; the level itself when the skill is not in the sheet.
    double skillPoints() const {
        const HeroSkill* skill = HeroSkill::Get(skill_id());
        return skill ? skill->cumulativePointCost(level()) : level();
    }
};

/// A skill that a beast has learned, keyed by beast id and skill id.
class BoundBeastSkill final : public SyncedRecord<BoundBeastSkill> {
public:
    static constexpr std::string_view kStrTypeBeast = "Beast";

    /// The `type_id` of the beast tree of that type name, as text; empty when there is none.
    static std::string GetSkillType(std::string_view typeName) {
        for (const BeastSkillCategory* category : BeastSkillCategory::GetAll()) {
            if (category->type() == typeName)
                return std::to_string(category->type_id());
        }
        return {};
    }

    int beast_id() const { return integer("beast_id"_k); }
    int skill_id() const { return integer("skill_id"_k); }
    std::string type() const { return text("type"_k); }
    int level() const { return integer("level"_k); }
};

/// Keyed by skill id.
class BoundPlayerSkill final : public SyncedRecord<BoundPlayerSkill> {
public:
    static int GetLevel(std::string_view uid) {
        const PlayerSkill* skill = PlayerSkill::Get(uid);
        if (!skill) {
            log::warning("COULD NOT FIND PlayerSkill '%s'", uid);
            return 0;
        }
        const Ref<BoundPlayerSkill> bound = Get(skill->id());
        return bound ? bound->level() : 0;
    }

    int level() const { return integer("level"_k); }
};

} // namespace veldrane
