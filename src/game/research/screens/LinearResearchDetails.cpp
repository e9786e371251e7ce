/*
 * Shows one linear research chain with its rank, its levels and what they give, and lets the
 * player buy the next level. refresh reads the active and the next step of the chain and fills the
 * page from them; it runs on loading and again on each EmpireResearch notification. gainsOf sets
 * the benefits of the current level total beside those of the next one, and showGains turns them
 * into rows. Buying only sends the request; the page learns of the new level through the listener.
 */
#include "game/research/screens/LinearResearchDetails.h"

#include "base/Numbers.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Documents.h"
#include "game/app/utils/BonusText.h"
#include "game/city/City.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroesSourceContext.h"
#include "game/research/EmpireResearch.h"
#include "game/research/LinearResearch.h"
#include "game/research/Research.h"
#include "game/research/ResearchLevelChecks.h"
#include "game/research/ResearchRequirementRows.h"
#include "game/rules/bonuses/NamedBonus.h"
#include "game/rules/screens/RequirementRows.h"

#include <algorithm>
#include <optional>

namespace veldrane::LinearResearchDetails {

namespace {

/// The power that the chain's levels have given; other display rewards are shown on the research pages.
constexpr std::string_view kPower = "build_power";

/// One gain of the chain: what its levels give so far, and what they give once the next is bought.
struct Gain {
    // All three are finished texts. An empty now or next means that the chain gives nothing of
    // this kind at that level, or that no such level applies.
    std::string name;
    std::string now;
    std::string next;
};

// A missing value gives an empty text rather than a 0, so the cell stays blank. Without a unit the
// value is written as a plain number with separators.
std::string amountOf(const CountMap& values, const std::string& uid, std::string_view unit) {
    const auto found = values.find(uid);
    if (found == values.end())
        return {};
    return unit.empty() ? comma_format(found->second) : localizeBonusByUnit(found->second, unit);
}

/// A level total of 0 gives nothing yet; the chain's own rule would count it as the first level.
std::vector<Gain> gainsOf(const LinearResearch& chain, int total, std::optional<int> next) {
    // At a total of 0 with next 1, the now column stays empty and the next column shows the first
    // level. Without a next level it is the other way round.
    const CountMap benefitsNow = total > 0 ? chain.getBenefits(total) : CountMap();
    const CountMap benefitsNext = next ? chain.getBenefits(*next) : CountMap();
    // The order is taken from the level to be bought, or else from the current one, and from at
    // least level 1 because a total of 0 has no order of its own here.
    std::vector<std::string> order = chain.getOrderedBenefits(next.value_or(std::max(total, 1)));
    // Benefits that the order leaves out are added at its end, those of the next level first. The
    // search before each addition keeps a uid from getting two rows.
    for (const CountMap* values : {&benefitsNext, &benefitsNow}) {
        for (const auto& [uid, value] : *values) {
            if (std::ranges::find(order, uid) == order.end())
                order.push_back(uid);
        }
    }
    std::vector<Gain> gains;
    for (const std::string& uid : order) {
        // Unknown bonuses and those not meant for display get no row, even if the chain gives
        // them.
        const NamedBonus* bonus = NamedBonus::GetByUID(uid);
        if (bonus && bonus->display())
            gains.push_back({localize(bonus->getName()), amountOf(benefitsNow, uid, bonus->unit()),
                             amountOf(benefitsNext, uid, bonus->unit())});
    }
    const CountMap rewardsNow = total > 0 ? chain.getDisplayRewards(total) : CountMap();
    const CountMap rewardsNext = next ? chain.getDisplayRewards(*next) : CountMap();
    // Power comes from the display rewards, not from the benefits, so it gets its own row after
    // them.
    if (rewardsNow.contains(kPower) || rewardsNext.contains(kPower))
        gains.push_back({localize("profile_power"), amountOf(rewardsNow, std::string(kPower), {}),
                         amountOf(rewardsNext, std::string(kPower), {})});
    return gains;
}

class Page final : public DocumentController {
    void onLoad() override {
        // An unknown uid leaves this null, which refresh and levelUp both check before they use
        // the chain.
        _linear = LinearResearch::GetByUID(param("linear_research_uid"_k).text());
        _rows.emplace(find("requirements"), [this] { close(); });
        // The parameter is copied into the handler and called only if it is a function, so the
        // page can also be opened without one. The linear research list uses it to rebuild itself
        // and to listen again.
        onClose([onclose = param("onclose"_k)] {
            if (onclose.isFunction())
                onclose();
        });
        closeOnClick("close");
        onClick("buy_level_btn", [this] { levelUp(); });
        listenTo<EmpireResearch>([this] { refresh(); });
        refresh();
    }

    void refresh() {
        const HeroesSourceContext source({Hero::current()}, City::current());
        const auto active = _linear ? _linear->getActiveResearchInfo(source) : std::nullopt;
        const auto next = _linear ? _linear->getNextResearchInfo(source) : std::nullopt;
        // Both steps are needed from here on, as the texts read the active one and the purchase
        // reads the next one. A chain at its maximum thus also needs a next step to be shown.
        if (!active || !next) {
            setLocalizedText("title", "linear_research_missing");
            hide("progress");
            hide("next_level");
            hide("buy_level_btn");
            hide("gains_panel");
            return;
        }
        setText("title", _linear->localizedName().value_or(""));
        const Research* research = Research::GetByUID(active->research_uid);
        setImage("research_image", research ? research->getImage() : "");
        setLocalizedText("rank_progress", "ed_store_rank", {{"rank", active->rank}});
        setLocalizedText("level_progress", "linear_research_levels",
                         {{"level", active->current_total_level}, {"max_level", _linear->getTotalMaxLevel()}});
        setText("rank_research",
                localize("linear_research_rank_level", {{"research_name", research ? research->localizedName() : ""},
                                                        {"level", active->research_level},
                                                        {"max_level", active->research_max_level}}));
        // False when the opener asked for the current level only, or when the chain is at its
        // maximum. It governs the next column of the gains, the next level panel and the button
        // alike.
        const bool buying = !param("show_only_current_level"_k).truthy() && !active->is_max;
        showGains(active->current_total_level, buying ? std::optional<int>(next->current_total_level) : std::nullopt);
        setVisible("next_level", buying);
        setVisible("buy_level_btn", buying);
        setVisible("max_text", active->is_max);
        // Everything below describes the purchase, so the requirement check is made only when
        // there is something to buy.
        if (!buying)
            return;
        const Research* coming = Research::GetByUID(next->research_uid);
        setText("next_title",
                localize(active->is_rank_up ? "linear_research_next_rank" : "linear_research_next_level",
                         {{"research_name", coming ? coming->localizedName() : ""}, {"level", next->research_level}}));
        // Checked for the level to be bought and not the current one, with the same option as the
        // list page uses for its cells.
        RequirementResult result = Requirements::checkResearchRequirements(
            source, next->research_uid, next->research_level, {.withoutqueue = true});
        // Has to come before the rows are shown, as it works on the result that they are drawn
        // from.
        ResearchRequirementRows::ShowHeroLevelNeed(result);
        _rows->show(result);
        setLocalizedText("buy_level_btn", active->is_rank_up ? "rank_up_btn" : "level_up_btn");
        // The button stays visible while requirements are missing and is only disabled, so the
        // rows above it can tell why.
        setEnabled("buy_level_btn", result.passed());
    }

    /// Each gain in a row, with what the next level would make of it beside it while one can be bought.
    void showGains(int total, std::optional<int> next) {
        const std::vector<Gain> gains = gainsOf(*_linear, total, next);
        Markup rows;
        int row = 0;
        for (const Gain& gain : gains) {
            // Raised before use, so the ids run from gain_1 upward in the order of the rows.
            ++row;
            rows += markup("<div id='gain_{}' class='benefit_row hbox'>"
                           "<div class='benefit_name' donttranslate='true'>{}</div>"
                           "<div id='gain_now_{}' class='benefit_now' donttranslate='true'>{}</div>"
                           "<div id='gain_next_{}' class='benefit_next' donttranslate='true'>{}</div></div>",
                           row, gain.name, row, gain.now, row, gain.next);
        }
        setMarkup("gains", rows);
        setVisible("gains_panel", !gains.empty());
    }

    // Names only the chain, not the level. No callback is given: the listener set in onLoad brings
    // the page up to date.
    void levelUp() {
        if (!_linear)
            return;
        waitRequest("buy_level_btn", {.controller = "city",
                                      .action = "buy_linear_research_level",
                                      .params = {{"linear_research_uid", _linear->uid()}}});
    }

    const LinearResearch* _linear = nullptr;
    // Built in onLoad, once the element for the rows can be found, and therefore optional until
    // then.
    std::optional<RequirementRows> _rows;
};

} // namespace

void Register() {
    Documents::Register<Page>(kDocument);
}

} // namespace veldrane::LinearResearchDetails
