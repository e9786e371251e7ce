#include "base/NotBuilt.h"
#include "framework/engine/Localizator.h"
#include "game/alliance/AllianceResearch.h"
#include "game/research/EmpireResearch.h"
#include "game/research/Research.h"

namespace veldrane {

RequirementAnswer Research::meetsRequirement(double requirement) const {
    double level = 0;
    if (scope() == kScopeAlliance)
        level = AllianceResearch::GetLevel(uid());
    else if (const Ref<EmpireResearch> record = EmpireResearch::Get(id()))
        level = record->getMaxUnlockedLevel();
    return {.met = level >= requirement, .value = level, .requirement = requirement};
}

std::string Research::getRequirementDesc(const RequirementAnswer& answer) const {
    return localize("requirements_research_name_level",
                    {{"research_name", localize(getName())}, {"research_level", answer.requirement}});
}

CountMap Research::getResearchCosts(const SourceContext&, int) const {
    NOT_BUILT("Research::getResearchCosts");
    return {};
}

CountMap Research::getItemCosts(const SourceContext&, int) const {
    NOT_BUILT("Research::getItemCosts");
    return {};
}

CountMap Research::getCurrencyCosts(const SourceContext&, int) const {
    NOT_BUILT("Research::getCurrencyCosts");
    return {};
}

} // namespace veldrane
