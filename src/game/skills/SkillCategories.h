#pragma once

#include "base/NotBuilt.h"
#include "framework/data/StaticData.h"

#include <algorithm>
#include <set>

namespace veldrane {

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
};

class HeroSkillCategory final : public SkillCategory<HeroSkillCategory> {
public:
    /// The trees that may be shown.
    static std::vector<const HeroSkillCategory*> GetAllVisibleCategories() {
        NOT_BUILT("HeroSkillCategory::GetAllVisibleCategories");
        return GetAll();
    }
    /// Those of the given uids that may be shown for that hero.
    static std::vector<const HeroSkillCategory*> GetVisibleCategoriesFromUidList(const std::vector<std::string>& uids,
                                                                                 int /*heroId*/) {
        NOT_BUILT("HeroSkillCategory::GetVisibleCategoriesFromUidList");
        std::vector<const HeroSkillCategory*> shown;
        for (const HeroSkillCategory* category : GetAll()) {
            if (std::find(uids.begin(), uids.end(), category->uid()) != uids.end())
                shown.push_back(category);
        }
        return shown;
    }
};
class BeastSkillCategory final : public SkillCategory<BeastSkillCategory> {
public:
    /// Whether this tree is one of the ascended ones.
    bool isAscended() const {
        NOT_BUILT("BeastSkillCategory::isAscended");
        return false;
    }
    /// The trees that may be shown.
    static std::vector<const BeastSkillCategory*> GetAllVisibleCategories() {
        NOT_BUILT("BeastSkillCategory::GetAllVisibleCategories");
        return GetAll();
    }
    /// Those of the given uids whose type may be shown.
    static std::vector<const BeastSkillCategory*> GetVisibleCategoriesFromUidList(const std::set<std::string>& uids) {
        NOT_BUILT("BeastSkillCategory::GetVisibleCategoriesFromUidList");
        std::vector<const BeastSkillCategory*> shown;
        for (const BeastSkillCategory* category : GetAll()) {
            if (uids.contains(category->uid()))
                shown.push_back(category);
        }
        return shown;
    }
};

} // namespace veldrane
