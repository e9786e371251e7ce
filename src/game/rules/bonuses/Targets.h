/*
 * Gives the names of several bonus targets and, where a target has parameters, the class of its
 * rows. The row classes here add no match of their own, so the default rule of NamedBonusTarget
 * decides.
 */
#pragma once

#include "game/rules/bonuses/BonusSource.h"
#include "game/rules/bonuses/NamedBonusTarget.h"

// The targets that belong to no one feature.

namespace veldrane {

class PowerConcealTarget final : public StaticRecord<PowerConcealTarget, NamedBonusTarget> {
public:
    static constexpr std::string_view TARGET = "power_conceal";
};

class PveElementTarget final : public StaticRecord<PveElementTarget, NamedBonusTarget> {
public:
    static constexpr std::string_view kTarget = "pve_element";
};

// Names alone, with no class of rows to match parameters against.
struct SimpleNamedBonusTarget {
    static constexpr std::string_view RALLY_HERO_TARGET = "rally_hero";
    static constexpr std::string_view POTION_TARGET = "potion";
};

class TriggeredBuffTarget final : public StaticRecord<TriggeredBuffTarget, NamedBonusTarget> {
public:
    static constexpr std::string_view ACTIVATE_BUFF_DURATION_TARGET = "triggered_buff_activate_buff_duration";

    // The keys it sets must equal the field names in the rows.
    static BonusParams GetParams(const StaticData& triggeredBuff, std::string_view buffUid);
    static double ApplyActivateBuffDurationBonuses(const SourceContext& context, double baseDuration,
                                                   const StaticData& triggeredBuff, std::string_view buffUid);
};

} // namespace veldrane
