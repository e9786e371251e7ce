#pragma once

#include "game/rules/bonuses/BonusSource.h"
#include "game/rules/bonuses/NamedBonusTarget.h"

// The targets that belong to no one feature.

namespace veldrane {

class FavorItem;
class TimedResetLimit;

/// How many attacks a hero may make on a creature.
class PVETarget final : public StaticRecord<PVETarget, NamedBonusTarget> {
public:
    static constexpr std::string_view MAX_ATTACK_CAP_TARGET = "pve_max_attack_cap";

    struct Creature {
        int level = 0;
        Value real_type;
        Value creature_pve_type;
    };

    static BonusParams GetParams(const Hero& hero, const Creature& creature);
};

class PowerConcealTarget final : public StaticRecord<PowerConcealTarget, NamedBonusTarget> {
public:
    static constexpr std::string_view TARGET = "power_conceal";
};

class PveElementTarget final : public StaticRecord<PveElementTarget, NamedBonusTarget> {
public:
    static constexpr std::string_view kTarget = "pve_element";
};

struct SimpleNamedBonusTarget {
    static constexpr std::string_view RALLY_HERO_TARGET = "rally_hero";
    static constexpr std::string_view POTION_TARGET = "potion";
};

/// The time that a speed-up item takes off.
class SpeedupTimeTarget final : public StaticRecord<SpeedupTimeTarget, NamedBonusTarget> {
public:
    static constexpr std::string_view kTarget = "speedup_time";

    static BonusParams GetParams(int tier) { return {{"speedup_tier", tier}}; }
    static double ApplyBonuses(const BonusSource& city, double base, const FavorItem& item);
};

class TimedResetLimitTarget final : public StaticRecord<TimedResetLimitTarget, NamedBonusTarget> {
public:
    static constexpr std::string_view MAX_LIMIT_TARGET = "timed_reset_limit_max_limit";
    static constexpr std::string_view DURATION_TIME_TARGET = "timed_reset_limit_duration_time";
    static constexpr std::string_view TIMED_RESET_LIMIT_UID = "timed_reset_limit_uid";

    static BonusParams GetParams(const TimedResetLimit& limit);
    static double ApplyMaxLimitBonus(const BonusSource& source, const TimedResetLimit& limit);
    static double ApplyDurationBonus(const BonusSource& source, const TimedResetLimit& limit);
};

class TriggeredBuffTarget final : public StaticRecord<TriggeredBuffTarget, NamedBonusTarget> {
public:
    static constexpr std::string_view ACTIVATE_BUFF_DURATION_TARGET = "triggered_buff_activate_buff_duration";

    static BonusParams GetParams(const StaticData& triggeredBuff, std::string_view buffUid);
    static double ApplyActivateBuffDurationBonuses(const SourceContext& context, double baseDuration,
                                                   const StaticData& triggeredBuff, std::string_view buffUid);
};

} // namespace veldrane
