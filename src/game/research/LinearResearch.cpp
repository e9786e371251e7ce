/*
 * Presents several researches as one chain with a single running level, and describes the bundles
 * that grant such levels. Each rank's sheet row names a research, and its progress comes from
 * `EmpireResearch::GetLevel`. `getActiveResearchInfo` finds the rank where the player stands;
 * `getNextResearchInfo` and the bundle details build on its result. Benefits and rewards take
 * another path: `ranksUpTo` splits a chain level into levels per rank, and the callers combine
 * what those give.
 */
#include "game/research/LinearResearch.h"

#include "base/Sort.h"
#include "framework/engine/Localizator.h"
#include "game/city/City.h"
#include "game/military/heroes/HeroesSourceContext.h"
#include "game/research/EmpireResearch.h"
#include "game/research/LinearResearchBundle.h"
#include "game/research/Research.h"
#include "game/research/ResearchLevelChecks.h"
#include "game/rules/requirements/Requirements.h"

#include <algorithm>

namespace veldrane {

namespace {

// Null when the rank has no row, the row names no research, or the sheet lacks that research.
const Research* researchOfRank(const LinearResearch& chain, int rank) {
    const std::optional<std::string> uid = chain.getResearchUIDByRank(rank);
    return uid ? Research::GetByUID(*uid) : nullptr;
}

LinearResearch::ActiveResearchInfo figuresOf(int rank, const std::string& uid, int level, int most, int cumulative) {
    // `cumulative` includes this rank, so its own maximum is taken off before the level is added.
    // With ranks of 5 and 10 levels, level 3 of the second gives 15 - 10 + 3 = 8.
    return {.rank = rank,
            .research_uid = uid,
            .research_level = level,
            .research_max_level = most,
            .cumulative_max_level = cumulative,
            .current_total_level = std::max(cumulative - most + level, 0)};
}

} // namespace

std::vector<const LinearResearch*> LinearResearch::GetSorted(std::string_view categoryUid) {
    std::vector<const LinearResearch*> sorted = GetAllByCategory(categoryUid);
    // A stable sort, so chains of equal priority keep the order in which they were found.
    stableSort(sorted, [](const LinearResearch* a, const LinearResearch* b) { return a->priority() < b->priority(); });
    return sorted;
}

std::vector<const LinearResearch*> LinearResearch::GetAllByCategory(std::string_view categoryUid) {
    std::vector<const LinearResearch*> found = GetAll();
    if (!categoryUid.empty())
        std::erase_if(found, [&](const LinearResearch* each) { return each->getCategoryUid() != categoryUid; });
    return found;
}

std::optional<std::string> LinearResearch::GetLocalizedName(std::string_view uid) {
    const LinearResearch* chain = GetByUID(uid);
    return chain ? chain->localizedName() : std::nullopt;
}

// A chain takes its name from the research of its first rank, and `getCategoryUid` takes the
// category from there too.
std::optional<std::string> LinearResearch::localizedName() const {
    const Research* first = researchOfRank(*this, 1);
    return first ? std::optional(first->localizedName()) : std::nullopt;
}

std::string LinearResearch::getCategoryUid() const {
    const Research* first = researchOfRank(*this, 1);
    return first ? first->getResearchCategoryUID() : std::string();
}

std::optional<std::string> LinearResearch::getResearchUIDByRank(int rank) const {
    const Fields row = levelData(rank);
    return row.exists() ? row.nonEmptyText("research_ref"_k) : std::nullopt;
}

int LinearResearch::cumulativeMaxLevelForRank(int rank) const {
    int total = 0;
    // Stops at the first rank that names no research, so later ranks do not count. A rank of 0
    // gives 0.
    for (int each = 1; each <= rank; ++each) {
        const std::optional<std::string> uid = getResearchUIDByRank(each);
        if (!uid)
            break;
        total += Research::MaxLevelForResearch(*uid);
    }
    return total;
}

int LinearResearch::getTotalMaxLevel() const {
    return cumulativeMaxLevelForRank(rankCount());
}

std::optional<LinearResearch::ActiveResearchInfo>
LinearResearch::getActiveResearchInfo(const SourceContext& source) const {
    std::optional<ActiveResearchInfo> previous;
    int cumulative = 0;
    // Walks the ranks in order and stops at the first that is not finished. `previous` holds the
    // last finished rank.
    for (int rank = 1; rank <= rankCount(); ++rank) {
        const std::string uid = getResearchUIDByRank(rank).value_or("");
        const int level = EmpireResearch::GetLevel(uid);
        const int most = Research::MaxLevelForResearch(uid);
        // Asks about the next level, capped at the maximum so that a finished rank does not ask
        // for a level beyond its end.
        const bool locked = Requirements::IsResearchLocked(source, uid, std::min(level + 1, most));
        cumulative += most;
        // The rank before is finished and this one not begun, so the player still stands on the
        // former. With ranks of 5 and 10 levels and the first one done, the result is rank 1 at
        // level 5 of 5, marked as a rank-up, with the lock state of rank 2's first level.
        if (level == 0 && rank > 1 && previous) {
            ActiveResearchInfo info = *previous;
            info.is_rank_up = true;
            info.is_locked = locked;
            return info;
        }
        ActiveResearchInfo info = figuresOf(rank, uid, level, most, cumulative);
        if (level < most) {
            info.is_locked = locked;
            return info;
        }
        previous = info;
    }
    // Reached when no rank had a level left to gain. `previous` is still empty if the chain has no
    // ranks.
    if (previous)
        previous->is_max = true;
    return previous;
}

std::optional<LinearResearch::NextResearchInfo> LinearResearch::getNextResearchInfo(const SourceContext& source) const {
    const std::optional<ActiveResearchInfo> current = getActiveResearchInfo(source);
    if (!current)
        return std::nullopt;
    // Starts as two copies of the current standing. Only the base part changes below, so
    // `current_info` keeps the standing before the purchase.
    NextResearchInfo next{*current, *current};
    if (current->is_max)
        return next;
    if (current->is_rank_up) {
        const int rank = current->rank + 1;
        const std::string uid = getResearchUIDByRank(rank).value_or("");
        const int most = Research::MaxLevelForResearch(uid);
        // Replaces the base part alone, which also resets its flags. From a finished rank of 5
        // levels to one of 10, the next standing is level 1 of 10 with a total of 15 - 10 + 1 = 6.
        static_cast<ActiveResearchInfo&>(next) = figuresOf(rank, uid, 1, most, current->cumulative_max_level + most);
        next.is_locked = Requirements::IsResearchLocked(source, uid, 1);
        return next;
    }
    // Within a rank both counts rise by one. The lock state carries over, as it was already asked
    // for the level above the current one.
    next.research_level += 1;
    next.current_total_level += 1;
    return next;
}

std::vector<std::pair<const Research*, int>> LinearResearch::ranksUpTo(int displayLevel) const {
    std::vector<std::pair<const Research*, int>> contributing;
    // A display level below 1 is treated as 1, so a chain that has not been started shows what its
    // first level gives.
    const int target = std::max(displayLevel, 1);
    int sum = 0;
    for (int rank = 1; rank <= rankCount(); ++rank) {
        const Research* research = researchOfRank(*this, rank);
        if (!research)
            break;
        const int before = sum;
        sum += research->getMaxLevel();
        // A rank that fits whole contributes its last level, and the first that does not
        // contributes the remainder. With ranks of 5 and 10 levels, display level 8 gives level 5
        // of the first and 8 - 5 = 3 of the second. At exactly 5 the walk ends there, so the
        // second is not listed at level 0.
        if (sum <= target) {
            contributing.emplace_back(research, research->getMaxLevel());
            if (sum == target)
                break;
            continue;
        }
        contributing.emplace_back(research, target - before);
        break;
    }
    return contributing;
}

CountMap LinearResearch::getBenefits(int displayLevel) const {
    CountMap total;
    // Sums each rank at the level it reaches and not level by level, so `Research::getBenefits`
    // has to return the full amount at that level.
    for (const auto& [research, level] : ranksUpTo(displayLevel))
        Counts::accumulate(total, research->getBenefits(level));
    return total;
}

std::vector<std::string> LinearResearch::getOrderedBenefits(int displayLevel) const {
    std::vector<std::string> ordered;
    for (const auto& [research, level] : ranksUpTo(displayLevel)) {
        for (std::string& uid : research->getOrderedBenefits(level)) {
            // Ranks may share a benefit; it is listed once, at its first appearance.
            if (std::ranges::find(ordered, uid) == ordered.end())
                ordered.push_back(std::move(uid));
        }
    }
    return ordered;
}

CountMap LinearResearch::getDisplayRewards(int displayLevel) const {
    CountMap total;
    for (const auto& [research, level] : ranksUpTo(displayLevel))
        Counts::accumulate(total, research->getDisplayRewards(level));
    return total;
}

Fields LinearResearchBundle::GetSingleLinearResearchData(const CountMap& contents) {
    if (contents.size() != 1)
        return {};
    const LinearResearchBundle* bundle = GetByUID(contents.begin()->first);
    if (!bundle)
        return {};
    // Several grants give the same empty result as none, since no single one could stand for the
    // bundle.
    const std::vector<Fields> grants = bundle->rows("levels"_k);
    return grants.size() == 1 ? grants.front() : Fields();
}

bool LinearResearchBundle::isUsable() const {
    const Ref<City> city = City::current();
    // Without a current city nothing can be running, so the bundle counts as usable.
    return !city || !city->isAnyResearchInProgress();
}

BaseBundle::Details LinearResearchBundle::getFormattedDetails(const SourceContext* source) const {
    Details details;
    // Declared outside the condition because `source` may point to it until the method returns.
    const HeroesSourceContext fallback = HeroesSourceContext::CreateLegacyContext();
    if (!source)
        source = &fallback;
    for (const Fields& grant : rows("levels"_k)) {
        const LinearResearch* chain = LinearResearch::GetByUID(grant.text("linear_research_uid"_k));
        if (!chain)
            continue;
        const std::optional<LinearResearch::ActiveResearchInfo> active = chain->getActiveResearchInfo(*source);
        const int start = active ? active->current_total_level : 0;
        const int most = chain->cumulativeMaxLevelForRank(chain->rankCount());
        // ADD counts from the current total, any other operation from 0, and neither goes past the
        // chain's maximum. From level 5 of 15, adding 3 reaches 8, while adding 20 reaches 15.
        const int reach =
            std::min(most, grant.integer("level"_k) + (grant.text("operation"_k) == OPERATION_ADD ? start : 0));
        // A bundle is never shown as lowering the level: setting 3 when the player has 5 gives 5,
        // and the row goes to the unchanged list.
        const int end = std::max(reach, start);
        Value row = {
            {"to_lv_text", localize(end == most ? "bundle_lr_maxed" : "bundle_lr_not_maxed", {{"level", end}})},
            {"name_text", chain->localizedName().value_or("")}};
        (end != start ? details.changed_linear_research : details.unchanged_linear_research).push_back(std::move(row));
    }
    return details;
}

} // namespace veldrane
