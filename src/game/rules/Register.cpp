/*
 * Sets up the rules feature through a single call to Register. It subclasses the synced bonus
 * models and the sheet types, then adds the requirement checks and popup, the way errors are
 * shown, and the controller for custom bonus texts.
 */
#include "game/rules/Register.h"

#include "game/rules/bonuses/BonusCustomTextController.h"
#include "game/rules/bonuses/BonusManager.h"
#include "game/rules/bonuses/BonusModel.h"
#include "game/rules/bonuses/NamedBonus.h"
#include "game/rules/bonuses/Targets.h"
#include "game/rules/flows/RequirementFlow.h"
#include "game/rules/flows/RequirementFlowVariant.h"
#include "game/rules/requirements/Checkers.h"
#include "game/rules/requirements/RequirementKinds.h"
#include "game/rules/screens/RequirementPopup.h"

namespace veldrane::RulesFeature {

namespace {

void registerBonusModels() {
    EmpireBonus::_subclass();
    CityBonus::_subclass();
    HeroBonus::_subclass();
    ProvinceBonus::_subclass();
    HomeProvinceBonus::_subclass();
    EmpireProvinceBonus::_subclass();
    EmpireHomeProvinceBonus::_subclass();
    AllianceBonus::_subclass();
    TileBonus::_subclass();
    // Not a BonusModel itself, but BonusModel::getBonus reads the values of active scopes from
    // these records.
    BonusScope::_subclass();
}

void registerSheets() {
    NamedBonus::Subclass();
    NamedBonusCategory::Subclass();
    PowerConcealTarget::Subclass();
    PveElementTarget::Subclass();
    TriggeredBuffTarget::Subclass();
    EmpirePowerRequirement::Subclass();
}

} // namespace

void Register() {
    registerBonusModels();
    registerSheets();
    Requirements::RegisterOwnChecks();
    RequirementPopup::Register();
    // Passed as a function, so RequirementFlowVariant can show errors without naming
    // RequirementFlow at the point of use.
    RequirementFlowVariant::SetShowError(RequirementFlow::ShowErrorPopup);
    Controllers::Register<BonusCustomTextController>();
}

} // namespace veldrane::RulesFeature
