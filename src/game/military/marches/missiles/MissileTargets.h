#pragma once

#include "game/rules/bonuses/NamedBonusTarget.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veldrane {

class Missile;

/// The parameters that every missile target shares.
namespace MissileTargetParams {

inline constexpr std::string_view MISSILE_TYPE_STR = "missile_type_str";
inline constexpr std::string_view MISSILE_UID = "missile_uid";
inline constexpr std::string_view LEVEL = "level";

BonusParams Of(const Missile& missile);

} // namespace MissileTargetParams

/// How bonuses change the speed of a missile's flight. Not rounded, and never below the least march speed.
class MissileMarchSpeedTarget final : public StaticRecord<MissileMarchSpeedTarget, NamedBonusTarget> {
public:
    static constexpr std::string_view TARGET = "missile_speed";

    static BonusParams GetParams(const Missile& missile) { return MissileTargetParams::Of(missile); }
    static double ApplyBonuses(const BonusSource& city, const Missile& missile);
};

/// How bonuses change each item of what a missile costs, rounded down.
class MissileCostTarget final : public StaticRecord<MissileCostTarget, NamedBonusTarget> {
public:
    static constexpr std::string_view TARGET = "missile_cost";

    static BonusParams GetParams(std::string_view itemUid, const Missile& missile);
    /// Item uid to amount, in the order of the missile's cost.
    static std::vector<std::pair<std::string, double>> ApplyBonuses(const BonusSource& city, const Missile& missile);
};

/// How bonuses change the time that a missile takes to prepare, rounded down.
class MissilePrepTimeTarget final : public StaticRecord<MissilePrepTimeTarget, NamedBonusTarget> {
public:
    static constexpr std::string_view TARGET = "missile_prep_time";

    static BonusParams GetParams(const Missile& missile) { return MissileTargetParams::Of(missile); }
    static double ApplyBonuses(const BonusSource& city, const Missile& missile);
};

/// How bonuses change how long a silo slot rests after a launch, rounded down.
class MissileCooldownTimeTarget final : public StaticRecord<MissileCooldownTimeTarget, NamedBonusTarget> {
public:
    static constexpr std::string_view TARGET = "missile_cd_time";

    static BonusParams GetParams(const Missile& missile) { return MissileTargetParams::Of(missile); }
    static double ApplyBonuses(const BonusSource& city, const Missile& missile);
};

} // namespace veldrane
