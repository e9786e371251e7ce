/*
 * Makes the troop feature known to the framework in one call: requirement rows and targets, static
 * sheet records, synced records, and finally the documents with their page classes. The same
 * barracks page class serves several documents. The one order visible here as needed is that the
 * training view is registered before its file name is asked for.
 */
#include "game/military/troops/Register.h"

#include "framework/ui/documents/Documents.h"
#include "framework/ui/views/MVCView.h"
#include "framework/ui/views/ViewDefinition.h"
#include "game/military/troops/DeploymentGroup.h"
#include "game/military/troops/FreeConversionBuff.h"
#include "game/military/troops/SyncedCityUnit.h"
#include "game/military/troops/TroopCapGroup.h"
#include "game/military/troops/TroopOrders.h"
#include "game/military/troops/TroopRequirementRows.h"
#include "game/military/troops/TroopTier.h"
#include "game/military/troops/UnitCategoryUi.h"
#include "game/military/troops/UnitRarity.h"
#include "game/military/troops/screens/BarracksPage.h"
#include "game/military/troops/screens/ConvertPopup.h"
#include "game/military/troops/screens/HospitalPage.h"
#include "game/military/troops/targets/MercPromotionCostTarget.h"
#include "game/military/troops/targets/MercPromotionDurationTarget.h"
#include "game/military/troops/targets/TroopCostTarget.h"
#include "game/military/troops/targets/TroopHealCapacityTarget.h"
#include "game/military/troops/targets/TroopMarchTarget.h"
#include "game/military/troops/targets/TroopTarget.h"
#include "game/military/troops/targets/TroopTimeTarget.h"

namespace veldrane::TroopsFeature {

namespace {

// Shared by the registration of the view and the lookup of its file name, which must use the same
// name to meet.
constexpr std::string_view kTrainingView = "troop_training";

} // namespace

void Register() {
    TroopRequirementRows::Register();
    // The targets, like the sheet records after them, register through Subclass().
    TroopTarget::Subclass();
    TroopCostTarget::Subclass();
    TroopTimeTarget::Subclass();
    TroopHealCapacityTarget::Subclass();
    TroopMarchTarget::Subclass();
    MercPromotionCostTarget::Subclass();
    MercPromotionDurationTarget::Subclass();
    Unit::Subclass();
    DeploymentGroup::Subclass();
    TroopCapGroup::Subclass();
    TroopTier::Subclass();
    UnitCategoryUi::Subclass();
    UnitRarity::Subclass();
    FreeConversionBuff::Subclass();

    // Records synced from the server use _subclass() instead of the Subclass() of the static ones.
    SyncedCityUnit::_subclass();
    SyncedTraining::_subclass();
    SyncedHealing::_subclass();
    ConvertingOrder::_subclass();

    Documents::Register<BarracksPage>("build_barracks_upgrade.rml");
    // The archery and riding ranges open their training as a popup view, the mercenary barracks as a page.
    MVCView::Register(kTrainingView, [] { return ViewDeclaration{}; });
    // The file name comes from the view registered just above, so this line has to stay after it.
    Documents::Register<BarracksPage>(MVCView::GetViewFilename(kTrainingView));
    Documents::Register<BarracksPage>("build_training_page.rml");
    // The popup registers its own document, unlike the pages around it, which are bound to theirs
    // here.
    ConvertPopup::Register();
    Documents::Register<HospitalPage>("build_hospital_upgrade_v2.rml");
}

} // namespace veldrane::TroopsFeature
