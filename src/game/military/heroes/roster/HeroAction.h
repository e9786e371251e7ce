#pragma once

#include "framework/data/StaticData.h"

#include <map>
#include <string>
#include <utility>

namespace veldrane {

class Hero;

/// An action for which heroes are ranked: by the first of its score tags, most important first, on which the hero
/// scores at all.
class HeroAction final : public StaticRecord<HeroAction> {
public:
    struct Score {
        /// Lower ranks first; within one priority a higher score does.
        int priority = 0;
        double score = 0;
    };
    struct CacheEntry {
        std::map<std::string, double> tag_scores;
    };

    static Score GetScore(const Hero* hero, std::string_view actionUid);
    static const CacheEntry& CalculateHeroScores(const Hero& hero);
    static const CacheEntry* GetCacheForHero(const Hero& hero);

    std::vector<std::string> score_tag_list() const { return texts("score_tag_list"_k); }
};

} // namespace veldrane
