/*
 * Works out how far the building in a city slot can be raised in one go. A planner walks up from
 * the current level one target at a time; for each it builds a fresh record of costs, times,
 * rewards and prerequisite buildings, then has MultiLevelHelper check it against stock and
 * speed-ups. The first target that fails ends the walk, and the plan may name a building to go to,
 * which the redirect popup reads. The sums over a range of levels are done by free functions that
 * the planner shares with other callers.
 */
#include "game/buildings/planning/InstantUpgradeManager.h"

#include "base/Log.h"
#include "base/Numbers.h"
#include "framework/core/containers/Collections.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/BuildingTargets.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/buildings/planning/LinearRequirements.h"
#include "game/city/City.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroesSourceContext.h"
#include "game/rules/flows/RequirementFlow.h"
#include "platform/rml/Document.h"

#include <algorithm>

namespace veldrane::InstantUpgradeManager {

namespace {

/// The one reward that a level lists as a total and not as a step.
constexpr std::string_view kBuildPower = "build_power";

// Takes the direct requirements of this one level and adds the row that each has in the linear
// table. If the level asks for B 3, and B 3 needs C 2, the result is B 3 and C 2.
RequiredLevels prerequisitesOf(const Building& kind, int level) {
    const LinearRequirements& linear = GetLinearRequirements();
    RequiredLevels required;
    for (const auto& [uid, needed] : kind.getRequirements(level)) {
        if (uid == kind.uid())
            continue;
        RequireLevel(required, uid, toInt(needed));
        const auto further = linear.find(GetRequirementsKey(uid, toInt(needed)));
        if (further == linear.end())
            continue;
        for (const auto& [furtherUid, furtherLevel] : further->second)
            RequireLevel(required, furtherUid, furtherLevel);
    }
    // A prerequisite's own chain can lead back to this kind, which must not become its own
    // prerequisite.
    required.erase(kind.uid());
    return required;
}

// An unmet stronghold wins outright; otherwise the highest required level wins, not the widest
// gap. With A at 3 of 5 and B at 6 of 7, B is returned.
Redirect firstBlockingBuilding(const Cumulative& record) {
    Redirect blocking{.reason = kNotBuilt};
    for (const auto& [uid, required] : record.required_buildings) {
        if (required.req <= required.highest)
            continue;
        if (uid == Building::kStrongholdUid)
            return {uid, required.req, kNotBuilt};
        if (required.req > blocking.level)
            blocking = {uid, required.req, kNotBuilt};
    }
    return blocking;
}

// Serves a single plan, as the work count and the plan build up over the run. The kind is held by
// reference and must outlive the planner.
class Planner {
public:
    Planner(const Building& kind, int currentLevel) : _kind(kind), _currentLevel(currentLevel) {}

    Plan run() && {
        const int lastLevel = _kind.getMaxVisibleLevel(_currentLevel);
        for (int level = _currentLevel + 1; level <= lastLevel && reach(level); ++level)
            ++_plan.available;
        return std::move(_plan);
    }

private:
    // Each record covers everything from the current level, not just the last step: from level 4,
    // the record for 6 holds levels 5 and 6.
    bool reach(int level) {
        if (!spendWork(1))
            return false;
        Cumulative record;
        addRange(record, _kind, _currentLevel, level);
        for (const auto& [uid, needed] : prerequisitesOf(_kind, level)) {
            const HighestBuilding highest = City::current()->getHighestLevelBuildingWithUID(uid);
            record.required_buildings[uid] = {needed, highest.level, highest.building};
        }
        // A stop here leaves neither an entry in per_order nor an unmet check, unlike a failed
        // check below.
        if (!addPrerequisites(record))
            return false;

        // Must come before the record is moved away, since the check reads it and may erase
        // requirements from it.
        MultiLevelHelper::CheckResult check = MultiLevelHelper::CheckNeeds(record, _timeLimit);
        // No costs are added for a building that the city lacks, so the check can pass without it.
        // This test keeps such a target from counting as reached.
        const bool lacksBuilding =
            std::ranges::any_of(record.required_buildings, [](const auto& entry) { return entry.second.highest <= 0; });
        _plan.per_order[level] = std::move(record);
        if (check.ok && !lacksBuilding)
            return true;
        _plan.unmet = std::move(check);
        return false;
    }

    /// False when the plan ends here.
    bool addPrerequisites(Cumulative& record) {
        for (const auto& [uid, required] : record.required_buildings) {
            if (required.highest <= 0)
                continue;
            // Comes before the level test, so a busy building ends the plan even when its level is
            // already high enough.
            if (required.highest_building && required.highest_building->isInProgress()) {
                _plan.next_goto = {uid, required.highest, kInprogress};
                return false;
            }
            if (required.highest >= required.req)
                continue;
            // A tile expansion can be required too, but the plan cannot raise one.
            const Building* kind = Building::GetByUID(uid);
            if (!kind || !spendWork(required.req - required.highest)) {
                // A blocking building is named only when not even the first target can be reached;
                // later on the plan just ends with the levels it has.
                if (_plan.available == 0)
                    _plan.next_goto = firstBlockingBuilding(record);
                return false;
            }
            addRange(record, *kind, required.highest, required.req);
        }
        return true;
    }

    // Passes `from` as both current and start level, so bonuses and build power are counted from
    // the building's present level.
    void addRange(Cumulative& record, const Building& kind, int from, int to) const {
        const BigCosts costs = GetBigNumberCosts(_source, kind, from, from, to);
        AddBigNumbers(record.resources, costs.resource);
        AddBigNumbers(record.items, costs.item);
        AddBigNumbers(record.time, GetBigNumberTimes(_source, kind, from, from, to));
        Counts::accumulate(record.rewards, GetRewards(kind, from, from, to));
        Counts::accumulate(record.benefits, GetBenefits(kind, from, to));
    }

    // The count is not reset between targets: each spends one, plus the missing levels of its
    // prerequisites again. Two targets that both need a prerequisite raised by 3 spend 8 in all.
    // Exactly 100 still passes.
    bool spendWork(int levels) {
        _work += levels;
        return _work <= MAX_BUILDING_COUNT;
    }

    const Building& _kind;
    const int _currentLevel;
    const HeroesSourceContext _source{{Hero::current()}, City::current()};
    const BigAmounts _timeLimit = MultiLevelHelper::GetTimeLimit(GetSpeedupTypes());
    std::int64_t _work = 0;
    Plan _plan;
};

} // namespace

Plan GetCumulativeNeedsAndRewards(int slot) {
    const Ref<SyncedBuilding> building = City::current()->getBuildingAtSlot(slot);
    // The empty plan has no redirect, so RedirectUpgradeXPage() does nothing with it.
    if (!building || building->getLevel() == 0 || !building->getBuilding() || GetLinearRequirements().empty())
        return {};
    return Planner(*building->getBuilding(), building->getLevel()).run();
}

void RedirectUpgradeXPage(const Plan& cumulative) {
    if (!cumulative.next_goto)
        return;
    // Copied because the popup's callback holds it and may run after the plan is gone. The reason
    // is only a view, so it must point at lasting text, as the constants do.
    const Redirect redirect = *cumulative.next_goto;
    const RedirectTexts* texts = collections::findIf(
        kRedirectReasons, [&](const RedirectTexts& each) { return each.reason == redirect.reason; });
    if (!texts)
        return log::error("no redirect texts for reason %s", redirect.reason);
    const BuildingBase* kind = BuildingBase::FetchKind(redirect.uid);
    CommonPopups::YesNo({
        .title = texts->title,
        .content = {texts->content, {{"name", kind ? kind->localizedName() : redirect.uid}}},
        .show_confirm_desc = true,
        .yes_func =
            [redirect] {
                log::info("redirect to %s:%s, reason:%s", redirect.uid, redirect.level, redirect.reason);
                RequirementFlow::RequireBuilding(redirect.uid, redirect.level);
            },
    });
}

// Sums the raw costs first, then applies the bonuses to the sum. From 3 to 5 it adds the costs of
// levels 4 and 5.
BigCosts GetBigNumberCosts(const SourceContext& source, const Building& building, int current_level, int start_level,
                           int end_level) {
    BuildingCosts sum;
    for (int level = start_level + 1; level <= end_level; ++level) {
        const BuildingCosts costs = building.getCosts(level);
        Counts::accumulate(sum.item, costs.item);
        Counts::accumulate(sum.resource, costs.resource);
    }
    sum = building.applyBuildingCostBonuses(std::move(sum), source, current_level);
    return {.item = MultiLevelHelper::ConvertCostsToBignumbers(sum.item),
            .resource = MultiLevelHelper::ConvertCostsToBignumbers(sum.resource)};
}

// Keeps one sum per speed-up tier, because checkTimes() compares a tier only with speed-ups of
// that tier.
BigAmounts GetBigNumberTimes(const SourceContext& source, const Building& building, int current_level, int start_level,
                             int end_level) {
    CountMap times;
    for (int level = start_level + 1; level <= end_level; ++level)
        times[building.getMaxSpeedupTier(level).value_or("")] += building.getBuildTime(level);
    return MultiLevelHelper::ConvertCostsToBignumbers(
        BuildTimeTarget::ApplyBonusesForLevels(source, building, std::move(times), current_level));
}

// For build power the last listed total counts, less that of the current level; other rewards are
// summed. With power 100 at level 3, 120 at 4 and 150 at 5, going from 3 to 5 gives 50, not 270.
CountMap GetRewards(const Building& building, int start_level, int current_level, int end_level) {
    CountMap rewards;
    double power = 0;
    for (int level = start_level + 1; level <= end_level; ++level) {
        for (const auto& [uid, amount] : building.getDisplayRewards(level)) {
            if (uid == kBuildPower)
                power = amount;
            else
                rewards[uid] += amount;
        }
    }
    if (power > 0)
        rewards.emplace(kBuildPower, power - building.getDisplayRewards(current_level)[std::string(kBuildPower)]);
    return rewards;
}

// Benefits are totals, so the gain is a difference: 10 to 15 gives 5. One that the start level
// does not list counts in full.
CountMap GetBenefits(const Building& building, int start_level, int end_level) {
    const CountMap before = building.getBenefits(start_level);
    CountMap gains;
    for (const auto& [uid, amount] : building.getBenefits(end_level)) {
        if (const auto had = before.find(uid); had == before.end())
            gains[uid] = amount;
        else if (amount > had->second)
            gains[uid] = amount - had->second;
    }
    return gains;
}

void AddBigNumbers(BigAmounts& target, const BigAmounts& added) {
    for (const auto& [key, amount] : added)
        target[key] += amount;
}

// Serves both the time limit and the item choice, so that items are picked from the same types
// that the plan counted on.
MultiLevelHelper::ItemTypes GetSpeedupTypes() {
    return SyncedBuilding::getSpeedupTypes();
}

MultiLevelHelper::SpeedupChoice GetSpeedupItemsToCoverValue(const BigNumber& value, const std::string& sub_type,
                                                            const std::string& tier_uid) {
    return MultiLevelHelper::GetSpeedupItemsToCoverValue(value, GetSpeedupTypes(), sub_type, tier_uid);
}

} // namespace veldrane::InstantUpgradeManager
