#pragma once

#include "framework/data/StaticData.h"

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

class HeroSkillCategory final : public SkillCategory<HeroSkillCategory> {};
class BeastSkillCategory final : public SkillCategory<BeastSkillCategory> {};

} // namespace veldrane
