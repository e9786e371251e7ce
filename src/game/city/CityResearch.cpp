/*
 * Counts the research under way against the city's queues, and opens the academy's pages or the
 * offer of another queue. Two limits work together: getResearchQueueMax is what the city has now,
 * and getResearchQueueFeatureMax is the most it could have. The running research comes from
 * EmpireResearch, not from the city object.
 */
#include "game/city/City.h"

#include "base/Numbers.h"
#include "framework/core/containers/Collections.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "game/buildings/model/Building.h"
#include "game/city/buffs/QueueOffer.h"
#include "game/diagnostics/BIClientController.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroesSourceContext.h"
#include "game/research/EmpireResearch.h"
#include "game/store/FavorView.h"

namespace veldrane {

namespace {

bool isOwnResearch(const Research* research) {
    return research && research->scope() != Research::kScopeAlliance;
}

} // namespace

// City repeats this constant of Research; the build stops if the two drift apart.
static_assert(City::kRegularResearch == Research::kRESEARCH_REGULAR);

int City::getResearchQueueMax(int type) const {
    // The bonus counts queues beyond the first. A bonus of 1 makes 2, which is cut back to 1 where
    // the feature is off, and the lower bound keeps one queue even with a negative bonus.
    return clamp(toInt(getCityBonus("research_queue") + 1), 1, getResearchQueueFeatureMax(type));
}

int City::getResearchQueueFeatureMax(int type) const {
    return type == kRegularResearch && GameFeatureProvince::isActive("SecondResearchQueueFeature") ? kResearchMax : 1;
}

int City::numResearchInProgress(int type) const {
    return static_cast<int>(getAllResearchesInProgress(type).size());
}

std::vector<Ref<EmpireResearch>> City::getAllResearchesInProgress(int type) const {
    return collections::filter_values(EmpireResearch::GetActive(), [type](const Ref<EmpireResearch>& running) {
        return isOwnResearch(running->research()) && running->research()->type() == type;
    });
}

Ref<EmpireResearch> City::getFirstResearchInProgress(int type) const {
    Ref<EmpireResearch> first;
    for (const Ref<EmpireResearch>& running : EmpireResearch::GetActive()) {
        const Research* research = running->research();
        // The one that finishes soonest wins; on equal times the one met first stays.
        if (research && research->type() == type && (!first || running->completion_time() < first->completion_time()))
            first = running;
    }
    return first;
}

Ref<EmpireResearch> City::getResearchInProgressByUID(std::string_view uid) const {
    for (const Ref<EmpireResearch>& running : EmpireResearch::GetActive()) {
        if (isOwnResearch(running->research()) && running->research()->uid() == uid)
            return running;
    }
    return nullptr;
}

bool City::isAnyResearchInProgress() const {
    return !EmpireResearch::GetActive().empty();
}

bool City::isResearchQueueFull(int type) const {
    // The comparison isn't for equality, because the limit can drop below the number already
    // running.
    return numResearchInProgress(type) >= getResearchQueueMax(type);
}

bool City::isResearchBusy(int type) const {
    // Busy is stricter than full: no queue is free and no more can be gained. With one research
    // running, no queue bonus and a feature limit above 1, the city is full but not busy.
    return isResearchQueueFull(type) && getResearchQueueMax(type) == getResearchQueueFeatureMax(type);
}

void City::openAcademy(std::string_view researchCategoryUid, const Ref<SyncedBuilding>& academy) const {
    // A finished academy is required, even when the caller passes a building; otherwise a popup
    // explains what is needed.
    if (finishedCountForBuilding(Building::kAcademyUid) > 0)
        Research::LinkToResearchPage(HeroesSourceContext({Hero::current()}, Get(id())), researchCategoryUid,
                                     academy ? Value{{"building", academy}} : Value());
    else
        CommonPopups::Error(
            {.title = "more_requirement_academy_title", .description = "more_requirement_academy_content"});
}

bool City::UseResearchQueueItem() {
    // With the maximum already running, another queue would be of no use, so no offer is made.
    if (current()->numResearchInProgress() >= kResearchMax)
        return false;
    return offerQueue({.itemType = "SecondResearchQueue",
                       .title = "buy_second_research_queue_title",
                       .description = "buy_second_research_queue_desc",
                       .storePage = FavorView::PAGE_SECOND_RESEARCH,
                       .referrer = BIClientController::kReferrerPageSecondResearch});
}

} // namespace veldrane
