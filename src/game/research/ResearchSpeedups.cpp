/*
 * Builds the parameters of the item store popup for speeding up a running research and opens it.
 * Whether the id belongs to an alliance research picks the title, the item types and the speed-up
 * type.
 */
#include "game/research/ResearchSpeedups.h"

#include "game/alliance/AllianceResearch.h"
#include "game/app/GameUtils.h"
#include "game/app/Globals.h"
#include "game/items/catalogue/definition/FavorItemConstants.h"
#include "game/research/Research.h"

namespace veldrane::GameUtils {

Value ResearchSpeedupParams(const ResearchEntry& research) {
    // The definition may be null for an unknown id; the research type is then sent as 0.
    const Research* definition = Research::Get(research.researchId);
    const bool alliance = AllianceResearchUtils::isResearchAllianceResearch(research.researchId);
    // The filter value is the whole duration, not the time left: a start of 100 and a completion
    // of 400 give 300.
    Value params = {
        {"title", alliance ? "favorpopup_speedup_alliance_research_v2" : "favorpopup_speedup_research"},
        {"favor_type",
         alliance ? Value::list({FavorItemConstants::kTypeAllianceResearchV2SpeedUp})
                  : Value::list({FavorItemConstants::kTypeSpeedUp, FavorItemConstants::kTypeEmpireResearchSpeedup})},
        {"speedup_type", alliance ? "AllianceResearchV2" : "Research"},
        {"speedup_target", research.researchId},
        {"research_type", definition ? definition->type() : 0},
        {"filter_data", research.completionTime - research.startTime},
        {"is_alliance_research", alliance},
    };
    if (!alliance)
        params.set("can_help", {{"can_help", true}, {"type", g_kResearchHelp}});
    return params;
}

Ref<rml::Document> LoadStorePopupForResearch(const ResearchEntry& research, const Value& options) {
    Value params = ResearchSpeedupParams(research);
    for (const auto& [name, value] : options.fields())
        params.set(name, value);
    return loadStorePopup(params);
}

} // namespace veldrane::GameUtils
