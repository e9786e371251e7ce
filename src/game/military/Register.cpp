#include "game/military/Register.h"

#include "game/military/heroes/CapturedHero.h"
#include "game/military/heroes/EmpireHeroSlot.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroSlot.h"
#include "game/military/heroes/SyncedBeastUnit.h"
#include "game/military/marches/Army.h"
#include "game/military/marches/ArmyUnit.h"
#include "game/military/troops/DeploymentGroup.h"
#include "game/military/troops/MercPromotionCostTarget.h"
#include "game/military/troops/SyncedCityUnit.h"
#include "game/military/troops/TroopOrders.h"

namespace veldrane::MilitaryFeature {

void Register() {
    MercPromotionCostTarget::Subclass();
    Unit::Subclass();
    DeploymentGroup::Subclass();
    SyncedCityUnit::_subclass();
    SyncedTraining::_subclass();
    SyncedHealing::_subclass();
    ConvertingOrder::_subclass();

    HeroSlot::Subclass();
    Hero::_subclass();
    EmpireHeroSlot::_subclass();
    CapturedHero::_subclass();
    SyncedBeastUnit::_subclass();

    Army::_subclass();
    ArmyUnit::_subclass();
}

} // namespace veldrane::MilitaryFeature
