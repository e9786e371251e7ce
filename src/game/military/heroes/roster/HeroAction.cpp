/*
 * Rates a hero for an action by totalling the hero's bonuses per score tag and taking the first of
 * the action's tags whose total is not zero. GetScore reads the totals from a runtime cache and
 * has CalculateHeroScores fill it on a miss. A cached entry is used as it stands, so after a
 * hero's bonuses change, CalculateHeroScores must run again before GetScore reflects them.
 */
#include "game/military/heroes/roster/HeroAction.h"

#include "framework/data/StaticClass.h"
#include "game/military/heroes/Hero.h"
#include "game/rules/bonuses/NamedBonus.h"

namespace veldrane {

namespace {

/// By hero id; an entry stays until the hero's scores are worked out again.
struct ScoreCache {
    std::map<int, HeroAction::CacheEntry> byHero;
};

} // namespace

HeroAction::Score HeroAction::GetScore(const Hero* hero, std::string_view actionUid) {
    const HeroAction* action = GetByUID(actionUid);
    if (!action || !hero)
        return {};
    const CacheEntry* cached = GetCacheForHero(*hero);
    const CacheEntry& scores = cached ? *cached : CalculateHeroScores(*hero);
    const std::vector<std::string> tags = action->score_tag_list();
    // With tags a, b, c and totals a = 0, b = 12, the result is priority 2 and score 12; c is not
    // looked at.
    for (std::size_t index = 0; index < tags.size(); ++index) {
        const auto found = scores.tag_scores.find(tags[index]);
        // A tag that no sheet defines scores nothing.
        if (found != scores.tag_scores.end() && found->second != 0)
            return {static_cast<int>(index) + 1, found->second};
    }
    // Shares the last tag's priority but scores 0, so with three tags {3, 0} ranks behind {3, 5}.
    return {static_cast<int>(tags.size()), 0};
}

const HeroAction::CacheEntry& HeroAction::CalculateHeroScores(const Hero& hero) {
    CacheEntry entry;
    if (const StaticClass* tags = StaticData::FindClass("HeroActionScoreTag")) {
        for (const StaticData* tag : tags->records())
            entry.tag_scores[tag->uid()] = 0;
    }
    for (const Hero::BonusEntry& bonus : hero.getBonusList()) {
        if (bonus.bonus && !bonus.bonus->heroScoreTag().empty())
            entry.tag_scores[bonus.bonus->heroScoreTag()] += bonus.value;
    }
    // Map entries do not move, so the returned reference survives the adding of other heroes;
    // recalculating this hero overwrites it in place.
    CacheEntry& stored = Runtime::get<ScoreCache>().byHero[hero.id()];
    stored = std::move(entry);
    return stored;
}

const HeroAction::CacheEntry* HeroAction::GetCacheForHero(const Hero& hero) {
    const std::map<int, CacheEntry>& cache = Runtime::get<ScoreCache>().byHero;
    const auto found = cache.find(hero.id());
    return found == cache.end() ? nullptr : &found->second;
}

} // namespace veldrane
