/*
 * Turns a request for a research or a tree into a flow of steps that opens the right page. Both
 * entry points look for the academy first and start its build flow instead when the city has none;
 * alliance research skips that test. The steps may run after the entry point has returned, so they
 * own copies of the context and the uid.
 */
#include "game/research/ResearchFlows.h"

#include "game/alliance/AlliancePopup.h"
#include "game/app/PlayerContext.h"
#include "game/buildings/model/Building.h"
#include "game/city/City.h"
#include "game/research/Research.h"
#include "game/research/ResearchCategory.h"
#include "game/research/scene/ResearchSceneController.h"
#include "game/rules/bonuses/BonusSource.h"
#include "game/rules/flows/FlowActions.h"
#include "game/rules/flows/RequirementFlowStart.h"

namespace veldrane::RequirementFlow {

namespace {

using HighlightAction::ElementStep;

bool lacksAcademy() {
    return !City::current()->getHighestLevelBuildingWithUID(Building::kAcademyUid);
}

/// Steps run later than the call that was given the context.
std::shared_ptr<const SourceContext> keep(const SourceContext* context) {
    // Null stays null, so each step must pass the context on as one that may be missing.
    return context ? context->clone() : nullptr;
}

bool openResearchCategory(StepRunner&, const std::shared_ptr<const SourceContext>& context,
                          const ResearchCategory* category) {
    if (!category)
        return false;
    // An alliance tree is of no use without an alliance, so the player gets the alliance popup and
    // the step ends with false.
    if (ResearchCategory::isLocationSpecific(category, Research::kScopeAlliance) && !PlayerContext::hasAlliance()) {
        AlliancePopup::show(AlliancePopup::kShowFromAllianceResearch);
        return false;
    }
    if (!category->hasLayoutInfo())
        return false;
    ResearchSceneController::GetInstance(context.get(), *category)->open(category->uid(), 0);
    return true;
}

} // namespace

void RequireResearchCategory(const SourceContext* context, std::string_view uid, Callbacks callbacks,
                             bool showBuildingArrow) {
    const ResearchCategory* category = ResearchCategory::GetByUID(uid);
    // An unknown uid gives a null category, which is not alliance specific: it takes the academy
    // test too, and later makes the step return false.
    if (!ResearchCategory::isLocationSpecific(category, Research::kScopeAlliance) && lacksAcademy())
        return startBuildFlow(Building::kAcademyUid, showBuildingArrow, std::move(callbacks));
    start({ActionUtils::BindParams(openResearchCategory, keep(context), category)}, std::move(callbacks));
}

void RequireResearch(const SourceContext* context, std::string_view uid, Callbacks callbacks, bool showBuildingArrow) {
    const Research* research = Research::GetByUID(uid);
    if (!(research && research->scope() == Research::kScopeAlliance) && lacksAcademy())
        return startBuildFlow(Building::kAcademyUid, showBuildingArrow, std::move(callbacks));

    // The page step and the scroll step share this one object, which is how the second learns of
    // the page that the first went to.
    const Ref<DocumentRef> page = make<DocumentRef>();
    const std::string id(uid);
    const auto openPage = [id, page, kept = keep(context)](StepRunner& runner) {
        return ResearchPageLookup(id, runner).goToPage(*page, kept.get());
    };
    // The order matters: the element can be scrolled to and pointed at only once its page is open.
    // The research uid doubles as the element's id.
    start({openPage, ActionUtils::BindParams(ActionUtils::ScrollToRmlId, id, page), ElementStep(id)},
          std::move(callbacks));
}

} // namespace veldrane::RequirementFlow
