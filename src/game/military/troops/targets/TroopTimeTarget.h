#pragma once

#include "game/rules/bonuses/NamedBonusTarget.h"

namespace veldrane {

class Unit;

/// How bonuses change the time of training and healing. Times are left unrounded, since callers multiply them.
class TroopTimeTarget final : public StaticRecord<TroopTimeTarget, NamedBonusTarget> {
public:
    static constexpr std::string_view kTarget = "troop_time";
    static constexpr std::string_view kHealTarget = "troop_time_heal";
    static constexpr std::string_view kInfirmaryTarget = "troop_time_infirmary_heal";

    static BonusParams GetParams(const Unit& unit);
    static double ApplyTrainBonuses(const BonusSource& source, double time, const Unit& unit,
                                    const ExtraBonuses& extras = {});
    static double ApplyHealBonuses(const BonusSource& source, double time, const Unit& unit,
                                   const ExtraBonuses& extras = {}, bool isInfirmary = false);
};

} // namespace veldrane
