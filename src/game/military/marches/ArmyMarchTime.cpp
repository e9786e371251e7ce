/*
 * Works out how long a planned march from the current city to a tile would take, and by how much
 * bonuses and debuffs change its speed. `GetMarchDetails` drops empty allocations and passes the
 * rest to `GetMarchDurationBy`, which measures the distance and the share of the path inside the
 * wonder area. The speed starts from one base for the march type or its slowest unit, is adjusted
 * per unit kind and then averaged. `MarchMaths::Duration` turns distance, speed and share into
 * time, once with the adjusted speed and once with the base. Nothing is stored between calls, but
 * results depend on the current city, the empire's home province and the sheet constants.
 */
#include "base/Numbers.h"
#include "framework/data/SheetConstants.h"
#include "game/alliance/war/TerritoryManager.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/military/marches/Army.h"
#include "game/military/troops/Unit.h"
#include "game/military/troops/targets/TroopMarchTarget.h"
#include "game/rules/bonuses/NamedBonus.h"
#include "game/world/WorldUtils.h"
#include "game/world/model/WorldMapLocation.h"
#include "game/world/provinces/Province.h"
#include "game/world/tiles/TileExpansion.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace veldrane {

namespace {

namespace type = WorldMapArmyGlobals::type;

/// A march type that reads the march bonus of another.
struct MarchBonusName {
    std::string_view type;
    std::string_view bonusType;
};
// Only the bonus name is redirected: a "donate" march still keeps its own type for the base speed
// and the unit bonuses.
constexpr MarchBonusName marchBonusNames[] = {{"donate", type::TRADE}};

struct GlobalMarchBonus {
    std::string_view uid;
    Army::MarchBonusCategory category;
};
// Bonuses listed here are looked up for any march type and scaled by the part of the path to which
// their category applies.
constexpr GlobalMarchBonus globalMarchBonuses[] = {
    {"wonder_forest_march_bonus", Army::kMarchBonusCategoryWonderForest}};

// `speed` is the averaged result and `base` the speed before bonuses. `bonus` and `debuff` are
// fractions measured separately against `base`, so they do not have to add up to the change in
// `speed`.
struct Speed {
    double speed = 0;
    double bonus = 0;
    double debuff = 0;
    double base = 0;
};

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    // The character is taken as unsigned because `std::tolower` is undefined for negative values,
    // which a plain `char` above 127 can be.
    std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

MarchMaths::GridPoint gridOf(int provinceId, int chunkId, int tileId) {
    return WorldMapLocation::GridOfTile({provinceId, chunkId, tileId});
}

// With 0.4 of the path inside a regular wonder's area, the regular category and the combined one
// give 0.4, the super wonder category 0 and the general one 1.
double shareOfCategory(Army::MarchBonusCategory category, double share, bool superWonder) {
    switch (category) {
    case Army::kMarchBonusCategoryAll: return 1;
    case Army::kMarchBonusCategoryAllWonderForest: return share;
    case Army::kMarchBonusCategoryWonderForest: return superWonder ? 0 : share;
    case Army::kMarchBonusCategorySuperWonderForest: return superWonder ? share : 0;
    }
    return 0;
}

void _addMarchBonusValue(ExtraBonuses& list, const BonusSource& bonuses, std::string uid, double share = 1) {
    // The value is read before `uid` is moved into the list. Scaling happens here, so a bonus of
    // 20 over half the path enters the list as 10.
    const double value = bonuses.getBonusValue(uid) * share;
    NamedBonus::AddBonusInfo(list, std::move(uid), NamedBonusFormula::kPercentage, value);
}

ExtraBonuses GetMarchStaticBonuses(std::string_view marchType, const BonusSource& bonuses, const Fields* tile,
                                   double share, bool superWonder) {
    ExtraBonuses list;
    _addMarchBonusValue(list, bonuses, "march_speed");
    // The territory bonus needs a known destination, so without a tile it is left out and the
    // others still apply.
    if (tile && TerritoryManager::GetInstance().isOwner(tile->integer("province_id"_k), tile->integer("chunk_id"_k),
                                                        tile->integer("id"_k, tile->integer("tile_id"_k))))
        _addMarchBonusValue(list, bonuses, "target_in_turf_march_speed");
    std::string_view bonusType = marchType;
    for (const MarchBonusName& name : marchBonusNames) {
        if (name.type == marchType)
            bonusType = name.bonusType;
    }
    _addMarchBonusValue(list, bonuses, std::string(bonusType) + "_march_bonus");
    for (const GlobalMarchBonus& global : globalMarchBonuses) {
        // A part of zero adds no entry, so the list names the wonder bonus only when the path
        // crosses a matching area.
        if (const double part = shareOfCategory(global.category, share, superWonder); part > 0)
            _addMarchBonusValue(list, bonuses, std::string(global.uid), part);
    }
    return list;
}

/// The mean over the unit kinds of their speeds, all started from the same base.
Speed CalculateMarchSpeed(double base, std::string_view marchType, const BonusSource& bonuses,
                          const std::map<std::string, int>& counts, const Fields& tile, const ExtraBonuses& list) {
    // A unit kind takes part only with a positive count, a numeric id above zero and a known
    // definition. Kinds that fail are left out of the divisor too, so they do not drag the mean
    // down.
    std::vector<const Unit*> units;
    for (const auto& [unitId, count] : counts) {
        const Unit* unit = Unit::Get(unitId);
        if (count > 0 && Value(unitId).integer() > 0 && unit)
            units.push_back(unit);
    }
    Speed result{.base = base};
    double buffed = 0;
    double debuffed = 0;
    // Marches without usable units, such as a trade march with none, still get the general
    // bonuses, applied once with no unit. The loop below then has nothing to visit, so the zero in
    // `n` is not divided by.
    if (units.empty()) {
        ExtraBonuses own = list;
        result.speed = TroopMarchTarget::ApplyUnitBonuses(bonuses, base, marchType, tile, own, nullptr);
        buffed = TroopMarchTarget::ApplyPositiveUnitBonuses(bonuses, base, marchType, tile, own, nullptr);
        debuffed = TroopMarchTarget::ApplyNegativeUnitBonuses(bonuses, base, marchType, tile, own, nullptr);
    }
    const double n = static_cast<double>(units.size());
    for (const Unit* unit : units) {
        // Each kind works on its own copy of the list; otherwise the tile debuff and type bonus of
        // one kind would carry over into the next.
        ExtraBonuses own = list;
        NamedBonus::AddBonusValue(own, NamedBonusFormula::kMultiplicative,
                                  Army::GetMarchTileDynamicDebuff(tile, marchType, unit, false));
        NamedBonus::AddBonusInfo(own, lowerCase(Unit::getType(unit->type())) + "_march_speed",
                                 NamedBonusFormula::kPercentage);
        // The mean goes by kind, not by number of troops: two kinds at 10 and 14 give 12, whether
        // there are 5 or 5000 of either.
        result.speed += TroopMarchTarget::ApplyUnitBonuses(bonuses, base, marchType, tile, own, unit) / n;
        buffed += TroopMarchTarget::ApplyPositiveUnitBonuses(bonuses, base, marchType, tile, own, unit) / n;
        debuffed += TroopMarchTarget::ApplyNegativeUnitBonuses(bonuses, base, marchType, tile, own, unit) / n;
    }
    // Rounded to whole percents. A base of 10 with a buffed speed of 12.5 gives 0.25.
    result.bonus = std::round((buffed / base - 1) * 100) / 100;
    // Dividing by -100 turns a slowing into a positive number: a base of 10 reduced to 8 gives
    // 0.2.
    result.debuff = std::round((debuffed / base - 1) * 100) / -100;
    return result;
}

Speed GetMarchSpeedBy(std::string_view marchType, const std::map<std::string, int>& counts, const BonusSource& bonuses,
                      const Fields& tile, double share, bool superWonder) {
    const double base = Army::GetBaseMarchSpeedBy(marchType, counts);
    ExtraBonuses list = GetMarchStaticBonuses(marchType, bonuses, &tile, share, superWonder);
    // The home province debuff joins the shared list, so it reaches each unit kind as well as the
    // case without units. The tile debuff depends on the unit and is therefore added later, per
    // kind.
    NamedBonus::AddBonusValue(list, NamedBonusFormula::kMultiplicative, Army::GetHomeProvinceMarchDebuff());
    return CalculateMarchSpeed(base, marchType, bonuses, counts, tile, list);
}

} // namespace

Army::UnitCounts Army::MarchUnitCounts(const std::map<std::string, int>& allocations) {
    UnitCounts counts;
    for (const auto& [unit, allocated] : allocations) {
        // Allocations of 5, 0 and -2 give a total of 5 and a single entry; a negative count must
        // not reduce the total.
        if (allocated <= 0)
            continue;
        counts.total += allocated;
        counts.byUnit[unit] += allocated;
    }
    return counts;
}

// An intended attack replaces the march type entirely, so base speed and bonuses are those of an
// attack. Without any troops the result is all zeros, which means no march and not an instant one.
Army::MarchDetails Army::GetMarchDetails(std::string_view marchType, bool attackIntended, const BonusSource& bonuses,
                                         const Fields& tile, const std::map<std::string, int>& allocations) {
    const UnitCounts counts = MarchUnitCounts(allocations);
    if (counts.total <= 0)
        return {};
    return GetMarchDurationBy(tile, attackIntended ? type::ATTACK : marchType, counts.byUnit, bonuses);
}

Army::MarchDetails Army::GetMarchDurationBy(const Fields& tile, std::string_view marchType,
                                            const std::map<std::string, int>& counts, const BonusSource& bonuses) {
    const Ref<City> city = City::current();
    // The hero bonus bypasses the whole calculation; the bonus, debuff and unmodified time stay 0.
    if (marchType == type::SCOUT && city && city->getHeroBonus("instant_scout") > 0)
        return {.march_time = INSTANT_SCOUT_DURATION};
    const TileLocation origin = city ? city->map().value_or(TileLocation()) : TileLocation();
    const LocationParts from{origin.province_id, origin.chunk_id, origin.tile_id};
    // The tile's id may be held under either name; `id` is read only as the fallback for
    // `tile_id`.
    const LocationParts to{tile.integer("province_id"_k), tile.integer("chunk_id"_k),
                           tile.integer("tile_id"_k, tile.integer("id"_k))};
    const double distance = WorldMapLocation::GetDistanceBetweenLocations(to, from);
    // A planned march has no record yet, so one is put together with the fields that
    // `GetPortionOfWonderArea` reads. The advancing state makes the city the starting side.
    const Fields march(Value{{"from_province_id", from.province_id},
                             {"from_chunk_id", from.chunk_id},
                             {"from_tile_id", from.tile_id},
                             {"dest_province_id", to.province_id},
                             {"dest_chunk_id", to.chunk_id},
                             {"dest_tile_id", to.tile_id},
                             {"state", State::ADVANCING},
                             {"march_distance", distance}});
    const double share = GetPortionOfWonderArea(march).share;
    // The kind of wonder is taken from the province of origin, the same one whose wonder area the
    // share was measured against.
    const Ref<Province> province = Province::getProvinceInfo(from.province_id);
    const bool superWonder = province && province->isSuperWonder();
    // A missing sheet constant falls back to 1.
    const double multiplier = SheetConstants::GetNumber(
        "WORLD", superWonder ? "SUPERWONDER_MAP_AREA_MARCH_MULTIPLIER" : "WONDER_MAP_AREA_MARCH_MULTIPLIER", 1);
    const Speed speed = GetMarchSpeedBy(marchType, counts, bonuses, tile, share, superWonder);
    // Both times share the distance, the wonder share and the multiplier and differ only in speed,
    // so their difference is the effect of the bonuses and debuffs.
    return {.march_time = MarchMaths::Duration(distance, speed.speed, share, multiplier),
            .march_bonus = speed.bonus,
            .march_debuff = speed.debuff,
            .time_before_bonuses = MarchMaths::Duration(distance, speed.base, share, multiplier)};
}

// Trade, scout and hero marches have fixed speeds and ignore the troops. Any other march moves at
// the pace of its slowest unit: speeds of 12, 8 and 10 give 8, while units with no count or no
// speed are passed over.
double Army::GetBaseMarchSpeedBy(std::string_view marchType, const std::map<std::string, int>& counts) {
    double speed = 0;
    if (marchType == type::TRADE) {
        speed = SheetConstants::GetNumber("ARMY", "TRADE_MARCH_SPEED");
    } else if (marchType == type::SCOUT) {
        speed = SheetConstants::GetNumber("ARMY", "SCOUT_MARCH_SPEED");
    } else if (HasHero(marchType)) {
        speed = SheetConstants::GetNumber("ARMY", "HERO_MARCH_SPEED");
    } else {
        for (const auto& [unitId, count] : counts) {
            const Unit* unit = Unit::Get(unitId);
            if (count > 0 && unit && unit->speed() > 0 && (speed <= 0 || unit->speed() < speed))
                speed = unit->speed();
        }
    }
    // Covers an empty march, a missing constant and a value that is not finite, so later steps
    // that divide by the base do not receive a zero from the sheet or the units.
    return std::isfinite(speed) && speed > 0 ? speed : MIN_MARCH_SPEED;
}

double Army::GetMarchTileDynamicDebuff(const Fields& tile, std::string_view armyType, const Unit* unit,
                                       bool dynamicOnly) {
    // Both maps must be present; a tile with only one of them counts as having no debuff.
    if (!tile.has("march_debuff_dynamic_bonuses"_k) || !tile.has("march_debuff_static_bonuses"_k))
        return 0;
    CountMap merged = tile.counts("march_debuff_dynamic_bonuses"_k);
    const CountMap statics = tile.counts("march_debuff_static_bonuses"_k);
    if (!dynamicOnly) {
        for (const auto& [uid, value] : statics)
            merged[uid] = value;
    }
    const MockBonusSource source = NamedBonus::GenerateMockBonusObject(merged);
    ExtraBonuses extras;
    for (const auto& [uid, value] : statics)
        NamedBonus::AddBonusValue(extras, NamedBonusFormula::kMultiplicative, value);
    const double adjusted = TileMarchDebuffTarget::ApplyBonuses(source, 1, armyType, tile, extras, unit);
    // A tile that stops a march altogether cannot be divided by; it is treated as no debuff.
    if (adjusted == 0 || !std::isfinite(adjusted))
        return 0;
    // The tile's bonuses are applied to 1 and the result inverted into a change of speed. An
    // adjusted value of 1.25 gives 1 / 1.25 - 1 = -0.2, a march one fifth slower.
    return std::round((1 / adjusted - 1) * 100) / 100;
}

// Without an empire or a known home province the answer is 0, which leaves the speed as it is.
double Army::GetHomeProvinceMarchDebuff() {
    const Ref<Empire> empire = Empire::current();
    if (!empire)
        return 0;
    const Ref<Province> home = Province::getProvinceInfo(Empire::GetHomeProvinceId(*empire));
    return home ? home->getHomeBonus("enemy_march_speed_debuff") : 0;
}

Army::WonderPortion Army::GetPortionOfWonderArea(const Fields& march) {
    const WonderPortion raw = _GetPortionOfWonderArea(march);
    // Only the share is clamped; `begin` is passed on as computed. A raw share of 1.02 becomes 1.
    return {std::clamp(raw.share, 0.0, 1.0), raw.begin};
}

Army::WonderPortion Army::_GetPortionOfWonderArea(const Fields& march) {
    // On the way home the army starts at the destination, so the two sides swap. This keeps
    // `begin` measured from where the current leg sets out.
    const bool returning = march.text("state"_k) == State::RETURNING;
    const std::string_view startSide = returning ? "dest" : "from";
    const std::string_view endSide = returning ? "from" : "dest";
    const auto part = [&](std::string_view side, std::string_view name) {
        return march.integer(Key(std::string(side) + "_" + std::string(name)));
    };
    const int startProvince = part(startSide, "province_id");
    const Ref<Province> province = Province::getProvinceInfo(startProvince);
    // An unknown starting province has no wonder to measure against, so share and begin are both
    // 0.
    if (!province)
        return {};
    const MarchMaths::WorldPoint start =
        MarchMaths::getWorldXYCoords(gridOf(startProvince, part(startSide, "chunk_id"), part(startSide, "tile_id")));
    const MarchMaths::WorldPoint end = MarchMaths::getWorldXYCoords(
        gridOf(part(endSide, "province_id"), part(endSide, "chunk_id"), part(endSide, "tile_id")));
    // The wonder is that of the starting province, even when the march ends in another one. Start,
    // end and wonder are all converted to world coordinates before they are compared.
    const MarchMaths::WorldPoint wonder =
        MarchMaths::getWorldXYCoords(gridOf(startProvince, province->wonder_chunk_id(), province->wonder_tile_id()));
    const MarchMaths::AreaShare share =
        MarchMaths::ShareInArea(start, end, wonder, province->getWonderMapArea(), march.number("march_distance"_k));
    return {share.share, share.begin};
}

} // namespace veldrane
