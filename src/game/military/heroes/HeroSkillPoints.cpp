/*
 * Works out a hero's skill points for each skill type. Totals are the stored number raised by
 * bonuses; what is available is the total less the points used and less those still pending in the
 * learn cache. Presets follow a path of their own, with the points assigned in the preset in place
 * of the used ones. For bare heroes the static getters read stored numbers and skip that
 * arithmetic.
 */
#include "base/Strings.h"
#include "game/city/City.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroesSourceContext.h"
#include "game/military/heroes/presets/HeroPreset.h"
#include "game/rules/bonuses/NamedBonus.h"
#include "game/skills/BoundSkills.h"
#include "game/skills/HeroSkillPointTarget.h"
#include "game/skills/HeroSkillPreset.h"
#include "game/skills/LearnSkillCaches.h"

#include <algorithm>
#include <map>

namespace veldrane {

namespace {

// The lower-cased type name ends the stored field names, so a renamed type would read other
// fields.
std::string typeSuffix(int skillType) {
    return strings::lower(BoundHeroSkill::GetSkillTypeName(skillType));
}

double rawTotal(const Hero& hero, int skillType) {
    return hero.number(Key("total_skill_points_" + typeSuffix(skillType)));
}

// The hero type keeps its used points in a field without a suffix, while the other types follow
// the common pattern.
double used(const Hero& hero, int skillType) {
    if (skillType == BoundHeroSkill::kTypeHero)
        return hero.number("used_skill_points"_k);
    return hero.number(Key("used_skill_points_" + typeSuffix(skillType)));
}

// Pending points are held apart for presets and for the hero's own skills, so the flag must match
// the balance they are taken from.
double pending(int skillType, bool preset) {
    return LearnHeroSkillCache::GetInstance().cachedSkillPointsByType(std::to_string(skillType), preset);
}

/// Kept for the whole run, by hero id.
struct PersistentSkillAnswers {
    std::map<int, bool> answers;
};

} // namespace

// The bonus source is given an empty hero list and the current city; the hero itself enters only
// through the target parameters.
double Hero::getTotalSkillPoints(int skillType) const {
    const BonusParams params = HeroSkillPointTarget::GetParams(*this, BoundHeroSkill::GetSkillTypeName(skillType));
    const HeroesBonusSource source({}, City::current());
    return NamedBonus::ApplyDynamicBonuses(source, rawTotal(*this, skillType),
                                           HeroSkillPointTarget::HERO_SKILL_POINT_TARGET, params);
}

// Can be negative when the used points exceed the total, for instance after a bonus ends;
// availableSkillPointsByType does the clamping.
double Hero::getAvailSkillPoints(int skillType) const {
    return getTotalSkillPoints(skillType) - used(*this, skillType);
}

// Clamped once, after both subtractions: a total of 10 with 7 used and 5 pending gives 0, not -2.
double Hero::availableSkillPointsByType(int skillType) const {
    return std::max(0.0, getAvailSkillPoints(skillType) - pending(skillType, false));
}

double Hero::availableHeroSkillPoints() const {
    return availableSkillPointsByType(BoundHeroSkill::kTypeHero);
}

double Hero::availableMonsterSkillPoints() const {
    return availableSkillPointsByType(BoundHeroSkill::kTypeMonster);
}

double Hero::availableAscendedSkillPoints() const {
    return availableSkillPointsByType(BoundHeroSkill::kTypeAscended);
}

double Hero::availablePersistentSkillPoints() const {
    return availableSkillPointsByType(BoundHeroSkill::kTypePersistent);
}

// Sums the hero and monster types only; ascended and persistent points have to be asked for
// separately.
double Hero::availableSkillPoints() const {
    return availableHeroSkillPoints() + availableMonsterSkillPoints();
}

// Without a preset the whole total is returned and pending points are not taken off. With one, a
// total of 20 with 12 assigned and 3 pending leaves 5. The result is not clamped, so callers must
// expect a negative number.
double Hero::availableSkillPointsWithPreset(const Fields* preset, int skillType) const {
    const double total = getTotalSkillPoints(skillType);
    if (!preset)
        return total;
    const std::string suffix = typeSuffix(skillType);
    const double assigned =
        suffix.empty() ? 0 : preset->number(Key(std::string(HeroSkillPreset::ASSIGNED_PRESET_POINTS_PREFIX) + suffix));
    return total - assigned - pending(skillType, true);
}

double Hero::availPresetSkillPointsByType(int presetSlotId, int skillType) const {
    const Ref<HeroPreset> preset = HeroPreset::Find(id(), presetSlotId);
    return availableSkillPointsWithPreset(preset.get(), skillType);
}

double Hero::availSkillPresetSkillPointsByType(int skillPresetSlotId, int skillType) const {
    const Ref<HeroSkillPreset> preset = HeroSkillPreset::SafeGet(id(), skillPresetSlotId);
    return availableSkillPointsWithPreset(preset.get(), skillType);
}

// Walks all bound skills on each call and keeps this hero's; leaving out the type returns every
// type.
std::vector<Ref<SyncedData>> Hero::getSkills(std::optional<int> skillType) const {
    std::vector<Ref<SyncedData>> skills;
    for (const Ref<BoundHeroSkill>& skill : BoundHeroSkill::GetAll()) {
        if (skill->hero_id() == id() && (!skillType || skill->type() == *skillType))
            skills.emplace_back(skill);
    }
    return skills;
}

double Hero::getSpentSkillPoints(int skillType) const {
    double spent = 0;
    // The downcast holds because getSkills puts nothing but bound hero skills into its list.
    for (const Ref<SyncedData>& skill : getSkills(skillType))
        spent += static_cast<const BoundHeroSkill&>(*skill).skillPoints();
    return spent;
}

double Hero::spentHeroSkillPoints() const {
    return getSpentSkillPoints(BoundHeroSkill::kTypeHero);
}

double Hero::spentMonsterSkillPoints() const {
    return getSpentSkillPoints(BoundHeroSkill::kTypeMonster);
}

double Hero::spentPersistentSkillPoints() const {
    return getSpentSkillPoints(BoundHeroSkill::kTypePersistent);
}

// A hero without a kind is looked up under the default definition.
bool Hero::hasSkillType(std::string_view typeName) const {
    const CustomHeroDefinition* definition = customDefinition();
    return HeroSkill::HeroHasSkillType(definition ? definition->uid() : std::string(DEFAULT_HERO_DEFINITION_UID),
                                       typeName);
}

double Hero::GetTotalPoints(const Hero& hero, int skillType) {
    return hero.isBare() ? rawTotal(hero, skillType) : hero.getTotalSkillPoints(skillType);
}

// A bare hero's stored number is returned as it stands: no bonuses, no pending points, no
// clamping. As with the used points, the hero type has the field without a suffix.
double Hero::GetAvailablePoints(const Hero& hero, int skillType) {
    if (!hero.isBare())
        return hero.availableSkillPointsByType(skillType);
    if (skillType == BoundHeroSkill::kTypeHero)
        return hero.number("skill_points"_k);
    return hero.number(Key("skill_points_" + typeSuffix(skillType)));
}

// The answer is worked out once per id and kept, including a false for an id without a kind, so
// definitions that arrive later do not change it.
bool Hero::HasPersistentSkills(int heroId) {
    auto& answers = Runtime::get<PersistentSkillAnswers>().answers;
    if (const auto found = answers.find(heroId); found != answers.end())
        return found->second;
    bool has = false;
    // A hero id without a kind has no persistent tree.
    if (const CustomHeroDefinition* definition = CustomHeroDefinition::Get(heroId)) {
        for (const HeroSkill* skill : HeroSkill::GetAll()) {
            if (skill->hero_definition_uid() == definition->uid() &&
                skill->type() == BoundHeroSkill::kStrTypePersistent) {
                has = true;
                break;
            }
        }
    }
    answers.emplace(heroId, has);
    return has;
}

} // namespace veldrane
