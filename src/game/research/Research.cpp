/*
 * Answers questions about researches from three sources: the sheet's level rows, the current
 * city's buildings and the player's own levels. Lookups by an id-or-uid string go through Find,
 * and the callers turn its null into 0, an empty row or no value. MaxLevelForResearch settles how
 * far the city reveals a research, and the search for the next notable reward stops at that level.
 * For ability training, getAbilityUID leads from a research to its ability, whose row is then
 * picked by the player's level. The bundle methods use the same levels to show what a grant would
 * change.
 */
#include "game/research/Research.h"

#include "base/Sort.h"
#include "base/Strings.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "game/buildings/screens/BuildingDocuments.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/military/troops/Unit.h"
#include "game/modes/dungeon/DungeonAbilityType.h"
#include "game/research/EmpireResearch.h"
#include "game/research/ResearchCategory.h"
#include "game/rules/bonuses/NamedBonus.h"

#include <cctype>

namespace veldrane {

namespace {

constexpr std::string_view kAcademyUid = "building_c_urban_academy";
/// Rewards that every level gives and that no node shows as its reward.
constexpr std::string_view kPlainRewards[] = {"build_power", "hero_xp", "cur_heroxp"};

// Every listed building must reach its level, so a single shortfall hides the row: a requirement
// of 10 fails when the highest such building is at 9. A row without entries passes.
bool isRevealed(const City& city, const Fields& row) {
    for (const auto& [uid, level] : row.counts("reveal_reqs"_k)) {
        if (city.getHighestLevelBuildingWithUID(uid).level < level)
            return false;
    }
    return true;
}

/// The change of each entry over the level before; bonuses hidden from players change nothing.
CountMap increments(const CountMap& current, const CountMap& previous) {
    CountMap changes;
    for (const auto& [uid, amount] : current) {
        // An entry that is no named bonus keeps its full amount, whatever the level before gave.
        double change = amount;
        if (const NamedBonus* bonus = NamedBonus::GetByUID(uid)) {
            const auto before = previous.find(uid);
            // A shown bonus that goes from 10 to 15 yields 5, while an absolute one yields the
            // full 15. A bonus that the level before lacks also keeps its whole amount.
            if (!bonus->display())
                change = 0;
            else if (before != previous.end() && !NamedBonus::IsAbsoluteBonus(uid))
                change = amount - before->second;
        }
        // Zero changes leave no entry, so callers can take an empty map to mean that nothing
        // changed. Entries present only in the level before are not reported.
        if (change != 0)
            changes[uid] = change;
    }
    return changes;
}

// A run of blanks is only remembered and then written as one space before the next visible
// character, so "Iron   Ore" becomes "Iron Ore". Trimming first keeps a space from being written
// at the front.
std::string collapseBlanks(std::string_view text) {
    std::string collapsed;
    bool blank = false;
    for (const char each : strings::trim(text)) {
        // The cast is needed because isspace is undefined for negative values, which a plain char
        // can hold for bytes of non-ASCII text.
        if (std::isspace(static_cast<unsigned char>(each))) {
            blank = true;
            continue;
        }
        if (blank)
            collapsed += ' ';
        collapsed += each;
        blank = false;
    }
    return collapsed;
}

std::string sortNameOf(const Research& research) {
    const std::string key = research.uid() + "_research_name";
    const std::string name = localize(key);
    // Getting the key itself back is taken as a missing translation; the uid then serves as the
    // name, so the entry still has a sortable text.
    return collapseBlanks(name == key ? research.uid() : name);
}

/// The ability's row for the player's level of its training; row 1 before the first level.
Fields abilityRow(const DungeonAbilityType& ability, int level) {
    return ability.levelData(std::max(level, 1));
}

const DungeonAbilityType* abilityOf(const Research& research) {
    const std::optional<std::string> uid = research.getAbilityUID();
    return uid ? DungeonAbilityType::GetByUID(*uid) : nullptr;
}

} // namespace

const Research* Research::Find(std::string_view idOrUid) {
    return idOrUid.empty() ? nullptr : Get(idOrUid);
}

Fields Research::GetLevel(std::string_view idOrUid, int level) {
    const Research* research = Find(idOrUid);
    return research ? research->levelData(level) : Fields();
}

// Counts the revealed rows instead of looking for the last one, and callers use the count as the
// highest level. With levels 1 to 5 free and 6 to 8 bound to a building that is too low, the
// result is 5.
int Research::MaxLevelForResearch(std::string_view idOrUid) {
    const Research* research = Find(idOrUid);
    if (!research)
        return 0;
    const Ref<City> city = City::current();
    int revealed = 0;
    for (int level = 1; level <= research->levelCount(); ++level) {
        const Fields row = research->levelData(level);
        // Without a current city, rows that have reveal requirements are not counted, while free
        // rows still are.
        revealed += !row.has("reveal_reqs"_k) || (city && isRevealed(*city, row));
    }
    return std::max(revealed, 1);
}

int Research::GetMaxLevel(std::string_view idOrUid) {
    const Research* research = Find(idOrUid);
    return research ? research->getMaxLevel() : 0;
}

std::vector<const Research*> Research::ResearchesForCategory(std::string_view categoryUid) {
    std::vector<const Research*> found = GetAll();
    std::erase_if(found, [&](const Research* each) { return each->getResearchCategoryUID() != categoryUid; });
    return found;
}

std::vector<const Research*> Research::GetByType(int type) {
    std::vector<const Research*> found = GetAll();
    std::erase_if(found, [&](const Research* each) { return each->type() != type; });
    return found;
}

const Research* Research::GetUnitResearchByUID(std::string_view unitUid) {
    const Unit* unit = Unit::GetByUID(unitUid);
    if (!unit)
        return nullptr;
    // Requirements may name things other than researches; those find no record here and are passed
    // over.
    for (const auto& [uid, level] : unit->requirements()) {
        if (const Research* research = GetByUID(uid))
            return research;
    }
    return nullptr;
}

std::optional<std::string> Research::GetLocalizedName(std::string_view uid) {
    const Research* research = GetByUID(uid);
    return research ? std::optional(research->localizedName()) : std::nullopt;
}

std::string Research::localizedName() const {
    return localize(getName());
}

std::vector<std::string> Research::cardSpeedupTypes() const {
    std::vector<std::string> types;
    for (const auto& [type, allowed] : field("card_speedup_types"_k).fields()) {
        if (allowed.truthy())
            types.emplace_back(type);
    }
    return types;
}

Value Research::getLevelProperty(int level, Key name, const Value& fallback) const {
    const Value value = levelData(level).field(name);
    return value.truthy() ? value : fallback;
}

CountMap Research::getDisplayRewardIncrements(int level) const {
    // Level 1 is compared with an empty map, so all its visible rewards count as new.
    return increments(getDisplayRewards(level), level > 1 ? getDisplayRewards(level - 1) : CountMap());
}

CountMap Research::getBenefitIncrements(int level) const {
    return increments(getBenefits(level), level > 1 ? getBenefits(level - 1) : CountMap());
}

std::optional<Research::RewardAbove> Research::GetResearchRewardAboveLevel(std::string_view uid, int level) {
    const Research* research = Find(uid);
    const int revealed = MaxLevelForResearch(uid);
    if (!research || level >= revealed)
        return std::nullopt;
    // From level 3 with 6 revealed, levels 4, 5 and 6 are tried in turn. The plain rewards are
    // removed from the copy, so the map returned holds just the notable ones.
    for (int next = level + 1; next <= revealed; ++next) {
        CountMap rewards = research->getDisplayRewards(next);
        for (const std::string_view plain : kPlainRewards) {
            if (const auto found = rewards.find(plain); found != rewards.end())
                rewards.erase(found);
        }
        if (!rewards.empty())
            return RewardAbove{std::move(rewards), next};
    }
    return std::nullopt;
}

CountMap Research::GetResearchBenefits(const std::map<int, int>& levels) {
    CountMap total;
    for (const auto& [id, level] : levels) {
        // An id without a record adds nothing, and the remaining researches still count.
        if (const Research* research = Get(id))
            Counts::accumulate(total, research->getBenefits(level));
    }
    return total;
}

std::vector<std::string> Research::speedupTiers(int level) const {
    std::vector<std::string> tiers;
    if (!GameFeatureProvince::isActive("AdvancedSpeedupFeature"))
        return tiers;
    // The tiers are the keys of the field; their values are not read.
    for (const auto& [tier, value] : levelData(level).field("speedup_tiers"_k).fields())
        tiers.emplace_back(tier);
    return tiers;
}

std::optional<std::string> Research::getMaxSpeedupTier(int level) const {
    std::vector<std::string> tiers = speedupTiers(level);
    return tiers.empty() ? std::nullopt : std::optional(std::move(tiers.front()));
}

std::optional<std::string> Research::getAbilityUID() const {
    const std::string_view prefix = DungeonAbilityType::kTrainingResearchPrefix;
    // Either the research type or the ability type's own check is enough to go on, so a training
    // research with another type value is still accepted.
    if (!isDungeonMastery() && !DungeonAbilityType::IsValidResearch(uid()))
        return std::nullopt;
    // The ability uid is the piece after the prefix. Fewer than two pieces means that the uid does
    // not contain the prefix, and so names no ability.
    const std::vector<std::string> pieces = strings::split(uid(), prefix);
    if (pieces.size() < 2)
        return std::nullopt;
    return pieces[1];
}

std::vector<const Research*> Research::GetSortedAbilityList() {
    std::vector<const Research*> candidates = GetByType(kRESEARCH_ABILITY_TRAINING);
    // When no record has the training type, the ability type supplies the list instead.
    if (candidates.empty())
        candidates = DungeonAbilityType::GetAllResearches();
    // Those without an ability go last, then those whose row gives no order; each key is worked out once.
    struct Keyed {
        const Research* research;
        int rank;
        double order;
    };
    std::vector<Keyed> keyed;
    for (const Research* research : candidates) {
        const DungeonAbilityType* ability = abilityOf(*research);
        // The row depends on the player's level, so the order can change once a level has been
        // trained.
        const Fields row = ability ? abilityRow(*ability, EmpireResearch::GetLevel(research->uid())) : Fields();
        const std::optional<double> order = row.optionalNumber("sort_order"_k);
        // Rank 0 has an ability and an order, 1 has an ability but no order, 2 has no ability.
        // Orders 20, none and 10 thus come out as 10, 20, none. The 0 put in for a missing order
        // is compared only within ranks 1 and 2, where all are equal and keep their input order.
        keyed.push_back({research, !ability ? 2 : order ? 0 : 1, order.value_or(0)});
    }
    stableSort(keyed,
               [](const Keyed& a, const Keyed& b) { return a.rank != b.rank ? a.rank < b.rank : a.order < b.order; });
    std::vector<const Research*> sorted;
    for (const Keyed& each : keyed)
        sorted.push_back(each.research);
    return sorted;
}

Research::Abilities Research::GetAllAbilities() {
    Abilities abilities;
    for (const Research* research : GetSortedAbilityList()) {
        if (!research->isDungeonMastery() && !DungeonAbilityType::IsValidResearch(research->uid()))
            continue;
        const DungeonAbilityType* ability = abilityOf(*research);
        if (!ability)
            continue;
        const int level = EmpireResearch::GetLevel(research->uid());
        const Fields row = abilityRow(*ability, level);
        // An ability whose rows stop short of the player's level has nothing to show.
        if (!row.exists())
            continue;
        // An untrained ability is listed as unusable with its first row. Both maps are keyed by
        // ability id, so they are read in id order, and a later research for the same ability
        // replaces the earlier entry in the same map.
        AbilityEntry entry{.ability_id = ability->id(), .usable = level > 0, .row = row};
        (entry.usable ? abilities.usable : abilities.unusable)[ability->id()] = std::move(entry);
    }
    return abilities;
}

void Research::Sort(std::vector<SortEntry>& entries) {
    // Names are worked out before sorting, so that the comparison does not localize again each
    // time. An entry without a research gets an empty name and so precedes the named ones.
    for (SortEntry& entry : entries)
        entry.sort_name = entry.research ? sortNameOf(*entry.research) : std::string();
    // Within one name, entries that carry a level come first, the higher level first, so that the order is the same
    // whatever the input's order, also for lists that mix both kinds.
    stableSort(entries, [](const SortEntry& a, const SortEntry& b) {
        if (a.sort_name != b.sort_name)
            return a.sort_name < b.sort_name;
        if (a.level.has_value() != b.level.has_value())
            return a.level.has_value();
        // The check above has made sure that both entries have a level or neither has, so b's
        // level can be read once a's is known to exist.
        if (a.level && *a.level != *b.level)
            return *a.level > *b.level;
        return (a.research ? a.research->id() : 0) < (b.research ? b.research->id() : 0);
    });
}

void Research::LinkToResearchPage(const SourceContext& source, std::string_view categoryUid, const Value& params) {
    const Ref<Empire> empire = Empire::current();
    // The academy is shown only if the feature is active and the empire itself is still gated;
    // without an empire the category opens as usual.
    if (GameFeatureProvince::isActive("NewPlayerGatingFeature") && empire && empire->new_player_gating()) {
        BuildingDocuments::TryShow(kAcademyUid);
        return;
    }
    ResearchConstant::OpenCategory(source, categoryUid, 0, params);
}

bool ResearchBundle::isUsable() const {
    const Ref<City> city = City::current();
    // With no current city there is no running research to object to, so the bundle counts as
    // usable.
    return !city || !city->isAnyResearchInProgress();
}

BaseBundle::Details ResearchBundle::getFormattedDetails(const SourceContext*) const {
    Details details;
    for (const Fields& grant : rows("levels"_k)) {
        const Research* research = Research::GetByUID(grant.text("grant_uid"_k));
        if (!research)
            continue;
        const int start = EmpireResearch::GetLevel(research->uid());
        const int maximum = research->getMaxLevel();
        // ADD counts from the player's level, and any other operation is read as the target level
        // itself.
        const int target = grant.integer("level"_k) + (grant.text("operation"_k) == OPERATION_ADD ? start : 0);
        // The cap comes first and the floor second, so a grant never shows a drop. From level 3 of
        // 5, adding 4 gives 7 and is cut to 5, which is shown as maxed; setting 2 is raised back
        // to 3 and lands among the unchanged researches.
        const int end = std::max(start, std::min(target, maximum));
        Value row = {{"to_lv_text", localize(end == maximum ? "bundle_maxed" : "bundle_not_maxed", {{"level", end}})},
                     {"name_text", research->localizedName()}};
        (end != start ? details.changed_researches : details.unchanged_researches).push_back(std::move(row));
    }
    return details;
}

} // namespace veldrane
