#pragma once

#include "framework/data/StaticData.h"

#include <string>
#include <string_view>

namespace veldrane {

class PlayerSkillProgression;

/// One of the player's skill trees.
class PlayerSkillCategory final : public StaticRecord<PlayerSkillCategory> {
public:
    /// Through the index `CategoryByTypeId`, which follows the sheet.
    static const PlayerSkillCategory* GetBySkillTypeId(int typeId);
    /// Through the index `CategoryByType`.
    static const PlayerSkillCategory* GetBySkillType(std::string_view typeName);
    /// The type id of the tree of that type name, as text; empty when there is none.
    static std::string GetSkillType(std::string_view typeName) {
        const PlayerSkillCategory* category = GetBySkillType(typeName);
        return category ? std::to_string(category->type_id()) : std::string();
    }

    static const PlayerSkillCategory* GetCategoryByResetItem(std::string_view itemUid) {
        for (const PlayerSkillCategory* category : GetAll()) {
            if (category->text("reset_item"_k) == itemUid)
                return category;
        }
        return nullptr;
    }
    /// The category whose sections hold that uid; null when none does.
    static const PlayerSkillCategory* GetBySkillSectionUid(std::string_view sectionUid) {
        for (const PlayerSkillCategory* category : GetAll()) {
            if (category->counts("player_skill_sections"_k).contains(sectionUid))
                return category;
        }
        return nullptr;
    }
    static constexpr std::string_view DEFAULT_BACKGROUND_PREFAB = "account_skill_bg_01.qdpf";
    static constexpr std::string_view DEFAULT_BACKGROUND_DK = "economy_fire";

    std::string type() const { return text("type"_k); }
    int type_id() const { return integer("type_id"_k); }
    /// The progression that pays for the tree; null when it names none that exists.
    const PlayerSkillProgression* getSkillProgression() const;
};

/// The player skill points earned by player level, for the trees that name it.
class PlayerSkillProgression final : public StaticRecord<PlayerSkillProgression> {
public:
    /// Earned at that player level (default: the player's) by that progression (default, or when none has the uid: any
    /// one); 0 below level 1.
    static double GetTotalPoints(std::optional<int> level = {}, std::string_view uid = {});
    /// The player's level: that of the current empire.
    static int GetPlayerLevel();
    /// Unspent points summed over the progressions, each counted once however many trees it pays.
    static double GetAvailablePoints();
    static const PlayerSkillProgression* GetBySkillTypeId(int typeId) {
        const PlayerSkillCategory* category = PlayerSkillCategory::GetBySkillTypeId(typeId);
        return category ? category->getSkillProgression() : nullptr;
    }

    /// The empire's total points of that tree type.
    double getTotalPoints(int typeId) const;
    /// The empire's used points of that tree type, with the points that waiting learns of the progression take.
    double getUsedPoints(int typeId) const;
    double getAvailablePoints(int typeId) const { return getTotalPoints(typeId) - getUsedPoints(typeId); }
};

inline const PlayerSkillProgression* PlayerSkillCategory::getSkillProgression() const {
    return PlayerSkillProgression::Get(text("player_skill_progression"_k));
}

} // namespace veldrane
