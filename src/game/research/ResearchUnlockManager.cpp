/*
 * Feeds the researches of one tree to an UnlockManager, which decides node visibility, and keeps a
 * per-user list of nodes whose unlock was already shown in a local cache file. Separately, it
 * turns the benefits of a research level and the next one into localized lines for display.
 */
#include "game/research/ResearchUnlockManager.h"

#include "base/Strings.h"
#include "framework/engine/Localizator.h"
#include "framework/settings/DataCache.h"
#include "game/app/utils/BonusText.h"
#include "game/progression/model/UnlockManager.h"
#include "game/research/Research.h"
#include "game/research/ResearchCategory.h"
#include "game/rules/bonuses/NamedBonus.h"

namespace veldrane {

namespace {

UnlockManager::Elements elementsOf(std::string_view categoryUid) {
    UnlockManager::Elements elements;
    const ResearchCategory* category = ResearchCategory::GetByUID(categoryUid);
    // An invalid category yields an empty element set, so the manager is still built and needs no
    // null checks.
    if (!ResearchGroup::IsValidCategory(category))
        return elements;
    for (const Research* research : Research::GetAll()) {
        if (!category->matchesName(research->category()))
            continue;
        elements.emplace(research->uid(),
                         UnlockManager::createElementData(research->uid(), research->field("unlock_group"_k),
                                                          research->field("levels"_k)));
    }
    return elements;
}

// With asZero the names stay and the amounts become 0 in the bonus's own unit. Unknown bonuses and
// those not meant for display give no line.
std::vector<ResearchInfoUtil::BonusLine> linesOf(const CountMap& benefits, bool asZero) {
    std::vector<ResearchInfoUtil::BonusLine> lines;
    for (const auto& [uid, value] : benefits) {
        const NamedBonus* bonus = NamedBonus::GetByUID(uid);
        if (bonus && bonus->display())
            lines.push_back({localize(bonus->getName()), localizeBonusByUnit(asZero ? 0 : value, bonus->unit())});
    }
    return lines;
}

} // namespace

ResearchUnlockManager::ResearchUnlockManager(std::int64_t userId, std::string_view categoryUid,
                                             UnlockManager::LevelFunction level)
    : user_id(userId), unlock_manager(std::make_unique<UnlockManager>(elementsOf(categoryUid), std::move(level))) {}

// Defined here because the header only declares UnlockManager, and unique_ptr needs the complete
// type to delete it.
ResearchUnlockManager::~ResearchUnlockManager() = default;

void ResearchUnlockManager::refreshUnlocks() {
    unlock_manager->refreshUnlocks();
}

bool ResearchUnlockManager::isResearchVisible(std::string_view uid) const {
    return unlock_manager->isElementVisible(uid);
}

void ResearchUnlockManager::checkUnlockedNodesForEffect(Candidates& candidates, bool always) const {
    DataCache& cache = DataCache::GetInstance();
    const std::string user = std::to_string(user_id);
    const Value file = cache.get(kSeenFile);
    // A missing or malformed entry for this user counts as nothing seen yet.
    Value seen = file.isTable() && file[Key(user)].isTable() ? file[Key(user)] : Value::map();
    Value added = Value::map();
    for (auto& [uid, candidate] : candidates) {
        const bool known = seen[Key(uid)].truthy();
        // A node seen before plays again only with always set. It is not added a second time,
        // because the next check also asks for an unknown uid.
        candidate = candidate && (always || !known);
        if (candidate && !known)
            added.set(Key(uid), true);
    }
    // Nothing is written when no new node was found, which spares the file on ordinary refreshes.
    if (!added.empty())
        cache.save(kSeenFile, {{Key(user), added}});
}

ResearchInfoUtil::RankUpInfo ResearchInfoUtil::GetRankUpInfo(std::string_view researchUid, int level) {
    RankUpInfo info;
    const Research* research = Research::Find(researchUid);
    if (!research)
        return info;
    // Past the last level there is no next row, so next stays empty.
    const Fields next = research->levelData(level + 1);
    if (next.exists())
        info.next = linesOf(next.counts("benefit"_k), false);
    // Level 0 usually has no row of its own: a first level granting 5 then shows 0 as current and
    // 5 as next.
    if (research->levelData(level).exists())
        info.current = linesOf(research->getBenefits(level), false);
    else if (level == 0 && next.exists())
        info.current = linesOf(next.counts("benefit"_k), true);
    return info;
}

} // namespace veldrane
