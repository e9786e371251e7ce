/*
 * Plans a run of research levels within one tree and buys a chosen first part of it in one
 * request. BuildOrder lays the levels out so that needs within the tree come first, and the plan
 * made from that order says how many steps are available and what each length of run costs and
 * gives. The view moves the chosen length between those bounds, redraws the needs for it, and on
 * completion sends the steps with their speed-ups and costs. Since the order is sound from its
 * start, any shorter run of it is sound too.
 */
#include "game/research/screens/InstantResearchView.h"

#include "base/Json.h"
#include "base/Numbers.h"
#include "base/Sort.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetRequest.h"
#include "framework/ui/views/MVCView.h"
#include "framework/ui/views/View.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/currency/Currency.h"
#include "game/research/EmpireResearch.h"
#include "game/research/InstantResearchManager.h"
#include "game/research/Research.h"
#include "game/research/ResearchCategory.h"
#include "game/rules/bonuses/NamedBonus.h"

#include <algorithm>

namespace veldrane {

// Example: A with id 1 and B with id 2 both stand at level 0 of 2, and each level of B needs A at
// 2. The first pass takes A1 and skips B, the second takes A2 and then B1, the third takes B2, and
// a fourth finds nothing, which ends the loop.
std::vector<InstantResearchManager::Step> InstantResearchView::BuildOrder(const ResearchCategory& category) {
    std::vector<const Research*> researches = Research::ResearchesForCategory(category.uid());
    stableSort(researches, [](const Research* a, const Research* b) { return a->id() < b->id(); });
    // The level each research of the tree would have after the steps taken so far, starting from
    // the player's real levels. It also tells which researches belong to the tree.
    std::map<std::string, int, std::less<>> planned;
    for (const Research* research : researches)
        planned[research->uid()] = EmpireResearch::GetLevel(research->uid());
    // Each pass takes the next level of every research whose needs within the tree the plan meets so far.
    std::vector<InstantResearchManager::Step> order;
    // A pass that adds no step ends the loop, so needs that can't be met within the tree, or that
    // wait on each other, don't make it run on.
    bool grew = true;
    while (grew && order.size() < static_cast<std::size_t>(InstantResearchManager::MAXIMUM_STEPS)) {
        grew = false;
        for (const Research* research : researches) {
            int& level = planned[research->uid()];
            if (level >= Research::MaxLevelForResearch(research->uid()))
                continue;
            // A need for something outside this tree counts as met here, because only the tree's
            // own levels are planned.
            const bool reachable = std::ranges::all_of(research->getRequirements(level + 1), [&](const auto& need) {
                const auto found = planned.find(need.first);
                return found == planned.end() || found->second >= need.second;
            });
            if (!reachable)
                continue;
            // The level is raised in the plan as the step is added, so researches later in the
            // same pass already see it.
            order.push_back({research->uid(), ++level});
            grew = true;
            // The loop condition is only checked between passes, so the limit has to be kept
            // inside a pass as well.
            if (order.size() >= static_cast<std::size_t>(InstantResearchManager::MAXIMUM_STEPS))
                break;
        }
    }
    return order;
}

namespace {

// Lists resources, items, the total time and the gains. A currency or item that isn't found by its
// uid is shown by the bare uid, while an unknown bonus, or one not meant for display, is left out.
Markup needsRows(const InstantResearchManager::Needs& needs) {
    Markup rows;
    for (const auto& [uid, amount] : needs.resources) {
        const IDisplayable* currency = Currency::GetByUID(uid);
        rows +=
            markup("<div class='need_row hbox'><div class='need_name'>{}</div><div class='need_amount'>{}</div></div>",
                   currency ? localize(currency->getName()) : uid, comma_format(amount.toScalar()));
    }
    for (const auto& [uid, count] : needs.items) {
        const FavorItem* item = FavorItem::GetByUID(uid);
        rows +=
            markup("<div class='need_row hbox'><div class='need_name'>{}</div><div class='need_amount'>{}</div></div>",
                   item ? localize(item->getName()) : uid, comma_format(count.toScalar()));
    }
    // The times come split by tier, but the player sees one sum; the tiers matter only when
    // complete picks the speed-ups.
    double seconds = 0;
    for (const auto& [tier, time] : needs.time)
        seconds += time.toScalar();
    rows += markup("<div class='need_row hbox'><div class='need_name'>{}</div><div class='need_amount'>{}</div></div>",
                   localize("instant_research_time"), NumberFormatter::formatTimer(seconds));
    for (const auto& [uid, amount] : needs.benefits) {
        const NamedBonus* bonus = NamedBonus::GetByUID(uid);
        if (bonus && bonus->display())
            rows += markup("<div class='need_row hbox gain'><div class='need_name'>{}</div>"
                           "<div class='need_amount'>+{}</div></div>",
                           localize(bonus->getName()), comma_format(amount, true));
    }
    return rows;
}

/// Completes a run of research levels of one tree at once, as far as the player's stock and speed-ups reach.
class InstantResearch final : public View {
public:
    static ViewDeclaration Elements() {
        return {{"steps_text", MVC::TEXT},
                {"needs", MVC::TEXT},
                {"shortfall", MVC::VISIBLE, MVC::TEXT},
                {"minus_btn", MVC::STATE("disabled")},
                {"plus_btn", MVC::STATE("disabled")},
                {"complete_btn", MVC::STATE("disabled")}};
    }

private:
    void onLoad(const Value& params) override {
        _category = params["category"_k].as<ResearchCategory>().get();
        child("minus_btn").onClick([this] { choose(_chosen - 1); });
        child("plus_btn").onClick([this] { choose(_chosen + 1); });
        child("complete_btn").onClick([this] { complete(); });
        plan();
    }

    // Without a category the order stays empty. The choice starts at the longest run that is
    // available, or at 0 without a plan.
    void plan() {
        _order = _category ? InstantResearchView::BuildOrder(*_category) : std::vector<InstantResearchManager::Step>();
        _plan = InstantResearchManager::GetCumulativeNeedsAndRewards(_order);
        choose(_plan ? _plan->available : 0);
    }

    void choose(int chosen) {
        const int available = _plan ? _plan->available : 0;
        // With 5 steps available, a choice of 0 becomes 1 and a choice of 6 becomes 5. With none
        // available both bounds are 0, so the result is 0 and the complete button is disabled.
        _chosen = std::clamp(chosen, available > 0 ? 1 : 0, available);
        child("steps_text")
            .setText("instant_research_steps", {{"count", _chosen}, {"total", static_cast<int>(_order.size())}});
        child("minus_btn").set("disabled"_k, _chosen <= 1);
        child("plus_btn").set("disabled"_k, _chosen >= available);
        child("complete_btn").set("disabled"_k, _chosen == 0);
        // Looked up by the number of steps, so the plan has to hold an entry for each count from 1
        // to available. The empty iterator of the other branch is not read, as the next line
        // repeats the same condition.
        const auto needs = _plan && _chosen > 0 ? _plan->per_order.find(_chosen) : decltype(_plan->per_order.end())();
        child("needs").setMarkup(_plan && _chosen > 0 ? needsRows(needs->second) : Markup());
        // The shortfall explains why the run can't go further, so it shows only at the end of the
        // reach. With 0 steps available that is the case from the start.
        const bool short_ = _plan && _plan->unmet && _chosen == available;
        child("shortfall").setVisible(short_);
        if (short_)
            child("shortfall").setMarkup(localizeMarkup("instant_research_shortfall"));
    }

    void complete() {
        if (!_plan || _chosen == 0)
            return;
        const InstantResearchManager::Needs& needs = _plan->per_order.at(_chosen);
        std::map<std::string, MultiLevelHelper::SpeedupChoice> speedups;
        // Speed-ups are picked tier by tier, for the time that the chosen steps need in that tier.
        for (const auto& [tier, seconds] : needs.time)
            speedups[tier] = InstantResearchManager::GetSpeedupItemsToCoverValue(seconds, "", tier);
        Value order = Value::list();
        // Sends the first steps in their planned order, which keeps each level behind the levels
        // it needs.
        for (int step = 0; step < _chosen; ++step)
            order.push({{"uid", _order[static_cast<std::size_t>(step)].uid},
                        {"level", _order[static_cast<std::size_t>(step)].level}});
        // The view closes from the callback, so it stays open while the request is under way.
        model().waitRequest({.controller = "city",
                             .action = "complete_instant_research",
                             .params = {{"research_order_json", json::encode(order)},
                                        {"speedups_json", InstantResearchManager::GetSpeedupsJson(speedups)},
                                        {"costs_json", InstantResearchManager::GetCostsJson(needs)}},
                             .callback = [this](const Value&) { close(); }});
    }

    const ResearchCategory* _category = nullptr;
    std::vector<InstantResearchManager::Step> _order;
    std::optional<InstantResearchManager::Plan> _plan;
    // How many steps from the start of _order are to be completed. Only choose sets it, which
    // keeps it between 0 and the plan's available steps.
    int _chosen = 0;
};

} // namespace

void InstantResearchView::Register() {
    MVCView::Register<InstantResearch>("instant_research");
}

} // namespace veldrane
