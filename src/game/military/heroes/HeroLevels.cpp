/*
 * Works out what a level means for a hero: its table row, the highest level, and the progress
 * between two levels. GetHeroLevel and GetMaxHeroLevel replace a null kind with the current
 * hero's, look in the caches, and fall back to Hero::GetHeroLevelData and
 * Hero::GetMaxHeroLevelData, which read the static tables. The caches live in Runtime and are
 * emptied when a feature gate changes, so the next lookup reads the tables again. Levels above the
 * maximum are capped to it, and the progress methods have to allow for that.
 */
#include "framework/data/GameFeatureCohort.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroLevel.h"
#include "game/military/heroes/HeroesSourceContext.h"
#include "game/rules/bonuses/NamedBonus.h"

#include <cmath>
#include <map>

namespace veldrane {

namespace {

/// The columns that a kind's own experience table replaces.
constexpr std::string_view kOverlayColumns[] = {"level",
                                                "exp",
                                                "exp_diff",
                                                "skill_count",
                                                "monster_skill_count",
                                                "ascended_skill_count",
                                                "persistent_skill_count",
                                                "star_level",
                                                "power",
                                                "hero_asset_ref_uid",
                                                "element_unit_atk",
                                                "element_unit_def",
                                                "element_unit_hp",
                                                "element_creature_atk",
                                                "unlock_costs",
                                                "requirements",
                                                "garrison_benefits",
                                                "hero_additive_bonus",
                                                "rtcombat_benefits",
                                                "exp_lua",
                                                "power_lua",
                                                "exp_diff_lua",
                                                "skill_count_lua",
                                                "monster_skill_count_lua",
                                                "ascended_skill_count_lua",
                                                "persistent_skill_count_lua",
                                                "unlock_costs_lua",
                                                "requirements_lua",
                                                "garrison_benefits_lua",
                                                "hero_additive_bonus_lua",
                                                "hero_asset_ref_uid_lua",
                                                "star_level_lua",
                                                "element_unit_atk_lua",
                                                "element_unit_def_lua",
                                                "element_unit_hp_lua",
                                                "element_creature_atk_lua",
                                                "rtcombat_benefits_lua"};

/// Level data by kind, dropped when any feature gate changes.
struct HeroLevelCaches {
    // Tells that the gate listener is connected, not that the maps hold anything.
    bool built = false;
    // Keyed by the kind's uid, then by level; lookups without a kind share the empty key.
    std::map<std::string, std::map<int, Fields>, std::less<>> levels;
    std::map<std::string, int, std::less<>> maxLevels;
    Connection gateListener;
};

// The maps are to be reached through this function, since it connects the listener before anything
// can be stored in them.
HeroLevelCaches& caches() {
    HeroLevelCaches& cache = Runtime::get<HeroLevelCaches>();
    if (!cache.built) {
        cache.built = true;
        cache.gateListener = GameFeatureCohort::_addClassListener([] {
            HeroLevelCaches& stale = Runtime::get<HeroLevelCaches>();
            stale.levels.clear();
            stale.maxLevels.clear();
            // Makes the next call of caches() connect a new listener, as this one is dropped
            // below.
            stale.built = false;
            // Dropping the connection from inside its own dispatch is safe: the signal survives it.
            stale.gateListener = {};
        });
    }
    return cache;
}

// The result may still be null, when there is no current hero or it has no kind of its own;
// cacheKey and xpUid accept that.
const CustomHeroDefinition* orCurrent(const CustomHeroDefinition* definition) {
    return definition ? definition : Hero::GetCustomDefinition();
}

std::string cacheKey(const CustomHeroDefinition* definition) {
    return definition ? definition->uid() : std::string();
}

std::string xpUid(const CustomHeroDefinition* definition) {
    return definition ? definition->custom_xp_uid() : std::string();
}

/// A hero's own kind, else the current hero's.
const CustomHeroDefinition* kindOf(const Hero& hero) {
    return orCurrent(hero.customDefinition());
}

} // namespace

double HeroLevel::ApplyDynamicBonuses(const Ref<City>& city, std::string_view target, int level,
                                      std::optional<std::string_view> resource, double amount) {
    BonusParams params = {{"level", level}};
    if (resource)
        params.set("resource"_k, *resource);
    const HeroesBonusSource source({}, city);
    // Rounding comes last, after the bonuses have been applied to the exact amount.
    return NamedBonusTarget::RoundUp(NamedBonus::ApplyDynamicBonuses(source, amount, target, params));
}

int Hero::GetMaxHeroLevelData(std::string_view customXpUid) {
    // The number of rows stands for the highest level, which holds as long as the ids run from 1
    // without gaps.
    if (customXpUid.empty())
        return static_cast<int>(HeroLevel::GetAll().size());
    const CustomHeroXp* table = CustomHeroXp::GetByUID(customXpUid);
    // An unknown uid gives 0 here, whereas GetHeroLevelData answers it with the shared row.
    return table ? table->levelCount() : 0;
}

Fields Hero::GetHeroLevelData(int level, std::string_view customXpUid) {
    // The shared table decides whether a level exists: without a row there, the kind's own table
    // is not consulted.
    const HeroLevel* row = HeroLevel::Get(level);
    if (!row)
        return {};
    const Fields sheetRow(row->values());
    const CustomHeroXp* table = customXpUid.empty() ? nullptr : CustomHeroXp::GetByUID(customXpUid);
    if (!table)
        return sheetRow;
    const Fields overlay = table->levelData(level);
    // The row belongs to static data that everyone reads, so the overlay is written into a copy.
    Value merged(row->values().table()->copy());
    for (const std::string_view column : kOverlayColumns) {
        const Key key(column);
        // Each listed column is written without asking whether the overlay has it. Columns outside
        // the list, such as one added to the shared table later, keep the shared value.
        merged.set(key, overlay.field(key));
    }
    return Fields(merged);
}

int GetMaxHeroLevel(const CustomHeroDefinition* definition) {
    definition = orCurrent(definition);
    HeroLevelCaches& cache = caches();
    const std::string key = cacheKey(definition);
    if (const auto found = cache.maxLevels.find(key); found != cache.maxLevels.end())
        return found->second;
    const int max = Hero::GetMaxHeroLevelData(xpUid(definition));
    cache.maxLevels.emplace(key, max);
    return max;
}

int GetMaxHeroLevel() {
    return GetMaxHeroLevel(nullptr);
}

Fields GetHeroLevel(int level, const CustomHeroDefinition* definition) {
    definition = orCurrent(definition);
    // Only the upper end is capped. With a maximum of 60, level 61 gives the row of level 60, so a
    // row that exists does not prove that the level asked for does.
    level = std::min(level, GetMaxHeroLevel(definition));
    HeroLevelCaches& cache = caches();
    auto& byLevel = cache.levels[cacheKey(definition)];
    if (const auto found = byLevel.find(level); found != byLevel.end())
        return found->second;
    Fields data = Hero::GetHeroLevelData(level, xpUid(definition));
    // An empty result is not stored, so a missing level is looked up again on each call.
    if (data.exists())
        byLevel.emplace(level, data);
    return data;
}

Fields GetHeroLevel(int level) {
    return GetHeroLevel(level, nullptr);
}

int GetCurrentHeroLevel() {
    // With hero slots the answer is 1, whatever levels the heroes have.
    if (GlobalsVariant::kUseHeroSlots)
        return 1;
    const Ref<Hero> hero = Hero::current();
    return hero ? hero->getLevel() : 0;
}

// Reads the level from the table row rather than from the record, so a record at 62 under a
// maximum of 60 reports the level of row 60.
int Hero::getLevel() const {
    return GetHeroLevel(level(), kindOf(*this)).integer("level"_k);
}

Hero::LevelProgress Hero::levelProgress() const {
    LevelProgress result;
    result.progress = std::ceil(experience());
    const CustomHeroDefinition* kind = kindOf(*this);
    const Fields next = GetHeroLevel(level() + 1, kind);
    // The comparison with the maximum is needed because of the cap in GetHeroLevel: at the top
    // level the lookup of the next one returns the top row again, which exists.
    if (next.exists() && level() + 1 <= veldrane::GetMaxHeroLevel(kind)) {
        const double needed = next.number("exp"_k);
        const double start = GetHeroLevel(level(), kind).number("exp"_k);
        result.needed = needed;
        // With a start of 1000, a next level at 3000 and experience of 1499.2, progress is 1500
        // and the share is 500 / 2000 = 0.25. Rows that do not rise count as full, which also
        // avoids a division by zero.
        result.percent = needed > start ? std::min(1.0, (result.progress - start) / (needed - start)) : 1.0;
        // While the record still reports experience to gain, the bar stays just short of full, so
        // that a percent of exactly 1 is not shown too early.
        if (result.percent == 1 && number("needed_to_level"_k) > 0)
            result.percent = 0.9999999999;
    } else {
        // At the top level the bar is full and `needed` keeps its default.
        result.percent = 1;
    }
    result.nextLevelLocked = isNextLevelLocked();
    return result;
}

// At the top level both bounds are equal, because the next level is capped to the same row. A
// caller that divides by the distance between them has to allow for 0.
Hero::XpBounds Hero::getXpBounds(std::optional<int> atLevel) const {
    const int at = atLevel.value_or(level());
    const CustomHeroDefinition* kind = kindOf(*this);
    const double start = GetHeroLevel(at, kind).number("exp"_k);
    const Fields next = GetHeroLevel(at + 1, kind);
    return {.start_xp = start, .end_xp = next.exists() ? next.number("exp"_k) : start};
}

} // namespace veldrane
