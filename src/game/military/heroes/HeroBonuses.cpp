/*
 * Answers what a hero is worth: its bonuses, power, stars and level benefits. Live bonuses come
 * from the HeroBonus record and count just while the hero is available, whereas level figures come
 * from the rows that GetHeroLevel() finds for a hero definition. A hero's id is also the id of its
 * definition, so the static methods can answer for heroes that the player does not own. HeroTarget
 * and HeroLevelBonusSource offer the same data to the bonus rules.
 */
#include "base/Log.h"
#include "game/app/utils/BonusText.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroTarget.h"
#include "game/rules/bonuses/BonusModel.h"
#include "game/rules/bonuses/NamedBonus.h"
#include "game/skills/BoundSkills.h"

#include <algorithm>

namespace veldrane {

double Hero::getHeroBonus(std::string_view uid) const {
    if (!isAvailable())
        return 0;
    const Ref<HeroBonus> bonus = HeroBonus::Get(id());
    return bonus ? BonusModel::ValueIn(bonus, uid) : 0;
}

double Hero::getBonus(std::string_view uid) const {
    const Ref<Empire> empire = Empire::current();
    const Ref<City> city = City::current();
    // The city's own record only: its full total would count the empire a second time.
    return (empire ? empire->getBonus(uid) : 0) + (city ? BonusModel::ValueIn(CityBonus::Get(city->id()), uid) : 0) +
           getHeroBonus(uid);
}

// Uids without a NamedBonus are left out, so the list can be shorter than the record. A slot type
// narrows it further to bonuses that name that type.
std::vector<Hero::BonusEntry> Hero::getBonusList(std::optional<std::string_view> slotType) const {
    std::vector<BonusEntry> list;
    const Ref<HeroBonus> record = HeroBonus::Get(id());
    if (!isAvailable() || !record)
        return list;
    for (const auto& [uid, value] : record->getBonuses()) {
        const NamedBonus* bonus = NamedBonus::GetByUID(uid);
        if (!bonus)
            continue;
        if (slotType) {
            const std::vector<std::string> types = bonus->heroSlotTypes();
            if (std::ranges::find(types, *slotType) == types.end())
                continue;
        }
        list.push_back({bonus, value, localizeBonusByUnit(value, bonus->unit(), true)});
    }
    return list;
}

// The city counts once, however many heroes there are: a city bonus of 10 with heroes at 3 and 4
// gives 17. With no city and no heroes the result is 0.
double Hero::GetHeroesBonus(const std::vector<Ref<Hero>>& heroes, std::string_view uid, Ref<City> city) {
    if (!city && !heroes.empty())
        city = GetCapitalCity(heroes);
    double total = city ? city->getCityBonus(uid) : 0;
    for (const Ref<Hero>& hero : heroes)
        total += hero->getHeroBonus(uid);
    return total;
}

Ref<City> Hero::GetCapitalCity(const std::vector<Ref<Hero>>& /*heroes*/) {
    log::warning("Please ensure that all Heroes are of the same City. Proper city_id handling necessary. See server "
                 "implementation of GetHeroesBonus().");
    return City::current();
}

double Hero::getPowerAtLevel(int atLevel) const {
    return isDead() ? 0 : GetPower(id(), atLevel);
}

double Hero::GetPower(int heroId, int atLevel) {
    const CustomHeroDefinition* definition = CustomHeroDefinition::Get(heroId);
    return definition ? GetHeroLevel(atLevel, definition).number("power"_k) : 0;
}

int Hero::getStarLevel(std::optional<int> atLevel) const {
    const Fields data = GetHeroLevel(atLevel.value_or(getLevel()), customDefinition());
    // Star levels start at 1, so a lower value in the row is raised to that.
    return std::max(1, data.integer("star_level"_k));
}

int Hero::getMaxHeroLevel() const {
    return GetMaxHeroLevel(id());
}

int Hero::GetMaxHeroLevel(int definitionId) {
    // The qualifier is needed: inside the class the plain name would find the member, not the free
    // function.
    return veldrane::GetMaxHeroLevel(CustomHeroDefinition::Get(definitionId));
}

namespace {

CountMap benefitsOf(const Fields& data, bool includeAdditive) {
    CountMap benefits = data.exists() ? data.counts("benefit"_k) : CountMap();
    if (includeAdditive && data.exists()) {
        // Adds to an existing entry or starts one from zero: a benefit of 5 with an additive bonus
        // of 2 gives 7, and a uid found just among the additive ones still gets an entry.
        for (const auto& [uid, value] : data.counts("hero_additive_bonus"_k))
            benefits[uid] += value;
    }
    return benefits;
}

} // namespace

CountMap Hero::getBenefits(std::optional<int> atLevel, bool includeAdditive) const {
    return benefitsOf(GetHeroLevel(atLevel.value_or(getLevel()), customDefinition()), includeAdditive);
}

CountMap Hero::getBenefitsFromHeroId(int heroId, int atLevel, bool includeAdditive) {
    return benefitsOf(GetHeroLevel(atLevel, CustomHeroDefinition::Get(heroId)), includeAdditive);
}

// Walks up from level 1, so it does not rely on values rising with level. With 1, 3 and 5 at
// levels 1 to 3, a target of 3 gives level 2. A level that lacks the uid is passed over, even for
// a target of 0.
std::optional<int> Hero::getLowestLevelWithBenefit(std::string_view uid, double target) const {
    const int max = getMaxHeroLevel();
    for (int at = 1; at <= max; ++at) {
        const CountMap benefits = getBenefits(at, true);
        if (const auto found = benefits.find(uid); found != benefits.end() && found->second >= target)
            return at;
    }
    return std::nullopt;
}

CountMap Hero::getGarrisonBenefits() const {
    const Fields data = GetHeroLevel(level(), customDefinition());
    return data.exists() ? data.counts("garrison_benefits"_k) : CountMap();
}

BonusParams HeroTarget::GetParams(const Hero& hero) {
    BonusParams params = {{"hero_level", hero.level()}};
    if (const CustomHeroDefinition* definition = hero.customDefinition())
        params.set("hero_def_uid"_k, definition->uid());
    return params;
}

bool HeroTarget::match(Key field, const Value& value) const {
    if (!value.isPresent())
        return false;
    if (field == "hero_def_uid"_k) {
        const HeroSpecifier* specifier = HeroSpecifier::GetByUID(text("hero_specifier"_k));
        // A target without a known specifier is open to all hero kinds, provided that a value is
        // present.
        if (!specifier)
            return true;
        const std::vector<std::string> kinds = specifier->texts("hero_def_ids"_k);
        return std::ranges::find(kinds, value.text()) != kinds.end();
    }
    return Match(*this, field, value);
}

namespace {

/// What the hero's learned skills add, leaving out those that always apply anyway.
double learnedSkillBenefit(const Hero& hero, std::string_view uid) {
    double total = 0;
    for (const Ref<SyncedData>& learned : hero.getSkills()) {
        // The cast is unchecked and relies on getSkills() holding nothing but BoundHeroSkill
        // records.
        const auto& bound = static_cast<const BoundHeroSkill&>(*learned);
        const HeroSkill* skill = HeroSkill::Get(bound.skill_id());
        if (!skill || skill->flag("always_active"_k))
            continue;
        const CountMap benefits = skill->getBenefits(bound.level());
        if (const auto found = benefits.find(uid); found != benefits.end())
            total += found->second;
    }
    return total;
}

} // namespace

// Takes the best single hero, not the sum. With a city bonus of 5 and heroes at 10 and 12 the
// result is 17; if the first is the current hero and its skills add 3, it reaches 13 and the
// result is 18. Since `best` starts at 0, negative values never lower the city's part.
double HeroLevelBonusSource::getBonusValue(std::string_view uid) const {
    const Ref<City> city = City::current();
    double best = 0;
    for (const CustomHeroDefinition* definition : CustomHeroDefinition::GetAll()) {
        const Ref<Hero> hero = Hero::Get(definition->id());
        if (!hero)
            continue;
        const CountMap benefits = hero->getBenefits(hero->getLevel(), true);
        const auto found = benefits.find(uid);
        double value = found == benefits.end() ? 0 : found->second;
        if (hero == Hero::current())
            value += learnedSkillBenefit(*hero, uid);
        best = std::max(best, value);
    }
    return (city ? city->getCityBonus(uid) : 0) + best;
}

} // namespace veldrane
