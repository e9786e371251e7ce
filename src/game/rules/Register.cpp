#include "game/rules/Register.h"

#include "game/rules/bonuses/BonusCustomTextController.h"
#include "game/rules/bonuses/BonusManager.h"
#include "game/rules/bonuses/BonusModel.h"
#include "game/rules/bonuses/NamedBonus.h"
#include "game/rules/bonuses/Targets.h"
#include "game/rules/bonuses/TimedResetLimit.h"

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
    BonusScope::_subclass();
}

void registerSheets() {
    NamedBonus::Subclass();
    NamedBonusCategory::Subclass();
    PVETarget::Subclass();
    PowerConcealTarget::Subclass();
    PveElementTarget::Subclass();
    SpeedupTimeTarget::Subclass();
    TimedResetLimitTarget::Subclass();
    TriggeredBuffTarget::Subclass();
    TimedResetLimit::Subclass();
}

} // namespace

void Register() {
    registerBonusModels();
    registerSheets();
    Controllers::Register<BonusCustomTextController>();
}

} // namespace veldrane::RulesFeature
