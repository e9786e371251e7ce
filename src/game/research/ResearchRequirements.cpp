/*
 * Checks a research level against a requirement and words research requirements for display. The
 * level comes from alliance or empire records, depending on the research's scope, and the markup
 * covers the building rows of a result that did not pass.
 */
#include "framework/engine/Localizator.h"
#include "game/alliance/AllianceResearch.h"
#include "game/buildings/model/Building.h"
#include "game/research/EmpireResearch.h"
#include "game/research/Research.h"
#include "game/rules/requirements/RequirementResult.h"

namespace veldrane {

RequirementAnswer Research::meetsRequirement(double requirement) const {
    // A record's own level is the one being researched while it runs, so the completed level is asked for.
    const double level = isAllianceScope() ? AllianceResearch::GetLevel(uid()) : EmpireResearch::GetLevel(uid());
    // Equality counts: a completed level of 3 meets a requirement of 3, while level 2 does not.
    return {.met = level >= requirement, .value = level, .requirement = requirement};
}

std::string Research::getRequirementDesc(const RequirementAnswer& answer) const {
    return localize("requirements_research_name_level",
                    {{"research_name", localizedName()}, {"research_level", answer.requirement}});
}

std::vector<Markup> Research::GetRequirementsRML(const RequirementResult& result) {
    std::vector<Markup> lines;
    for (const auto& [uid, row] : result.resolved) {
        if (row.type != RequirementKind::kBuilding || row.passed)
            continue;
        // A uid that no building answers to is skipped, so the list can hold fewer lines than
        // there are failed building rows.
        const Building* building = Building::Get(uid);
        if (!building)
            continue;
        const std::string text =
            localize("academy_requirement_building",
                     {{"building_name", localize(building->getName())}, {"level_number", row.need}});
        lines.push_back(markup("<div>{}</div>", text));
    }
    return lines;
}

} // namespace veldrane
