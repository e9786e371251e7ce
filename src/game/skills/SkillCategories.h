#pragma once

#include "framework/data/StaticData.h"

#include <algorithm>
#include <set>

namespace veldrane {

namespace SkillUtils {
/// Whether a category's tree may be shown: its feature gate on (or none) and its requirements met (or none).
bool IsCategoryVisible(const StaticData& category);
} // namespace SkillUtils

/// What the skill trees of heroes and of beasts have in common.
template <class Self> class SkillCategory : public StaticRecord<Self> {
public:
    /// The item types that raise the ascended level of some tree.
    static std::vector<std::string> unlock_item_types() {
        std::vector<std::string> types;
        for (const Self* category : Self::GetAll()) {
            if (const auto type = category->nonEmptyText("unlock_item_type"_k))
                types.push_back(*type);
        }
        return types;
    }

    static const Self* GetCategoryByResetItem(std::string_view itemUid) {
        for (const Self* category : Self::GetAll()) {
            if (category->text("reset_item"_k) == itemUid)
                return category;
        }
        return nullptr;
    }

    std::string type() const { return this->text("type"_k); }
    int type_id() const { return this->integer("type_id"_k); }
    bool isAscended() const { return this->flag("is_ascended"_k); }

    static const Self* GetBySkillTypeID(int typeId) {
        for (const Self* category : Self::GetAll()) {
            if (category->type_id() == typeId)
                return category;
        }
        return nullptr;
    }
    /// Whether the tree of the first category with that type id may be shown; false when none has it.
    static bool IsCategoryTypeVisible(int typeId) {
        const Self* category = GetBySkillTypeID(typeId);
        return category && SkillUtils::IsCategoryVisible(*category);
    }
    /// The trees that may be shown.
    static std::vector<const Self*> GetAllVisibleCategories() {
        std::vector<const Self*> shown;
        for (const Self* category : Self::GetAll()) {
            if (IsCategoryTypeVisible(category->type_id()))
                shown.push_back(category);
        }
        return shown;
    }
};

class HeroSkillCategory final : public SkillCategory<HeroSkillCategory> {
public:
    /// True for every tree but the persistent one, which shows only for a hero that has persistent skills.
    static bool CheckPersistentSkills(int typeId, std::optional<int> heroId);
    /// Those of the given uids that may be shown for that hero.
    static std::vector<const HeroSkillCategory*> GetVisibleCategoriesFromUidList(const std::vector<std::string>& uids,
                                                                                 std::optional<int> heroId) {
        std::vector<const HeroSkillCategory*> shown;
        for (const HeroSkillCategory* category : GetAll()) {
            if (std::find(uids.begin(), uids.end(), category->uid()) != uids.end() &&
                IsCategoryTypeVisible(category->type_id()) && CheckPersistentSkills(category->type_id(), heroId))
                shown.push_back(category);
        }
        return shown;
    }
};
class BeastSkillCategory final : public SkillCategory<BeastSkillCategory> {
public:
    /// Those of the given uids whose type may be shown.
    static std::vector<const BeastSkillCategory*> GetVisibleCategoriesFromUidList(const std::set<std::string>& uids) {
        std::vector<const BeastSkillCategory*> shown;
        for (const BeastSkillCategory* category : GetAll()) {
            if (uids.contains(category->uid()) && IsCategoryTypeVisible(category->type_id()))
                shown.push_back(category);
        }
        return shown;
    }
};

} // namespace veldrane
