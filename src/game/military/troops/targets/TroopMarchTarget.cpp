/*
 * Gathers the cases and extra bonuses that describe a march and has NamedBonus work out the
 * resulting speed. The three Apply...UnitBonuses methods pass through prepare, which adjusts the
 * extras list and then builds the params, and they differ only in which super-troop steps run and
 * which engine call follows. The extras list is the shared state: it is changed in place and then
 * handed to the engine, so a list reused for another unit would carry this unit's entries along.
 */
#include "game/military/troops/targets/TroopMarchTarget.h"

#include "game/military/marches/Army.h"
#include "game/military/troops/Unit.h"
#include "game/military/troops/targets/TroopTarget.h"
#include "game/rules/bonuses/NamedBonus.h"
#include "game/world/WorldMapTile.h"

namespace veldrane {

namespace {

bool isSuperTroop(const Unit* unit) {
    return unit && unit->isMercBarracksUnit();
}

/// The steps that every march operation shares before the engine is asked.
BonusParams prepare(std::string_view armyType, const Fields& destTile, ExtraBonuses& extras, const Unit* unit,
                    bool raising, bool lowering) {
    // Clearing has to come first, because it empties the whole list and would also wipe the
    // entries that the raising and lowering steps append.
    TroopMarchTarget::ClearSuperTroopUnitGeneralBuffBonus(unit, extras);
    if (raising)
        TroopMarchTarget::ApplySuperTroopUnitBuffBonus(unit, extras);
    if (lowering)
        TroopMarchTarget::ApplySuperTroopUnitDebuffBonus(unit, armyType, destTile, extras);
    return TroopMarchTarget::GetParams(armyType, unit, destTile);
}

} // namespace

// With a unit, its own cases are used. Without one, the army type stands in for type, category and
// location, and the tier is -1, so rows can still match on the army alone.
BonusParams TroopMarchTarget::GetParams(std::string_view armyType, const Unit* unit, const Fields& destTile) {
    BonusParams params =
        unit ? TroopTarget::GetParams(*unit)
             : BonusParams{{"type", armyType}, {"category", armyType}, {"location", armyType}, {"tier", -1}};
    params.set("army_type", armyType);
    params.set("destination", WorldMapTile::TileTypes(destTile.integer("overlay"_k)));
    return params;
}

double TroopMarchTarget::ApplyUnitBonuses(const BonusSource& source, double speed, std::string_view armyType,
                                          const Fields& destTile, ExtraBonuses& extras, const Unit* unit) {
    const BonusParams params = prepare(armyType, destTile, extras, unit, true, true);
    return NamedBonus::ApplyDynamicBonuses(source, speed, kTarget, params, extras);
}

double TroopMarchTarget::ApplyPositiveUnitBonuses(const BonusSource& source, double speed, std::string_view armyType,
                                                  const Fields& destTile, ExtraBonuses& extras, const Unit* unit) {
    const BonusParams params = prepare(armyType, destTile, extras, unit, true, false);
    return NamedBonus::ApplyPositiveDynamicBonuses(source, speed, kTarget, params, extras);
}

double TroopMarchTarget::ApplyNegativeUnitBonuses(const BonusSource& source, double speed, std::string_view armyType,
                                                  const Fields& destTile, ExtraBonuses& extras, const Unit* unit) {
    const BonusParams params = prepare(armyType, destTile, extras, unit, false, true);
    return NamedBonus::ApplyNegativeDynamicBonuses(source, speed, kTarget, params, extras);
}

void TroopMarchTarget::ClearSuperTroopUnitGeneralBuffBonus(const Unit* unit, ExtraBonuses& extras) {
    if (isSuperTroop(unit))
        extras.clear();
}

void TroopMarchTarget::ApplySuperTroopUnitBuffBonus(const Unit* unit, ExtraBonuses& extras) {
    if (isSuperTroop(unit))
        NamedBonus::AddBonusInfo(extras, "super_march_speed", NamedBonusFormula::kPercentage);
}

void TroopMarchTarget::ApplySuperTroopUnitDebuffBonus(const Unit* unit, std::string_view armyType,
                                                      const Fields& destTile, ExtraBonuses& extras) {
    // Other units keep their list untouched, and so does a super troop whose destination tile does
    // not exist.
    if (!isSuperTroop(unit) || !destTile.exists())
        return;
    // A field that is absent or 0 adds no entry here, yet the tile's dynamic debuff below is still
    // appended.
    if (const double debuff = destTile.number("super_troop_march_debuff"_k); debuff > 0)
        NamedBonus::AddBonusValue(extras, NamedBonusFormula::kMultiplicative, debuff);
    extras.push_back(
        {{}, NamedBonusFormula::kMultiplicative, Army::GetMarchTileDynamicDebuff(destTile, armyType, unit, true)});
}

} // namespace veldrane
