/*
 * Adjusts the duration of a buff by the bonuses whose rows match a triggered buff together with
 * the buff given by uid.
 */
#include "game/rules/bonuses/Targets.h"

#include "game/rules/bonuses/NamedBonus.h"

namespace veldrane {

BonusParams TriggeredBuffTarget::GetParams(const StaticData& triggeredBuff, std::string_view buffUid) {
    return {{"triggered_buff_uid", triggeredBuff.uid()}, {"activate_buff_uid", buffUid}};
}

double TriggeredBuffTarget::ApplyActivateBuffDurationBonuses(const SourceContext& context, double baseDuration,
                                                             const StaticData& triggeredBuff,
                                                             std::string_view buffUid) {
    // Rounding comes last because ApplyDynamicBonuses returns an unrounded value: 12.3 becomes 13.
    return RoundUp(NamedBonus::ApplyDynamicBonuses(context, baseDuration, ACTIVATE_BUFF_DURATION_TARGET,
                                                   GetParams(triggeredBuff, buffUid)));
}

} // namespace veldrane
