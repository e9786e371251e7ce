/*
 * Connects the research feature to the rest of the game through one call that runs the
 * registrations of its parts. It goes from the use of bundles and the requirement rules to the
 * data classes, and then to navigation, popups, pages and views. A new record class or screen of
 * this feature needs its own line here.
 */
#include "game/research/Register.h"

#include "game/app/GotoManager.h"
#include "game/research/BundleItemUse.h"
#include "game/research/EmpireResearch.h"
#include "game/research/LinearResearch.h"
#include "game/research/LinearResearchBundle.h"
#include "game/research/ResearchCategory.h"
#include "game/research/ResearchGotoDestination.h"
#include "game/research/ResearchRequirementRows.h"
#include "game/research/ResearchSockets.h"
#include "game/research/ResearchTargets.h"
#include "game/research/scene/ResearchSceneController.h"
#include "game/research/scene/ResearchTreeScene.h"
#include "game/research/screens/AcademyPage.h"
#include "game/research/screens/InstantResearchView.h"
#include "game/research/screens/LinearResearchDetails.h"
#include "game/research/screens/LinearResearchPage.h"
#include "game/research/screens/ResearchPages.h"
#include "game/research/screens/ResearchPopups.h"
#include "game/rules/requirements/Checkers.h"

namespace veldrane::ResearchFeature {

void Register() {
    BundleItemUse::Register();
    ResearchRequirementRows::Register();
    // Requirements of the "Research" class are checked at city level by handing the question to
    // the definition itself.
    Requirements::RequirementCheckers::ForClass(Requirements::CheckType::City, "Research", Requirements::askDefinition);
    Research::Subclass();
    ResearchBundle::Subclass();
    ResearchGroup::Subclass();
    ResearchSection::Subclass();
    ResearchCostTarget::Subclass();
    ResearchItemCostTarget::Subclass();
    ResearchTimeTarget::Subclass();
    SocketType::Subclass();
    ResearchSocketValue::Subclass();
    ResearchSocketRewards::Subclass();
    LinearResearch::Subclass();
    LinearResearchBundle::Subclass();
    ResearchPage::Subclass();
    ResearchCategory::Subclass();

    // The player's synced records register through `_subclass`, while static sheet records such as
    // `LinearResearch` use `Subclass` above.
    EmpireResearch::_subclass();
    EmpireResearchSocket::_subclass();
    EmpireResearchSocketCategory::_subclass();
    EmpireResearchSocketRewards::_subclass();

    // Navigation and screens come last, after the record classes whose data they show.
    GotoManager::Register<ResearchGotoDestination>();
    ResearchPopups::Register();
    ResearchPages::Register();
    InstantResearchView::Register();
    AcademyPage::Register();
    LinearResearchPageViewController::Register();
    LinearResearchDetails::Register();
    ResearchTreeViews::Register();
}

} // namespace veldrane::ResearchFeature
