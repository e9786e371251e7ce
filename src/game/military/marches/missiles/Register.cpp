/*
 * Hands the missile feature's classes to the framework: first the definitions and synced records,
 * then the two documents with their controllers. The target bar is registered under the name that
 * MissileAimingMode holds, so a change to that constant reaches this registration as well.
 */
#include "game/military/marches/missiles/Register.h"

#include "framework/ui/documents/Documents.h"
#include "game/military/marches/EmpireMissile.h"
#include "game/military/marches/missiles/Missile.h"
#include "game/military/marches/missiles/MissileAimingMode.h"
#include "game/military/marches/missiles/MissileTargetBar.h"
#include "game/military/marches/missiles/MissileTargets.h"
#include "game/military/marches/missiles/ProspectorGemArmy.h"
#include "game/military/marches/missiles/SiloPage.h"

namespace veldrane::MissilesFeature {

void Register() {
    CombatDamage::Subclass();
    MissileArea::Subclass();
    MissileType::Subclass();
    MissileAttackProfile::Subclass();
    Missile::Subclass();
    MissileMarchSpeedTarget::Subclass();
    MissileCostTarget::Subclass();
    MissilePrepTimeTarget::Subclass();
    MissileCooldownTimeTarget::Subclass();
    EmpireMissile::_subclass();
    EmpireMissileCooldown::_subclass();
    ProspectorGemArmy::_subclass();
    // The silo page carries its own document name, unlike the target bar below.
    Documents::Register<SiloPage>(SiloPage::kDocument);
    Documents::Register<MissileTargetBar>(MissileAimingMode::kBarDocument);
}

} // namespace veldrane::MissilesFeature
