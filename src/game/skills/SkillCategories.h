#pragma once

#include "base/Markup.h"
#include "base/Signal.h"
#include "framework/data/StaticData.h"

#include <functional>

#include <algorithm>
#include <set>

namespace veldrane {

namespace rml {
class Element;
}

namespace SkillUtils {
/// Whether a category's tree may be shown: its feature gate on (or none) and its requirements met (or none).
bool IsCategoryVisible(const StaticData& category);

/// What a section row of a skill document shows.
struct SectionData {
    bool hide = false;
    std::string element_id;
    std::string bg_image;
    std::function<void()> on_click;
    bool is_locked = false;
    std::string section_name_text;
    std::string arrow_lock_img;
    std::string badge_id;
};
struct ResetButtonData {
    std::string reset_button_text;
    std::function<void()> on_reset_click;
};

/// The pieces of markup that skill documents insert.
Markup GetTabSectionRml();
Markup GetBannerSectionRml();
Markup GetResetButtonRml();
/// Fills a tab or banner section; the returned connection holds its click. Nothing without the section's frame.
[[nodiscard]] Connection FormatSection(rml::Element* element, const SectionData* data);
[[nodiscard]] Connection FormatResetButton(rml::Element* element, const ResetButtonData* data);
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

    /// The category whose sections hold that uid; null when none does.
    static const Self* GetBySkillSectionUid(std::string_view sectionUid) {
        for (const Self* category : Self::GetAll()) {
            if (category->counts(Self::kSectionsField).contains(sectionUid))
                return category;
        }
        return nullptr;
    }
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
    static constexpr Key kSectionsField = "hero_skill_sections"_k;
    static constexpr std::string_view uid_prefix = "hero_skill_category_";

    /// False without VIP buttons; with a column of bonus uids, false once the empire lacks one of them.
    static bool IsVIPRequirementMet(int typeId, std::string_view column = {});
    /// By the uid that the type name gives; null for no name.
    static const HeroSkillCategory* GetBySkillType(std::string_view typeName);
    static std::vector<const HeroSkillCategory*> GetAllAscendedCategories() {
        std::vector<const HeroSkillCategory*> ascended;
        for (const HeroSkillCategory* category : GetAll()) {
            if (category->isAscended())
                ascended.push_back(category);
        }
        return ascended;
    }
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
    static constexpr Key kSectionsField = "beast_skill_sections"_k;

    /// False without VIP buttons; with a column of bonus uids, false once the current city lacks one of them.
    static bool IsVIPRequirementMet(int typeId, std::string_view column = {});
    static const BeastSkillCategory* GetBySkillType(std::string_view typeName) {
        for (const BeastSkillCategory* category : GetAll()) {
            if (category->type() == typeName)
                return category;
        }
        return nullptr;
    }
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

/// A part of a hero skill tree, with a page of its own.
class HeroSkillSection final : public StaticRecord<HeroSkillSection> {
public:
    static const HeroSkillSection* GetByAuxTypeId(int auxTypeId) {
        for (const HeroSkillSection* section : GetAll()) {
            if (section->aux_type_id() == auxTypeId)
                return section;
        }
        return nullptr;
    }
    int aux_type_id() const { return integer("aux_type_id"_k); }
    std::string page_ref() const { return text("page_ref"_k); }
    std::string display_name() const { return text("display_name"_k); }
};

class BeastSkillSection final : public StaticRecord<BeastSkillSection> {
public:
    int aux_type_id() const { return integer("aux_type_id"_k); }
    std::string page_ref() const { return text("page_ref"_k); }
};

class PlayerSkillSection final : public StaticRecord<PlayerSkillSection> {};

} // namespace veldrane
