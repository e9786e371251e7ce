#pragma once

#include "game/rules/bonuses/NamedBonusTarget.h"

#include <string_view>

namespace veldrane {

/// The named-bonus target of how many marches of one type a city may have out at once.
class ArmyTarget final : public StaticRecord<ArmyTarget, NamedBonusTarget> {
public:
    static constexpr std::string_view ARMY_TYPE_MARCH_LIMIT_TARGET = "army_type_march_limit";

    static BonusParams GetParams(std::string_view armyType) { return {{"army_type", armyType}}; }
};

} // namespace veldrane
