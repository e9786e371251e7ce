/*
 * Gathers costs, requirements, the previous level and the queue into one result for a research
 * level. GetResearchDependency runs the same check with queue, resources and items switched off,
 * and keeps only what concerns other research. IsResearchLocked in turn asks just whether that
 * left anything.
 */
#include "game/research/ResearchLevelChecks.h"

#include "game/alliance/AllianceResearch.h"
#include "game/city/City.h"
#include "game/research/Research.h"
#include "game/rules/requirements/Checkers.h"

namespace veldrane::Requirements {

using namespace RequirementKind;

RequirementResult checkResearchRequirements(const SourceContext& context, std::string_view uid, int level,
                                            ResearchCheckOptions options) {
    RequirementResult result;
    const Research* research = Research::GetByUID(uid);
    if (!research || !research->levelData(level).exists()) {
        result.fail();
        return result;
    }

    const CountMap costs = options.withoutresource ? CountMap() : research->getResearchCosts(context, level);
    // Currency costs are joined to the requirements, not to the costs, so `withoutresource` does
    // not remove them.
    CountMap requirements = joined(research->getRequirements(level), research->getCurrencyCosts(context, level));
    if (!options.withoutitem)
        requirements = joined(std::move(requirements), research->getItemCosts(context, level));

    const CheckType type =
        research->scope() == Research::kScopeAlliance ? CheckType::AllianceResearch : CheckType::City;
    // This assignment replaces the whole result, so the previous level and the queue have to be
    // added after it.
    result = type == CheckType::City ? _checkCommonRequirements(costs, requirements)
                                     : _checkAllianceResearchRequirements(costs, requirements, type, uid);
    requirePreviousLevel(result, uid, level, kResearch, type);

    if (!options.withoutqueue && IsResearchQueueFull(type, research->type())) {
        RequirementRow& row = addFullQueue(result, kResearchQueue);
        row.uid = uid;
        row.research_scope = research->scope();
    }
    // Drops rows that need nothing from `resolved` alone; the outcome and `requirements` stay as
    // they were.
    if (options.nonZeroRequirements)
        std::erase_if(result.resolved, [](const auto& entry) { return entry.second.need <= 0; });
    return result;
}

bool IsResearchQueueFull(CheckType type, int researchType) {
    // The alliance's queue is asked without regard to the research type, the city's by type.
    // Without a city no queue counts as full.
    if (type == CheckType::AllianceResearch)
        return AllianceResearchUtils::isResearchQueueFull();
    const Ref<City> city = City::current();
    return city && city->isResearchQueueFull(researchType);
}

std::optional<CountMap> GetResearchDependency(const SourceContext& context, const Research* research, int level) {
    if (!research)
        return std::nullopt;
    const RequirementResult result = checkResearchRequirements(
        context, research->uid(), level, {.withoutqueue = true, .withoutresource = true, .withoutitem = true});
    std::optional<CountMap> dependency;
    // A kind counts only if it failed, but then with all its entries: if A at 3 is met and B at 5
    // is not, both are returned. If neither kind failed, the result stays empty.
    for (const std::string_view kind : {kResearch, kAllianceResearch}) {
        if (result.failed(kind) && result.requirements.contains(kind))
            dependency = joined(dependency.value_or(CountMap()), result.required(kind));
    }
    return dependency;
}

bool IsResearchLocked(const SourceContext& context, std::string_view researchUid, int level) {
    const Research* research = Research::GetByUID(researchUid);
    // An unknown research counts as locked. Otherwise the mere presence of a dependency decides,
    // not what is in it.
    return !research || GetResearchDependency(context, research, level);
}

} // namespace veldrane::Requirements
