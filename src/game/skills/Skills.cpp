/*
 * Answers questions about skill definitions: which types an owner has, which levels lock a skill,
 * what a tree costs and how many points are left. Several static lookups scan all definitions on
 * first use and keep the result in one shared SkillCaches. Invalidation drops the two type maps,
 * which the next lookup rebuilds, and leaves the tree totals and the ability map alone. The beast
 * checks build on each other, with the multi-level one calling the single-level one for each step.
 */
#include "game/skills/Skills.h"

#include "base/Numbers.h"
#include "base/Strings.h"
#include "framework/core/format/TimeFormatter.h"
#include "framework/data/GameFeatureProvince.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/city/empire/UserAbility.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/beasts/SyncedBeastUnit.h"
#include "game/skills/BoundSkills.h"
#include "game/skills/LearnSkillCaches.h"
#include "game/skills/PlayerSkillCategory.h"

#include <set>

namespace veldrane {

namespace {

using TypesByKind = std::map<std::string, std::set<std::string>, std::less<>>;

/// What the skill sheets work out once and keep: the tree totals for the session, the types of each kind until the
/// gates change, and the abilities that each requirement unlocks.
struct SkillCaches {
    // An empty optional means not built yet, while an empty map means built with nothing found;
    // testing the map for emptiness instead would repeat the scan.
    std::optional<std::map<std::string, double, std::less<>>> totalTreePoints;
    std::optional<TypesByKind> heroTypes;
    std::optional<TypesByKind> beastTypes;
    std::optional<std::map<std::string, std::vector<int>, std::less<>>> ReqMap;
};

SkillCaches& caches() {
    return Runtime::get<SkillCaches>();
}

// The outer map can be searched with a string view, but the inner sets use the plain comparator
// and need a real string.
bool typeIn(const TypesByKind& kinds, std::string_view kind, std::string_view typeName) {
    const auto found = kinds.find(kind);
    return found != kinds.end() && found->second.contains(std::string(typeName));
}

} // namespace

bool HeroSkill::isAscendedType() const {
    const std::string type = ascended_type();
    if (type.empty())
        return false;
    // The type is stored as text and turned into a number, because the category is looked up by
    // type id.
    const HeroSkillCategory* category = HeroSkillCategory::GetBySkillTypeID(Value(type).integer());
    return category && category->isAscended();
}

// Splits the field at its first colon. "30" gives level 30 with completed unset, and "30:1" sets
// completed to "1". Even "30:" sets it, to an empty string.
std::optional<HeroSkill::DisplayRequiredLevel> HeroSkill::GetDisplayRequiredLevel() const {
    const std::string field = text("display_lvl_req"_k);
    if (field.empty())
        return std::nullopt;
    const std::size_t colon = field.find(':');
    if (colon == std::string::npos)
        return DisplayRequiredLevel{field, std::nullopt};
    return DisplayRequiredLevel{field.substr(0, colon), field.substr(colon + 1)};
}

bool HeroSkill::CheckRequirements(const Hero& hero) const {
    const std::optional<DisplayRequiredLevel> required = GetDisplayRequiredLevel();
    if (!required)
        return true;
    const int level = Value(required->level).integer();
    if (hero.level() < level)
        return false;
    // Only the presence of the second part matters, not its text. For "30:1", a hero at level 30
    // passes only with the experience that level 31 starts at.
    if (!required->completed)
        return true;
    // The level counts as completed once the experience reaches the start of the next.
    return hero.experience() >= GetHeroLevel(level + 1, hero.customDefinition()).number("exp"_k);
}

// An explicit hero level wins over the hero's own, and with neither the level is 0. The hero then
// still matters for choosing the level table.
bool HeroSkill::levelLocked(const Hero* hero, std::optional<int> heroLevel, std::optional<int> skillLevel) const {
    int level = 0;
    if (heroLevel)
        level = GetHeroLevel(*heroLevel, hero ? hero->customDefinition() : nullptr).integer("level"_k);
    else if (hero)
        level = hero->getLevel();
    // A skill level that is not given or has no row falls back to the row of level 1.
    const Fields row = skillLevel && levelData(*skillLevel).exists() ? levelData(*skillLevel) : levelData(1);
    return row.integer("req_level"_k) > level;
}

// Skills of ordinary types are never locked by this check; levelLocked covers those.
bool HeroSkill::ascendLevelLocked(int ascendedLevel, std::optional<int> skillLevel) const {
    return isAscendedType() && ascendedLevel < getAscendedReqLevel(skillLevel.value_or(1));
}

// Ascended types compare against the hero's ascended level for that type, others against the
// ordinary level. Without a hero both count as 0, so only skills with a threshold of 0 or less
// show.
bool HeroSkill::isVisible(const Hero* hero) const {
    if (isAscendedType()) {
        const int ascended = hero ? Hero::GetAscendedLevel(hero->id(), ascended_type()) : 0;
        return hide_until_ascended_level() <= ascended;
    }
    return hide_until_level() <= (hero ? hero->getLevel() : 0);
}

std::map<std::string, std::set<std::string>, std::less<>> HeroSkill::GetSkillsPerType() {
    std::map<std::string, std::set<std::string>, std::less<>> perType;
    for (const HeroSkill* skill : GetAll())
        perType[skill->type()].insert(skill->uid());
    return perType;
}

std::map<std::string, std::set<std::string>, std::less<>> HeroSkill::HeroToType() {
    std::map<std::string, std::set<std::string>, std::less<>> kinds;
    for (const HeroSkill* skill : GetAll()) {
        const std::string kind = skill->hero_definition_uid();
        // Skills that name no hero definition are filed under the default one.
        kinds[kind.empty() ? std::string(kDefaultDefinition) : kind].insert(skill->type());
    }
    return kinds;
}

double HeroSkill::GetTotalPointsForTree(std::string_view typeName) {
    auto& totals = caches().totalTreePoints;
    if (!totals) {
        totals.emplace();
        for (const HeroSkill* skill : GetAll()) {
            const std::string gate = skill->feature();
            // The gate is read while the sums are built, so a skill behind an inactive feature
            // adds nothing to its tree.
            if (gate.empty() || GameFeatureProvince::isActive(Key(gate)))
                (*totals)[skill->type()] += skill->getTotalPointCostForAllLevels();
        }
    }
    const auto found = totals->find(typeName);
    return found == totals->end() ? 0 : found->second;
}

bool HeroSkill::HeroHasSkillType(std::string_view definitionUid, std::string_view typeName) {
    auto& kinds = caches().heroTypes;
    if (!kinds) {
        kinds.emplace();
        for (const HeroSkill* skill : GetAll()) {
            const std::string kind = skill->hero_definition_uid();
            (*kinds)[kind.empty() ? std::string(kDefaultDefinition) : kind].insert(skill->type());
        }
    }
    // A hero definition with skills of its own is judged by those alone. The default set is used
    // only when the definition has no entry, so the two are never merged.
    if (kinds->contains(definitionUid))
        return typeIn(*kinds, definitionUid, typeName);
    return typeIn(*kinds, kDefaultDefinition, typeName);
}

void HeroSkill::InvalidateCachedData() {
    caches().heroTypes.reset();
    caches().beastTypes.reset();
}

bool BeastSkill::isAscendedType() const {
    const BeastSkillCategory* category = BeastSkillCategory::GetBySkillType(type());
    return category && category->isAscended();
}

// Beasts have no default set: an unknown uid gives false.
bool BeastSkill::BeastHasSkillType(std::string_view beastUid, std::string_view typeName) {
    auto& kinds = caches().beastTypes;
    if (!kinds) {
        kinds.emplace();
        for (const BeastSkill* skill : GetAll())
            (*kinds)[skill->beast_definition_uid()].insert(skill->type());
    }
    return typeIn(*kinds, beastUid, typeName);
}

CountMap PlayerSkill::GetSkillBenefits(const std::map<int, int>& levels) {
    CountMap total;
    for (const auto& [skillId, level] : levels) {
        if (const PlayerSkill* skill = Get(skillId)) {
            // Bonuses of the same name add up across skills, so 5 from one and 3 from another give
            // 8. Ids without a definition are skipped.
            for (const auto& [bonus, amount] : skill->getBenefits(level))
                total[bonus] += amount;
        }
    }
    return total;
}

void AbilityDef::BuildReqMap() {
    auto& reqs = caches().ReqMap;
    if (reqs)
        return;
    reqs.emplace();
    for (const AbilityDef* ability : GetAll()) {
        // Turns the relation around, from ability to requirements into requirement to abilities.
        // The count stored with each requirement is not used.
        for (const auto& [uid, unused] : ability->counts("unlock_reqs"_k))
            (*reqs)[uid].push_back(ability->id());
    }
}

std::vector<int> AbilityDef::GetForConnectedIds(std::string_view reqUid) {
    // Must come first, since the lines below dereference the optional that it fills.
    BuildReqMap();
    const auto found = caches().ReqMap->find(reqUid);
    return found == caches().ReqMap->end() ? std::vector<int>() : found->second;
}

Ref<UserAbility> AbilityDef::GetUserAbility(int abilityId) {
    const Ref<City> city = City::current();
    return city ? UserAbility::Get(city->id(), abilityId) : nullptr;
}

std::string Skill::FormatBonus(const Value& bonus, const Value& bonusType) {
    const double value = bonus.isNumber() || bonus.isText() ? bonus.number() : 0;
    std::string text = value > 0 ? "+" : "";
    switch (static_cast<Type>(bonusType.integer())) {
    case Type::Percent: return text + comma_format(value * 100, true) + "%";
    case Type::Time: return text + TimeFormatter::LocalizeTimeFormat(value);
    case Type::Integer: break;
    }
    return text + comma_format(value, true);
}

bool BeastSkill::checkLevelReqs(int beastId, int level) const {
    const Fields row = levelData(level);
    // A level without a row can't be reached, whatever the beast has.
    if (!row.exists())
        return false;
    const Ref<SyncedBeastUnit> unit = SyncedBeastUnit::GetByBeastId(beastId);
    // A beast without a synced unit is judged as level 1 with nothing learned.
    const int beastLevel = unit ? unit->getLevel() : 1;
    if (beastLevel < getRequirementLevel(level))
        return false;
    const std::map<int, Ref<BoundBeastSkill>> learned =
        unit ? unit->getSkills() : std::map<int, Ref<BoundBeastSkill>>();
    for (const auto& [uid, needed] : getRequirements(level)) {
        const BeastSkill* required = BeastSkill::Get(std::string_view(uid));
        // Requirements on unknown skills or on this skill itself are passed over. Skipping itself
        // lets checkReqForMultipleLevels look several levels ahead of what is learned.
        if (!required || required == this)
            continue;
        const auto found = learned.find(required->id());
        if (found == learned.end() || found->second->level() < needed)
            return false;
    }
    return true;
}

// Climbs one level at a time and stops at the first that fails. From level 2 with 5 points and
// costs of 2, 2 and 3 for levels 3 to 5, it returns level 4 and 4 points, because 4 + 3 exceeds 5.
// If no step succeeds, it returns the starting level with 0 points.
BeastSkill::Reach BeastSkill::checkReqForMultipleLevels(int beastId, int skillLevel, double maxPoints) const {
    Reach reach{skillLevel, 0};
    for (int candidate = skillLevel + 1; candidate <= getMaxLevel() && checkLevelReqs(beastId, candidate);
         ++candidate) {
        const double cost = getPointCost(candidate);
        // A level that the points do not cover is not taken, and neither is its cost.
        if (reach.points + cost > maxPoints)
            break;
        reach.points += cost;
        reach.level = candidate;
    }
    return reach;
}

const PlayerSkillCategory* PlayerSkill::getSkillCategory() const {
    return PlayerSkillCategory::GetBySkillType(type());
}

const PlayerSkillProgression* PlayerSkill::getProgression() const {
    const PlayerSkillCategory* category = getSkillCategory();
    return category ? category->getSkillProgression() : nullptr;
}

// An empty or unknown uid falls back to the first progression, and no progression at all gives 0.
// The level is capped at the table's size, so level 60 in a table of 50 reads row 50, and levels
// below 1 give 0.
double PlayerSkillProgression::GetTotalPoints(std::optional<int> level, std::string_view uid) {
    const PlayerSkillProgression* progression = uid.empty() ? nullptr : Get(uid);
    if (!progression) {
        const std::vector<const PlayerSkillProgression*> all = GetAll();
        if (all.empty())
            return 0;
        progression = all.front();
    }
    const int clamped = std::min(level.value_or(GetPlayerLevel()), progression->levelCount());
    return clamped < 1 ? 0 : progression->levelData(clamped).number("points"_k);
}

int PlayerSkillProgression::GetPlayerLevel() {
    return Empire::getLevel();
}

double PlayerSkillProgression::GetAvailablePoints() {
    std::set<int> counted;
    double available = 0;
    for (const PlayerSkillCategory* category : PlayerSkillCategory::GetAll()) {
        const PlayerSkillProgression* progression = category->getSkillProgression();
        // Categories may share a progression, so each progression is counted once, using the type
        // id of the first category that leads to it.
        if (progression && counted.insert(progression->id()).second)
            available += progression->getAvailablePoints(category->type_id());
    }
    return available;
}

double PlayerSkillProgression::getTotalPoints(int typeId) const {
    const Ref<Empire> empire = Empire::current();
    return empire ? empire->getTotalSkillPoints(typeId) : 0;
}

double PlayerSkillProgression::getUsedPoints(int typeId) const {
    const Ref<Empire> empire = Empire::current();
    const double used = empire ? empire->getUsedSkillPoints(typeId) : 0;
    // Points held in the learning cache count as used on top of the empire's figure, even when
    // there is no current empire.
    return used + LearnPlayerSkillCache::GetInstance().cachedSkillPointsByType(std::to_string(typeId));
}

} // namespace veldrane
