#pragma once

#include "game/rules/bonuses/NamedBonusTarget.h"

#include <string_view>

namespace veldrane {

class Fields;
class Unit;

/// How bonuses change the march speed of one unit kind of an army, or of the army when no unit is named.
///
/// Super troops march by their own rules: the super-troop steps replace the general bonuses that every other unit
/// gets. They change the list they are given, so each unit is handed its own copy of the army's list.
class TroopMarchTarget final : public StaticRecord<TroopMarchTarget, NamedBonusTarget> {
public:
    static constexpr std::string_view kTarget = "troop_march";

    /// The destination is the tile the march heads for; its object kind names the case.
    static BonusParams GetParams(std::string_view armyType, const Unit* unit, const Fields& destTile);

    /// Not rounded, since march times are computed from them.
    static double ApplyUnitBonuses(const BonusSource& source, double speed, std::string_view armyType,
                                   const Fields& destTile, ExtraBonuses& extras, const Unit* unit);
    static double ApplyPositiveUnitBonuses(const BonusSource& source, double speed, std::string_view armyType,
                                           const Fields& destTile, ExtraBonuses& extras, const Unit* unit);
    static double ApplyNegativeUnitBonuses(const BonusSource& source, double speed, std::string_view armyType,
                                           const Fields& destTile, ExtraBonuses& extras, const Unit* unit);

    static void ClearSuperTroopUnitGeneralBuffBonus(const Unit* unit, ExtraBonuses& extras);
    static void ApplySuperTroopUnitBuffBonus(const Unit* unit, ExtraBonuses& extras);
    static void ApplySuperTroopUnitDebuffBonus(const Unit* unit, std::string_view armyType, const Fields& destTile,
                                               ExtraBonuses& extras);
};

} // namespace veldrane
