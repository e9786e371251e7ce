/*
 * Turns research requirements into the rows a player sees, with text, icon and, for a research, a
 * click that leads to it. Register ties each requirement kind to its function; city and alliance
 * research share one. ShowHeroLevelNeed works earlier, on the result itself, and recasts one entry
 * as a hero level.
 */
#include "game/research/ResearchRequirementRows.h"

#include "base/Log.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "game/alliance/AllianceResearch.h"
#include "game/city/City.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroesSourceContext.h"
#include "game/research/EmpireResearch.h"
#include "game/research/Research.h"
#include "game/research/ResearchFlows.h"
#include "game/rules/requirements/RequirementListUtil.h"
#include "platform/app/ServerTime.h"

namespace veldrane::ResearchRequirementRows {

namespace {

using namespace RequirementListUtil;
using Display = std::optional<RequirementDisplay>;
using ViewClose = std::function<void()>;

// No job gives no time, and the queue row then leaves out its second line.
template <class Job> std::optional<double> completionOf(const Ref<Job>& job) {
    return job ? std::optional<double>(job->completion_time()) : std::nullopt;
}

Display researchQueue(const RequirementRow& row, const ViewClose&) {
    std::string_view nameKey = "research_queue_full";
    std::optional<double> freeAt;
    // The scope is read from the row, so whoever adds a full queue row has to set it along with
    // the uid.
    if (row.research_scope == Research::kScopeAlliance) {
        freeAt = completionOf(AllianceResearchUtils::getLeastTimeRemainingResearchInProgress());
    } else {
        const Research* research = Research::GetByUID(row.uid);
        if (!research)
            log::warning("Uid '%s' is not a valid Research uid, default research type to regular.", row.uid);
        const int type = research ? research->type() : Research::kRESEARCH_REGULAR;
        // With this feature on, a regular research waits for its own record instead of the first
        // one running of its type. An unknown uid is treated as regular but has no id to look up,
        // so it takes the other branch.
        if (research && type == Research::kRESEARCH_REGULAR &&
            GameFeatureProvince::isActive("OneTimerPerBuildingFeature"))
            freeAt = completionOf(EmpireResearch::Get(research->id()));
        else
            freeAt = completionOf(City::current()->getFirstResearchInProgress(type));
        if (type == Research::kRESEARCH_ABILITY_TRAINING)
            nameKey = "dungeon_mastery_queue_full";
    }

    RequirementDisplay display{.name = localize(nameKey), .image = "hammer_red_icon.png"};
    if (freeAt) {
        // The job may have ended by now: an end at 1000 read at 1003 shows 0, not -3.
        const std::string timeLeft = NumberFormatter::formatTimer(std::max(0.0, *freeAt - serverTime()));
        display.name_2 = localize("requirements_available_in", {{"time_left", timeLeft}});
    }
    return display;
}

Display research(const RequirementRow& row, const ViewClose&) {
    const Research* definition = Research::GetByUID(row.uid);
    // The level is named if it isn't 1 or if a second level exists. A need of 1 for a single-level
    // research shows the name alone.
    const bool hasLevels = row.need != 1 || (definition && definition->levelData(2).exists());
    const std::string name = nameOf(definition);
    // The click comes after the row may be gone, so the uid is copied.
    const auto startFlow = [uid = row.uid] {
        // The flow's callbacks hold copies of this promise and settle it later, long after it has
        // been returned to the click.
        const Promise<> outcome;
        // A local context is enough here, because RequireResearch clones it for its steps.
        const HeroesSourceContext context({Hero::current()}, City::current());
        RequirementFlow::RequireResearch(&context, uid,
                                         {[outcome] { outcome.fulfill(); }, [outcome] { outcome.reject(); }});
        return outcome;
    };
    return {{.name = hasLevels ? localize("requirements_researching_name",
                                          {{"research_name", name}, {"level_number", Value(row.need).text()}})
                               : localize("requirements_name_only", {{"requirements_name", name}}),
             .image = "research_icon.png",
             .on_click = startFlow}};
}

} // namespace

void ShowHeroLevelNeed(RequirementResult& result) {
    const auto found = result.resolved.find(Research::kKeyForHeroLevel);
    if (found == result.resolved.end())
        return;
    // Only the type and the hero change; the entry keeps its key and the amount needed.
    found->second.type = std::string(RequirementKind::kHeroLevel);
    found->second.hero_id = Hero::DEFAULT_ID;
}

// Has to run before rows of these kinds are built, as they have no processor from here until then.
void Register() {
    RegisterProcessor(RequirementKind::kResearchQueue, researchQueue);
    RegisterProcessor(RequirementKind::kResearch, research);
    RegisterProcessor(RequirementKind::kAllianceResearch, research);
}

} // namespace veldrane::ResearchRequirementRows
