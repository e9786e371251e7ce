#pragma once

#include "game/rules/bonuses/NamedBonusTarget.h"

namespace veldrane {

class FavorItem;

/// The time that a speed-up item takes off.
class SpeedupTimeTarget final : public StaticRecord<SpeedupTimeTarget, NamedBonusTarget> {
public:
    static constexpr std::string_view kTarget = "speedup_time";

    static BonusParams GetParams(int tier) { return {{"speedup_tier", tier}}; }
    static double ApplyBonuses(const BonusSource& city, double base, const FavorItem& item);
};

} // namespace veldrane
