/*
 * Answers questions about marches: what a march type permits, how many slots are taken, whether a
 * march can be sped up and whether it stands in the way of a truce. Tests that take the type as
 * text need no army, and the counts run them over Army::GetAll() on each call, so no total is
 * stored. Questions about one army start from its own fields and follow them to war, tile, missile
 * or unit records. Those records can be absent, so the links are tested before use.
 */
#include "base/Log.h"
#include "framework/data/GameFeatureCohort.h"
#include "framework/data/GameFeatureProvince.h"
#include "game/alliance/war/AllianceWar.h"
#include "game/alliance/war/AllianceWarController.h"
#include "game/app/PlayerContext.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroesSourceContext.h"
#include "game/military/marches/Army.h"
#include "game/military/marches/ArmyTarget.h"
#include "game/military/marches/ArmyUnit.h"
#include "game/military/marches/EmpireMissile.h"
#include "game/military/marches/missiles/Missile.h"
#include "game/military/troops/DeploymentGroup.h"
#include "game/military/troops/Unit.h"
#include "game/rules/bonuses/NamedBonus.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldMapTileData.h"
#include "game/world/WorldScene.h"
#include "game/world/WorldUtils.h"
#include "game/world/model/WorldMapObjects.h"
#include "game/world/tiles/expansions/TileExpansionUtils.h"
#include "platform/app/ServerTime.h"

#include <algorithm>
#include <cctype>

namespace veldrane {

namespace {

namespace type = WorldMapArmyGlobals::type;

bool isOneOf(std::string_view value, std::initializer_list<std::string_view> set) {
    return std::ranges::find(set, value) != set.end();
}

TileLocation destinationOf(const Fields& army) {
    return {army.integer("dest_province_id"_k), army.integer("dest_chunk_id"_k), army.integer("dest_tile_id"_k)};
}

} // namespace

// March types.

bool Army::HasHero(std::string_view marchType) {
    // Decided by the type alone; whether a hero is really attached to the march is not looked at.
    return isOneOf(marchType, {type::HERO, type::HERO_ESCAPE, type::HERO_ATTACK, type::HERO_MARKET});
}

bool Army::isOffensiveType(std::string_view marchType) {
    return std::ranges::find(type::OFFENSIVE, marchType) != type::OFFENSIVE.end();
}

bool Army::IsRallyMarch(std::string_view marchType) {
    return isOneOf(marchType, {type::WAR, type::RALLY, type::IN_WAR_COMBAT});
}

bool Army::isArmyOwned(std::string_view marchType) {
    // A WAR march is left out of the owned counts below, whoever started it.
    return marchType != type::WAR;
}

bool Army::isRecallable(std::string_view marchType) {
    // This is a list of exceptions, so a type added later is recallable unless it is named here.
    return !isOneOf(marchType, {type::WAR, type::RALLY, type::MISSILE});
}

// Slots and counts.

bool Army::DoesArmyOccupyMarchSlot(std::string_view marchType, std::int64_t user_id, const Fields& tile) {
    if (marchType == type::WAR || marchType == type::MISSILE)
        return false;
    // Reinforcing the player's own home city costs no slot. With home at {3, 12, 40}, the player's
    // march to {3, 12, 40} gives false, while one to {3, 12, 41}, or another user's march to the
    // same tile, gives true. If the city or its map position is unknown, the march takes a slot.
    if (marchType == type::LINEUP_REINFORCE) {
        const Ref<Empire> empire = Empire::current();
        const Ref<City> city = City::current();
        const std::optional<TileLocation> home = city ? city->map() : std::nullopt;
        const TileLocation target{tile.integer("province_id"_k), tile.integer("chunk_id"_k), tile.integer("tile_id"_k)};
        if (empire && empire->user_id() == user_id && home && *home == target)
            return false;
    }
    return true;
}

int Army::getNumberOfOccupiedMarchSlots(std::optional<int> city_id) {
    int count = 0;
    for (const Ref<Army>& army : GetAll()) {
        if (city_id && army->city_id() != *city_id)
            continue;
        const TileLocation dest = destinationOf(*army);
        // The slot test reads a tile's field names, while an army stores its goal under dest_
        // names, so the location is repacked here.
        const Fields tile(
            Value{{"province_id", dest.province_id}, {"chunk_id", dest.chunk_id}, {"tile_id", dest.tile_id}});
        if (DoesArmyOccupyMarchSlot(army->type(), army->user_id(), tile))
            ++count;
    }
    return count;
}

int Army::getNumberOfOwnedArmies(std::optional<int> city_id, std::optional<std::string_view> marchType) {
    int count = 0;
    for (const Ref<Army>& army : GetAll()) {
        const std::string kind = army->type();
        // Ownership is tested along with the filters, so asking for type WAR gives 0 even while
        // such marches exist. A filter left out matches everything.
        if (isArmyOwned(kind) && (!marchType || kind == *marchType) && (!city_id || army->city_id() == *city_id))
            ++count;
    }
    return count;
}

int Army::GetSoloAttackingArmyCountToTile(int province_id, int chunk_id, int tile_id) {
    int count = 0;
    for (const Ref<Army>& army : GetAll()) {
        // Apart from leaving out WAR, the type is not checked: any other march bound for the tile
        // counts until it turns back.
        if (isArmyOwned(army->type()) && !army->isReturning() &&
            destinationOf(*army) == TileLocation{province_id, chunk_id, tile_id})
            ++count;
    }
    return count;
}

bool Army::isReal(int armyId) {
    return std::ranges::any_of(GetAll(), [armyId](const Ref<Army>& army) { return army->id() == armyId; });
}

int Army::GetMarchLimit(std::string_view marchType, const std::vector<Ref<Hero>>& heroes) {
    const HeroesSourceContext source(heroes, City::current());
    const double limit = NamedBonus::ApplyDynamicBonuses(source, 0, ArmyTarget::ARMY_TYPE_MARCH_LIMIT_TARGET,
                                                         ArmyTarget::GetParams(marchType));
    // Negative results become 0 and fractions are cut off, so 2.9 allows 2 marches and -1 allows
    // none.
    return static_cast<int>(std::max(0.0, limit));
}

Army::TroopMax Army::CheckTroopMax(const Fields* tile) {
    TroopMax result;
    if (!tile || !tile->exists())
        return result;
    // The id is kept as text because Army::Get below takes it that way; the unit records hold a
    // number, which is turned into text for the comparison.
    const std::string armyId = tile->text("army_id"_k);
    const int cityId = tile->integer("city_id"_k);
    double troops = 0;
    double superTroops = 0;
    for (const Ref<ArmyUnit>& units : ArmyUnit::GetAll()) {
        if (std::to_string(units->army_id()) != armyId || units->city_id() != cityId)
            continue;
        // A unit without a definition is counted with the ordinary troops, so its soldiers are not
        // lost from the sum.
        const Unit* unit = units->unit();
        (unit && unit->isInDeploymentGroup(DeploymentGroup::GroupUid::SUPER_TROOP) ? superTroops : troops) +=
            units->unit_count();
    }
    City::Heroes heroes;
    const Ref<City> current = City::current();
    // The hero adds to the requirements only if the army belongs to the current city, because they
    // are worked out from that city's bonuses.
    if (const Ref<Army> army = Get(cityId, armyId); army && current && army->city_id() == current->id()) {
        if (const Ref<Hero> hero = army->getHero())
            heroes.push_back(hero);
    }
    if (current) {
        const WorldMapTileData data(tile->values());
        result.superTroopRequirement = current->getMarchMax(&data, DeploymentGroup::GroupUid::SUPER_TROOP, heroes);
        result.troopRequirement = HeroesSourceContext(heroes, current).getBonusValue("march_size");
    }
    // A requirement of zero or less is met even without super troops.
    result.superTroopsMet = result.superTroopRequirement <= 0 || superTroops >= result.superTroopRequirement;
    // Super troops do not help here: 800 ordinary and 300 super troops fail a requirement of 1000,
    // since only the 800 are compared.
    result.troopsMet = troops >= result.troopRequirement;
    return result;
}

// Speed-ups.

std::string Army::getSpeedupLimitBonusString(std::string_view marchType) {
    std::string uid(marchType);
    // The cast to unsigned char matters, as std::tolower is undefined for negative char values. A
    // type text "Raid" would give "raid_speedup_limit".
    std::ranges::transform(uid, uid.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return uid + "_speedup_limit";
}

bool Army::IsSpeedupLimited(std::string_view marchType) {
    // A type is limited only if a bonus with its name exists, so adding or removing that bonus
    // switches the limit for the type.
    return GameFeatureCohort::isActive("LimitArmySpeedupFeature") && type::IsType(marchType) &&
           NamedBonus::GetByUID(getSpeedupLimitBonusString(marchType)) != nullptr;
}

bool Army::HasMoreSpeedupQuota(std::string_view armyState, std::string_view marchType,
                               std::optional<double> speedupUsed) {
    // The quota applies only while the march is advancing; in other states, and for types without
    // a limit, there is always more.
    if (!IsSpeedupLimited(marchType) || armyState != State::ADVANCING)
        return true;
    const Ref<City> city = City::current();
    // Without a current city the allowance is 0, which refuses a limited march.
    const double allowed = city ? city->getCityBonus(getSpeedupLimitBonusString(marchType)) : 0;
    // With 3 allowed, 2 used still passes and 3 used does not. A missing count is taken as 0.
    return speedupUsed.value_or(0) < allowed;
}

bool Army::canSpeedup() const {
    if (type() == type::MISSILE)
        return false;
    // The key is built from the player's alliance, whereas getWar uses the alliance stored in the
    // army.
    const std::string warKey = AllianceWarController::GetWarKeyForWar(PlayerContext::allianceId(), field("war_id"_k));
    if (const Ref<AllianceWar> war = AllianceWarController::GetInstance().getWarById(warKey);
        war && war->isWonderWarType())
        return number("type_data"_k) == 0;
    return HasMoreSpeedupQuota(state(), type(), optionalNumber("speedup_used"_k));
}

std::optional<std::string> Army::getMaxMarchSpeedUpTierInUnits() const {
    std::vector<const Unit*> units;
    // The list is null for an army that has no entry in the unit index; the tier is then asked for
    // an empty set.
    if (const std::vector<Ref<ArmyUnit>>* list = getArmyUnits()) {
        for (const Ref<ArmyUnit>& each : *list) {
            if (const Unit* unit = each->unit())
                units.push_back(unit);
        }
    }
    return Unit::GetMaxTierUidForUnits(units);
}

std::vector<std::string> Army::getItemSpeedupTiers() const {
    // For hero marches the creature at the destination decides which tiers fit, not the troops. If
    // the tile is not loaded or holds no creature, there are none.
    if (HasHero(type())) {
        const Fields creature = getDestCreatureData();
        return creature.exists() ? creature.texts("march_speedup_tiers"_k) : std::vector<std::string>{};
    }
    if (const std::optional<std::string> tier = getMaxMarchSpeedUpTierInUnits())
        return {*tier};
    return {};
}

// Truce.

bool Army::isDefensiveArmy(const City& city) const {
    // A city without a map position never matches, because an empty optional is unequal to any
    // location.
    return type() == type::LINEUP_REINFORCE && city.map() == destinationOf(*this);
}

bool Army::canPreventTruce() const {
    bool offensive = isOffensive();
    const Ref<WorldMapTile> tile = getDestTile();
    // Encamping is raised to offensive when the tile is an enemy expansion, and this must come
    // before the early return below.
    if (tile && GameFeatureProvince::isActive("ShieldRemovalTileExpansionFeature") && type() == type::ENCAMP &&
        TileExpansionUtils::IsEnemyTileExpansion(tile->data))
        offensive = true;
    if (!offensive)
        return false;
    // A known missile definition gives the final answer, skipping the war and tile checks. An
    // unknown one falls through to them.
    if (type() == type::MISSILE) {
        const Ref<EmpireMissile> missile = getMissile();
        if (const Missile* definition = missile ? Missile::Get(missile->missile_id()) : nullptr)
            return definition->isOffensive();
    }
    if (isReturning() && type() == type::WAR)
        return false;
    // A return whose arrival lies more than NEAR_SECONDS in the past is treated as a stale record,
    // so it cannot block a truce forever. A dest_time of 0 is not judged this way.
    if (isReturning() && dest_time() > 0 && serverTime() > dest_time() + NEAR_SECONDS) {
        log::warningWithTags({"Army"}, "Skipping Army.%s when checking for truce, destination time is in the past: %s",
                             id(), dest_time());
        return false;
    }
    if (has("war_id"_k)) {
        if (const Ref<AllianceWar> war = getWar();
            war && (war->isPveCityWarType() || war->isEmpireTileExpansionWarType()))
            return false;
    }
    // The tile must be loaded and have something on it other than a PvE city. With no world scene
    // the tile is empty, and the march does not count.
    if (!tile || !tile->data.exists() || !tile->data.has("overlay"_k) ||
        tile->data.integer("overlay"_k) == WorldMapTileObject::kObjectPveCity)
        return false;
    return true;
}

// Links to other records.

Ref<AllianceWar> Army::getWar() const {
    const std::string warKey = AllianceWarController::GetWarKeyForWar(field("war_alliance_id"_k), field("war_id"_k));
    return AllianceWarController::GetInstance().getWarById(warKey);
}

bool Army::isGroupWarArmy() const {
    const Ref<AllianceWar> war = getWar();
    return war && war->isGroupWar();
}

Ref<WorldMapTile> Army::getDestTile() const {
    const Ref<WorldScene> world = WorldScene::GetInstance();
    if (!world)
        return {};
    const TileLocation dest = destinationOf(*this);
    return world->getWorldTileById(dest.province_id, dest.chunk_id, dest.tile_id);
}

Fields Army::getDestCreatureData() const {
    const Ref<WorldMapTile> tile = getDestTile();
    // The overlay is checked first because object_id is looked up among combat objects, which
    // makes sense only for a creature. Callers test exists() on the result.
    if (!tile || tile->data.integer("overlay"_k) != WorldMapTileObject::kObjectCreature ||
        !tile->data.has("object_id"_k))
        return {};
    const WorldMapCombatObjects* combat = WorldMapObjects::GetCombatObject(tile->data.integer("object_id"_k));
    return combat ? Fields(combat->values()) : Fields();
}

Ref<EmpireMissile> Army::getMissile() const {
    // For a missile march type_data is the silo slot. Other types use the field differently, so
    // the type has to be checked before the lookup.
    if (type() != type::MISSILE)
        return {};
    return EmpireMissile::Get(integer("type_data"_k));
}

const std::vector<Ref<ArmyUnit>>* Army::getArmyUnits() const {
    return ArmyUnit::GetByArmy(key());
}

double Army::getGatherRate() const {
    double rate = 0;
    if (const std::vector<Ref<ArmyUnit>>* units = getArmyUnits()) {
        // Each record gives 0 unless the army's troops count as the player's, so a foreign army's
        // rate is 0.
        for (const Ref<ArmyUnit>& each : *units)
            rate += each->getGatherRate();
    }
    return rate;
}

bool Army::isFromWonderForestArea() const {
    return isTileInWonderArea(
        TileLocation{integer("from_province_id"_k), integer("from_chunk_id"_k), integer("from_tile_id"_k)});
}

bool Army::targetIsCity() const {
    // Reads the object type stored in the army, so it works without a loaded map, unlike the tile
    // lookups above.
    return integer("dest_object_type"_k) == WorldMapTileObject::kObjectCity;
}

bool Army::targetIsPVE() const {
    return integer("dest_object_type"_k) == WorldMapTileObject::kObjectPveCity;
}

} // namespace veldrane
