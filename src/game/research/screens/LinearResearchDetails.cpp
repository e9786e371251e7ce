#include "game/research/screens/LinearResearchDetails.h"

#include "framework/engine/Localizator.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Documents.h"
#include "game/city/City.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroesSourceContext.h"
#include "game/research/EmpireResearch.h"
#include "game/research/LinearResearch.h"
#include "game/research/Research.h"
#include "game/research/ResearchLevelChecks.h"
#include "game/rules/screens/RequirementRows.h"

#include <optional>

namespace veldrane::LinearResearchDetails {

namespace {

class Page final : public DocumentController {
    void onLoad() override {
        _linear = LinearResearch::GetByUID(param("linear_research_uid"_k).text());
        _rows.emplace(find("requirements"), [this] { close(); });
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
        if (!active || !next) {
            setLocalizedText("title", "linear_research_missing");
            hide("progress");
            hide("next_level");
            hide("buy_level_btn");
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
        const bool buying = !param("show_only_current_level"_k).truthy() && !active->is_max;
        setVisible("next_level", buying);
        setVisible("buy_level_btn", buying);
        setVisible("max_text", active->is_max);
        if (!buying)
            return;
        const Research* coming = Research::GetByUID(next->research_uid);
        setText("next_title",
                localize(active->is_rank_up ? "linear_research_next_rank" : "linear_research_next_level",
                         {{"research_name", coming ? coming->localizedName() : ""}, {"level", next->research_level}}));
        const RequirementResult result = Requirements::checkResearchRequirements(
            source, next->research_uid, next->research_level, {.withoutqueue = true});
        _rows->show(result);
        setLocalizedText("buy_level_btn", active->is_rank_up ? "rank_up_btn" : "level_up_btn");
        setEnabled("buy_level_btn", result.passed());
    }

    void levelUp() {
        if (!_linear)
            return;
        waitRequest("buy_level_btn", {.controller = "city",
                                      .action = "buy_linear_research_level",
                                      .params = {{"linear_research_uid", _linear->uid()}}});
    }

    const LinearResearch* _linear = nullptr;
    std::optional<RequirementRows> _rows;
};

} // namespace

void Register() {
    Documents::Register<Page>(kDocument);
}

} // namespace veldrane::LinearResearchDetails
