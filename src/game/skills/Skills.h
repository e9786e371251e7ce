#pragma once

#include "framework/data/StaticData.h"

#include <algorithm>

namespace veldrane {

/// What the skills of heroes, beasts and the player have in common.
class SkillBase : public StaticData {
public:
    int getMaxLevel() const { return levelCount(); }
    std::string getLevelImage(int level) const { return levelData(level).text("image"_k); }
    CountMap getBenefits(int level) const { return levelData(level).counts("benefit"_k); }
    CountMap getRequirements(int level) const { return levelData(level).counts("requirements"_k); }

    /// For each requirement, the most that any level up to this one asks.
    CountMap getRequirementsForSkill(int level) const {
        CountMap highest;
        for (int each = 1; each <= std::min(level, levelCount()); ++each) {
            for (const auto& [uid, required] : getRequirements(each))
                highest[uid] = std::max(highest[uid], required);
        }
        return highest;
    }
};

class HeroSkill final : public StaticRecord<HeroSkill, SkillBase> {
public:
    int getHeroLevelReq(int level) const { return levelData(level).integer("req_level"_k); }
};

class BeastSkill final : public StaticRecord<BeastSkill, SkillBase> {
public:
    std::string beast_definition_uid() const { return text("beast_definition_uid"_k); }
};

class PlayerSkill final : public StaticRecord<PlayerSkill, SkillBase> {
public:
    int getPlayerLevelReq(int level) const { return levelData(level).integer("req_level"_k, 1); }
};

namespace HeroSkillHeaderVariant {
/// Whether the skill purchase view is pushed as a page rather than opened as a modal.
inline constexpr bool PUSH_POPUP = false;
} // namespace HeroSkillHeaderVariant

} // namespace veldrane
