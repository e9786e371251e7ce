/*
 * Finds the lowest prison level that has benefits, and groups the benefit records of all prison
 * rows by captured hero level. Both results are worked out on first use and kept in Runtime.
 */
#include "game/military/heroes/captivity/CapturedHeroBenefitData.h"

#include <algorithm>
#include <map>

namespace veldrane {

namespace {

struct BenefitCaches {
    std::optional<int> minLevel;
    std::optional<std::map<int, std::vector<Fields>>> byStartLevel;
};

} // namespace

std::optional<int> CapturedHeroBenefitData::GetMinLevelWithBenefits() {
    std::optional<int>& cached = Runtime::get<BenefitCaches>().minLevel;
    if (cached)
        return cached;
    // Rows at 5, 3 and 8 leave 3. Without rows the cache stays unset, so the next call scans
    // again.
    for (const CapturedHeroBenefitData* row : GetAll())
        cached = std::min(cached.value_or(row->prison_level()), row->prison_level());
    return cached;
}

const std::vector<Fields>* CapturedHeroBenefitData::GetLevelDataByStartHeroLevel(int startHeroLevel) {
    std::optional<std::map<int, std::vector<Fields>>>& cached = Runtime::get<BenefitCaches>().byStartLevel;
    if (!cached) {
        // Set before the loop, so an empty sheet is cached as well. Returned pointers lead into
        // this map.
        cached.emplace();
        for (const CapturedHeroBenefitData* row : GetAll()) {
            for (const Fields& level : row->levels())
                (*cached)[level.integer("start_hero_level"_k)].push_back(level);
        }
    }
    const auto found = cached->find(startHeroLevel);
    return found == cached->end() ? nullptr : &found->second;
}

} // namespace veldrane
