/*
 * Serves quest definitions sorted by priority, whole or by category, from a cache that the first
 * call builds. Both lookups return references into that cache, so callers must not expect a list
 * of their own.
 */
#include "game/quests/model/Quest.h"

#include "base/Sort.h"

#include <map>

namespace veldrane {
namespace {

struct PriorityCache {
    bool built = false;
    std::vector<const Quest*> all;
    std::map<std::string, std::vector<const Quest*>, std::less<>> byCategory;
    // Stays empty, so that an unknown category can also be answered with a reference.
    std::vector<const Quest*> none;
};

const PriorityCache& cache() {
    PriorityCache& cache = Runtime::get<PriorityCache>();
    if (cache.built)
        return cache;
    cache.all = Quest::GetAll();
    stableSort(cache.all, [](const Quest* a, const Quest* b) { return a->priority() < b->priority(); });
    // Walking the sorted list gives each category the same order without another sort.
    for (const Quest* quest : cache.all)
        cache.byCategory[quest->category()].push_back(quest);
    cache.built = true;
    return cache;
}

} // namespace

const std::vector<const Quest*>& Quest::ByPriority() {
    return cache().all;
}

const std::vector<const Quest*>& Quest::ByPriority(std::string_view category) {
    const PriorityCache& all = cache();
    const auto found = all.byCategory.find(category);
    return found != all.byCategory.end() ? found->second : all.none;
}

} // namespace veldrane
