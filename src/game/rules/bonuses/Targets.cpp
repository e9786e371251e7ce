#include "game/rules/bonuses/Targets.h"

#include "base/Strings.h"
#include "game/catalogue/FavorItem.h"
#include "game/military/heroes/Hero.h"
#include "game/rules/bonuses/NamedBonus.h"
#include "game/rules/bonuses/TimedResetLimit.h"
#include "game/rules/bonuses/UlvNamedBonusUtils.h"

#include <cmath>

namespace veldrane {

BonusParams PVETarget::GetParams(const Hero& hero, const Creature& creature) {
    const auto* definition = hero.customDefinition();
    return {{"hero_level", hero.level()},
            {"creature_level", creature.level},
            {"creature_type", creature.real_type},
            {"creature_pve_type", creature.creature_pve_type},
            {"hero_uid", definition ? Value(definition->uid()) : Value()}};
}

double SpeedupTimeTarget::ApplyBonuses(const BonusSource& city, double base, const FavorItem& item) {
    if (item.type().empty())
        return base;

    const int tier = UlvNamedBonusUtils::SpeedupTierOf(item.itemTier());
    ExtraBonuses extras;
    if (tier <= 1) {
        NamedBonus::AddBonusInfo(extras, "speedup_time_bonus", NamedBonusFormula::kPercentage);
        if (const std::string type = strings::lower(item.type()); type != "speedup")
            NamedBonus::AddBonusInfo(extras, type + "_time_bonus", NamedBonusFormula::kPercentage);
    }
    return RoundUp(NamedBonus::ApplyDynamicBonuses(city, base, kTarget, GetParams(tier), extras));
}

BonusParams TimedResetLimitTarget::GetParams(const TimedResetLimit& limit) {
    return {{TIMED_RESET_LIMIT_UID, limit.getUid()}};
}

double TimedResetLimitTarget::ApplyMaxLimitBonus(const BonusSource& source, const TimedResetLimit& limit) {
    return std::floor(NamedBonus::ApplyDynamicBonuses(source, limit.getMaxLimit(), MAX_LIMIT_TARGET, GetParams(limit)));
}

double TimedResetLimitTarget::ApplyDurationBonus(const BonusSource& source, const TimedResetLimit& limit) {
    return std::floor(
        NamedBonus::ApplyDynamicBonuses(source, limit.getDurationSeconds(), DURATION_TIME_TARGET, GetParams(limit)));
}

BonusParams TriggeredBuffTarget::GetParams(const StaticData& triggeredBuff, std::string_view buffUid) {
    return {{"triggered_buff_uid", triggeredBuff.uid()}, {"activate_buff_uid", buffUid}};
}

double TriggeredBuffTarget::ApplyActivateBuffDurationBonuses(const SourceContext& context, double baseDuration,
                                                             const StaticData& triggeredBuff,
                                                             std::string_view buffUid) {
    return RoundUp(NamedBonus::ApplyDynamicBonuses(context, baseDuration, ACTIVATE_BUFF_DURATION_TARGET,
                                                   GetParams(triggeredBuff, buffUid)));
}

} // namespace veldrane
