/*
 * Works out how far an ordered list of research levels can be completed at once with what the
 * player owns. The planner walks the steps, adds each one's costs, time and gains to running
 * totals, and checks those totals as a whole after each step. It stores a snapshot per affordable
 * step and stops at the first that fails, keeping the reason. The page opens only when the current
 * city has the unlocking bonus.
 */
#include "game/research/InstantResearchManager.h"

#include "framework/ui/views/PageView.h"
#include "game/city/City.h"
#include "game/items/catalogue/costs/ItemShop.h"
#include "game/items/catalogue/definition/FavorItemConstants.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroesSourceContext.h"
#include "game/research/Research.h"
#include "game/research/ResearchCategory.h"

#include <set>

namespace veldrane::InstantResearchManager {

namespace {

void addAll(CountMap& totals, const CountMap& more) {
    for (const auto& [uid, amount] : more)
        totals[uid] += amount;
}

void accrueAll(BigAmounts& totals, const CountMap& more) {
    for (const auto& [uid, amount] : more)
        MultiLevelHelper::AccrueAmountAsBignumber(totals, uid, amount);
}

/// The step's own needs, as the shortfall reports them.
Needs stepNeeds(const Research& research, int level, const CountMap& items, const CountMap& resources, double time,
                const std::string& tier) {
    // Reuses the costs, time and tier that the planner has already computed, so the report matches
    // the figures that failed. It covers this step alone, and its requirements include those
    // within the same tree, which the running totals leave out.
    Needs own;
    own.requirements = research.getRequirements(level);
    own.items = MultiLevelHelper::ConvertCostsToBignumbers(items);
    own.resources = MultiLevelHelper::ConvertCostsToBignumbers(resources);
    MultiLevelHelper::AccrueAmountAsBignumber(own.time, tier, time);
    own.benefits = research.getBenefitIncrements(level);
    own.rewards = research.getDisplayRewardIncrements(level);
    return own;
}

} // namespace

void Load() {
    MultiLevelHelper::AddListener();
}

// Narrower than the defaults of `EmpireResearch::getSpeedupTypes`, which also offer the dungeon
// speed-ups.
std::vector<std::string> SpeedupTypes() {
    return {std::string(FavorItemConstants::kTypeSpeedUp), std::string(FavorItemConstants::kTypeEmpireResearchSpeedup)};
}

bool IsInstantResearchUnlocked() {
    const Ref<City> city = City::current();
    // Without a current city the feature counts as locked.
    return city && city->getHeroBonus(UNLOCK_BONUS) > 0;
}

void OpenInstantResearchPage(const ResearchCategory* category, std::string_view title) {
    if (!IsInstantResearchUnlocked()) {
        ItemShop::OpenGoldStore();
        return;
    }
    if (category)
        PageView::Push(std::string(title), "instant_research", {{"category", category}});
}

std::optional<Plan> GetCumulativeNeedsAndRewards(const std::vector<Step>& order) {
    Load();
    // The first step decides which tree the plan belongs to.
    const Research* first = order.empty() ? nullptr : Research::Find(order.front().uid);
    if (!first)
        return std::nullopt;
    std::set<std::string, std::less<>> sameTree;
    for (const Research* research : Research::ResearchesForCategory(first->getResearchCategoryUID()))
        sameTree.insert(research->uid());

    // What the player owns is taken once for the whole plan.
    const BigAmounts timeLimit = MultiLevelHelper::GetTimeLimit(SpeedupTypes());
    const HeroesSourceContext source({Hero::current()}, City::current());
    Needs needs;
    CountMap provided;
    Plan plan;
    for (std::size_t position = 0; position < order.size(); ++position) {
        const Step& step = order[position];
        const Research* research = Research::Find(step.uid);
        // One unknown research or level discards the whole plan, including the steps that had
        // already passed.
        if (!research || !research->levelData(step.level).exists())
            return std::nullopt;

        // Requirements inside the tree are not added to the totals. For the others the highest
        // level counts: needing level 5 in one step and level 8 in a later one leaves 8.
        for (const auto& [uid, level] : research->getRequirements(step.level)) {
            if (!sameTree.contains(uid))
                needs.requirements[uid] = std::max(needs.requirements[uid], level);
        }
        // Assigned and not added, unlike the increments summed below: the amount at a later level
        // replaces that of an earlier one.
        for (const auto& [uid, amount] : research->getBenefits(step.level))
            provided[uid] = amount;
        const CountMap items = research->getItemCosts(source, step.level);
        const CountMap resources = research->getResearchCosts(source, step.level);
        // Costs add up over the plan, so steps of 100 and 150 of one resource are checked as 250
        // at the second.
        accrueAll(needs.items, items);
        accrueAll(needs.resources, resources);
        const double time = Research::GetModifiedResearchTime(source, research->uid(), step.level);
        const std::string tier = research->getMaxSpeedupTier(step.level).value_or("");
        MultiLevelHelper::AccrueAmountAsBignumber(needs.time, tier, time);
        addAll(needs.benefits, research->getBenefitIncrements(step.level));
        addAll(needs.rewards, research->getDisplayRewardIncrements(step.level));

        // The check follows the additions, so the totals already contain this step. On failure
        // they are not stored, and `per_order` ends at the last step that passed.
        const MultiLevelHelper::CheckResult check = MultiLevelHelper::CheckNeeds(needs, timeLimit, provided);
        if (!check.ok) {
            Unmet unmet{check, stepNeeds(*research, step.level, items, resources, time, tier)};
            plan.unmet = std::move(unmet);
            break;
        }
        // Copies the totals, as later steps keep adding to them. The first step is stored under 1.
        plan.per_order[static_cast<int>(position) + 1] = needs;
        // Reaching the maximum ends the plan without setting `unmet`.
        if (++plan.available >= MAXIMUM_STEPS)
            break;
    }
    return plan;
}

MultiLevelHelper::SpeedupChoice GetSpeedupItemsToCoverValue(const BigNumber& seconds, const std::string& subType,
                                                            const std::string& tierUid) {
    // Hooks up the speed-up cache first, since this may be called before any plan was made.
    Load();
    return MultiLevelHelper::GetSpeedupItemsToCoverValue(seconds, SpeedupTypes(), subType, tierUid);
}

} // namespace veldrane::InstantResearchManager
