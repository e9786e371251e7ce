/*
 * Decides which skill trees a player may see, use with VIP buttons or save in presets, and builds
 * the markup for the rows of skill documents. The decisions start from a category found by type
 * and then test its columns against feature gates, requirements and the bonuses of the current
 * empire, city or hero. For the rows, a Get...Rml() function supplies markup with fixed element
 * ids, and FormatSection() or FormatResetButton() later finds those ids to fill in the data. The
 * caller has to keep the connection these two return, as it holds the click.
 */
#include "game/skills/SkillCategories.h"

#include "base/Strings.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/StaticDataIndexCache.h"
#include "game/city/City.h"
#include "game/city/CityBonusSource.h"
#include "game/city/Empire.h"
#include "game/military/heroes/Hero.h"
#include "game/rules/bonuses/BonusSource.h"
#include "game/rules/bonuses/NamedBonus.h"
#include "game/rules/requirements/Requirements.h"
#include "game/skills/BoundSkills.h"
#include "game/skills/HeroSkillPointTarget.h"
#include "game/skills/PlayerSkillCategory.h"
#include "platform/rml/Element.h"
#include "platform/rml/Event.h"

namespace veldrane {

bool SkillUtils::IsCategoryVisible(const StaticData& category) {
    // The gate comes first: when it is off, the requirements are not looked at.
    if (const auto gate = category.nonEmptyText("visible_feature_gate"_k);
        gate && !GameFeatureProvince::isActive(*gate))
        return false;
    const CountMap requirements = category.counts("visible_requirements"_k);
    return requirements.empty() || Requirements::checkRequirements(requirements).passed();
}

namespace {

/// The player trees by type name and by type id; the first of the sheet wins where two share one.
struct PlayerCategoryIndexes {
    StaticDataIndexCache<PlayerSkillCategory, std::string> CategoryByType{
        [](auto& index, const PlayerSkillCategory& category) { index.try_emplace(category.type(), &category); }};
    StaticDataIndexCache<PlayerSkillCategory, int> CategoryByTypeId{
        [](auto& index, const PlayerSkillCategory& category) { index.try_emplace(category.type_id(), &category); }};
};

PlayerCategoryIndexes& playerIndexes() {
    return Runtime::get<PlayerCategoryIndexes>();
}

} // namespace

const PlayerSkillCategory* PlayerSkillCategory::GetBySkillTypeId(int typeId) {
    return playerIndexes().CategoryByTypeId.get(typeId);
}

// The index is keyed by the type as the sheet spells it; unlike the hero lookup below, nothing is
// lower-cased here.
const PlayerSkillCategory* PlayerSkillCategory::GetBySkillType(std::string_view typeName) {
    return playerIndexes().CategoryByType.get(typeName);
}

const HeroSkillCategory* HeroSkillCategory::GetBySkillType(std::string_view typeName) {
    // Builds the uid from the name, so "ABC" looks for "hero_skill_category_abc". The type column
    // is not compared, which means a category's uid has to follow its type name.
    return typeName.empty() ? nullptr : GetByUID(std::string(uid_prefix) + strings::lower(typeName));
}

namespace {

// Shared by heroes and beasts, which differ only in where bonusOf reads a bonus. An unknown
// category fails like one without the flag.
template <class Category, class BonusOf>
bool vipRequirementMet(const Category* category, std::string_view column, const BonusOf& bonusOf) {
    if (!category || !category->flag("show_vip_buttons"_k))
        return false;
    if (column.empty())
        return true;
    // The column's keys are the bonus uids and its counts are ignored, so any value above 0 will
    // do. Bonuses of 5 and 0 fail on the second; a column that lists nothing passes.
    for (const auto& [uid, unused] : category->counts(Key(column))) {
        if (bonusOf(uid) <= 0)
            return false;
    }
    return true;
}

void setId(rml::Element& root, std::string_view id, std::string_view newId) {
    if (const Ref<rml::Element> element = root.GetElementById(id))
        element->SetAttribute("id", newId);
}

void setSource(rml::Element& root, std::string_view id, std::string_view source) {
    if (const Ref<rml::Element> element = root.GetElementById(id))
        element->SetAttribute("src", source);
}

} // namespace

bool HeroSkillCategory::IsVIPRequirementMet(int typeId, std::string_view column) {
    const Ref<Empire> empire = Empire::current();
    // With no current empire every bonus reads as 0, so a column that lists a uid fails, while an
    // empty column name still depends on the flag alone.
    return vipRequirementMet(GetBySkillTypeID(typeId), column,
                             [&](const std::string& uid) { return empire ? empire->getBonus(uid) : 0; });
}

bool BeastSkillCategory::IsVIPRequirementMet(int typeId, std::string_view column) {
    const Ref<City> city = City::current();
    return vipRequirementMet(GetBySkillTypeID(typeId), column,
                             [&](const std::string& uid) { return city ? city->getBonusValue(uid) : 0; });
}

// The ids in this markup are the ones FormatSection() searches for. Renaming one here without
// changing it there leaves that part unfilled, and without "skillid" the whole section is skipped.
Markup SkillUtils::GetTabSectionRml() {
    return Markup::trusted(
        "<div class='skill_tab_section' id='skillid'>"
        "<img id='bgimage' class='skill_section_bg' src='banner_enchantershall_enchant.png'/>"
        "<span id='section_name' class='skill_section_name white_text' data-localize='hero_novice'></span>"
        "<img id='arrow_lock' class='skill_section_arrow' src='arrow_right.png'/></div>");
}

Markup SkillUtils::GetBannerSectionRml() {
    return Markup::trusted("<div class='skill_banner_section small_list_row' id='skillid'>"
                           "<img id='bgimage' class='skill_section_icon' src='gemmaterials_icon.png'/>"
                           "<span id='section_name' class='skill_section_name white_text'></span>"
                           "<img id='arrow_lock' class='skill_section_arrow' src='arrow_right.png'/>"
                           "<div class='badge'><span id='skillpoints_badge' class='badge_value'>0</span></div></div>");
}

Markup SkillUtils::GetResetButtonRml() {
    return Markup::trusted("<div class='button skill_reset_button' id='reset_button'>"
                           "<span id='reset_button_txt' data-localize='heroprofile_respec_button'></span></div>");
}

Connection SkillUtils::FormatSection(rml::Element* element, const SectionData* data) {
    if (!element || !data)
        return {};
    const Ref<rml::Element> frame = element->GetElementById("skillid");
    if (!frame)
        return {};
    // A hidden section gets no texts, images or click; the returned connection is empty.
    if (data->hide) {
        frame->AddClass("hide");
        return {};
    }
    element->SetAttribute("id", data->element_id);
    setSource(*element, "bgimage", data->bg_image);
    if (const Ref<rml::Element> name = element->GetElementById("section_name")) {
        // Both colours are set on every call, so formatting the same row again after its lock
        // state changes leaves just one of them on.
        name->SetClass("red_text", data->is_locked);
        name->SetClass("white_text", !data->is_locked);
        name->SetInnerText(data->section_name_text);
    }
    setSource(*element, "arrow_lock", data->arrow_lock_img);
    // Gives the badge an id of its own, by which the page can address it among several rows. Tab
    // sections have no badge, and there this does nothing. Once renamed, the badge is no longer
    // found under "skillpoints_badge".
    if (!data->badge_id.empty())
        setId(*element, "skillpoints_badge", data->badge_id);
    // The handler keeps its own copy of on_click, so the section data need not outlive this call.
    // An unset function makes the click do nothing.
    return element->AddEventListener("click", [click = data->on_click](rml::Event&) {
        if (click)
            click();
    });
}

Connection SkillUtils::FormatResetButton(rml::Element* element, const ResetButtonData* data) {
    if (!element || !data || !element->GetElementById("reset_button"))
        return {};
    // An empty text keeps the label that the markup's data-localize key provides.
    if (!data->reset_button_text.empty()) {
        if (const Ref<rml::Element> label = element->GetElementById("reset_button_txt"))
            label->SetInnerText(data->reset_button_text);
    }
    return element->AddEventListener("click", [click = data->on_reset_click](rml::Event&) {
        if (click)
            click();
    });
}

bool HeroSkillCategory::CheckPersistentSkills(int typeId, std::optional<int> heroId) {
    if (!BoundHeroSkill::isPersistentSkill(typeId))
        return true;
    // Without a hero id the persistent tree counts as not available.
    return heroId && Hero::HasPersistentSkills(*heroId);
}

bool BoundHeroSkill::CanPreset(int typeId) {
    const HeroSkillCategory* category = HeroSkillCategory::GetBySkillTypeID(typeId);
    if (!category || !category->flag("preset_allowed"_k))
        return false;
    const CountMap requirements = category->counts("preset_requirements"_k);
    if (!requirements.empty() && !Requirements::checkRequirements(requirements).passed())
        return false;
    if (const auto gate = category->nonEmptyText("preset_feature_gate"_k);
        gate && !GameFeatureProvince::isActive(*gate))
        return true;
    if (!category->flag("unlocked_by_bonus"_k))
        return true;
    const Ref<Hero> hero = Hero::current();
    // The extra bonus is added only for a default hero in a category that names one; otherwise the
    // list stays empty.
    ExtraBonuses extras;
    if (const auto named = category->nonEmptyText("named_bonus_required"_k); named && hero && hero->isDefault())
        NamedBonus::AddBonusInfo(extras, *named, NamedBonusFormula::kAddition);
    // The sum starts from 0, so the preset is unlocked only if bonuses lift it above that.
    const double unlocked = NamedBonus::ApplyDynamicBonuses(
        CityBonusSource(City::current(), hero), 0, HeroSkillPointTarget::HERO_SKILL_PRESET_TARGET,
        HeroSkillPointTarget::GetParams(hero.get(), category->type()), extras);
    return unlocked > 0;
}

} // namespace veldrane
