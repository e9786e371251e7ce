/*
 * Makes the alliance cave known to the framework: the static sheet classes, the constants sheet,
 * the synced autoplay record and the documents of its pages all register through this one call.
 */
#include "game/modes/caves/alliance/Register.h"

#include "framework/data/KeyValueSheetModel.h"
#include "game/modes/caves/alliance/AlliancePrizeCaveDef.h"
#include "game/modes/caves/alliance/AlliancePrizeCaveSheets.h"
#include "game/modes/caves/alliance/ApcAutoPlaySyncedSettings.h"
#include "game/modes/caves/alliance/screens/AllianceCaveScreens.h"

namespace veldrane::AllianceCaveFeature {

void Register() {
    AlliancePrizeCaveDef::Subclass();
    AlliancePrizeCaveMonsterDef::Subclass();
    AlliancePrizeCaveModelDef::Subclass();
    AlliancePrizeCaveMapDef::Subclass();
    AlliancePrizeCaveConditionDef::Subclass();
    AlliancePrizeCaveAbilityDef::Subclass();
    AlliancePrizeCaveAbilityAnimationSetDef::Subclass();
    AlliancePrizeCaveMeritRewardDef::Subclass();
    AlliancePrizeCaveSkyDef::Subclass();
    // The constants have no class of their own here; the generic key-value model is registered for
    // them by name.
    KeyValueSheetModel::Subclass("AlliancePrizeCaveSheetConstants", "ALLIANCE_PRIZE_CAVE");
    ApcAutoPlaySyncedSettings::_subclass();
    AllianceCaveScreens::Register();
}

} // namespace veldrane::AllianceCaveFeature
