/*
 * Works out how large a march from the city may be and whether it may cross the edge of the wonder
 * area, and reports troop counts to the server. Sizes come from bonuses read through a
 * HeroesSourceContext, which joins the city with a choice of heroes. getTroopMarchMax goes by army
 * type, while getMarchMax turns a tile into a bonus column and passes it on to
 * getMarchMaxWithBonusColumn. syncMarch sends the lists built by generateJSONUnitList.
 */
#include "game/city/City.h"

#include "base/Json.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/net/NetController.h"
#include "game/city/Empire.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroesSourceContext.h"
#include "game/military/marches/Army.h"
#include "game/military/marches/ArmyUnit.h"
#include "game/military/troops/DeploymentGroup.h"
#include "game/military/troops/SyncedCityUnit.h"
#include "game/world/TileLocation.h"
#include "game/world/WorldMapTileData.h"
#include "game/world/WorldScene.h"
#include "game/world/WorldUtils.h"
#include "game/world/provinces/Province.h"
#include "game/world/provinces/RuinTypes.h"

#include <cmath>

namespace veldrane {

namespace {

namespace ArmyType = WorldMapArmyGlobals::type;

City::Heroes currentHero() {
    // Without a current hero the list is empty; it never holds a null entry.
    const Ref<Hero> hero = Hero::current();
    return hero ? City::Heroes{hero} : City::Heroes();
}

HeroesSourceContext contextOf(City::Heroes heroes, const City& city) {
    return {std::move(heroes), City::Get(city.id())};
}

std::string_view wonderColumn(const Ref<Province>& province) {
    if (!province)
        return {};
    // The order decides where a province answers yes to more than one test: the first match wins,
    // and a province that matches none counts as a plain wonder.
    if (province->isSuperWonderType())
        return "ms_super_wonder";
    if (province->isTreasureKingdom())
        return "ms_treasure_kingdom";
    return province->isBattleArena() ? "ms_coliseum" : "ms_wonder";
}

/// The column of a deployment group that names its bonus for marches to that tile.
std::string_view bonusColumnFor(const WorldMapTileData& tile) {
    switch (tile.overlay()) {
    case WorldMapTileObject::kObjectCity: return "ms_city";
    case WorldMapTileObject::kObjectPveCity: return "ms_pve_city";
    case WorldMapTileObject::kObjectWonder: return wonderColumn(Province::getProvinceInfo(tile.location().province_id));
    case WorldMapTileObject::kObjectRuinControlPoint:
        if (tile.ruin_type() == RuinTypes::SHRINE.VALUE)
            return "ms_shrine";
        return tile.ruin_type() == RuinTypes::VASSAL.VALUE ? "ms_vassal" : "";
    default: return {};
    }
}

Value unitsByArmy() {
    Value armies = Value::map();
    for (const Ref<ArmyUnit>& troops : ArmyUnit::GetAll()) {
        const std::string armyId = std::to_string(troops->army_id());
        // An army has one ArmyUnit per kind of troops, so a later one must extend the entry
        // already made. Units 1 and 2 of army 7 end up side by side under "7".
        Value entry = armies[armyId] ? armies[armyId] : Value{{"army_units", Value::map()}};
        Value(entry["army_units"_k]).set(std::to_string(troops->unit_id()), troops->unit_count());
        // If the army isn't found, its units are still reported, without type and state.
        if (const Ref<Army> army = Army::Get(troops->army_key())) {
            entry.set("type"_k, army->type());
            entry.set("state"_k, army->state());
        }
        armies.set(armyId, entry);
    }
    return armies;
}

} // namespace

double City::getTroopMarchMax(std::string_view armyType, bool attackIntended, bool typeBonusBlocked,
                              const std::optional<Heroes>& heroes) const {
    // No list at all means the current hero; an empty list means no heroes, and is kept as such.
    const HeroesSourceContext source = contextOf(heroes ? *heroes : currentHero(), *this);
    double size = source.getBonusValue("march_size");
    if (!armyType.empty() && !typeBonusBlocked) {
        // An intended attack overrides the type given. Otherwise a war march takes the rally
        // bonus, because the type's text becomes part of the bonus key below.
        if (attackIntended)
            armyType = ArmyType::ATTACK;
        else if (armyType == ArmyType::WAR)
            armyType = ArmyType::RALLY;
        size += source.getBonusValue(std::string(armyType) + "_march_size_bonus");
    }
    // The type bonus is added before the percentage, so it is scaled as well: 1000 plus 205, with
    // a bonus of 0.25, is 1506.25 and gives 1506.
    return std::floor(size * (1 + source.getBonusValue("march_size_bonus")));
}

double City::getMarchMax(const WorldMapTileData* tile, std::string_view deploymentGroup, const Heroes& heroes) const {
    return tile ? getMarchMaxWithBonusColumn(deploymentGroup, heroes, bonusColumnFor(*tile)) : 0;
}

double City::getMarchMaxWithBonusColumn(std::string_view deploymentGroup, const Heroes& heroes,
                                        std::string_view bonusColumn) const {
    const DeploymentGroup* group = DeploymentGroup::GetByUID(deploymentGroup);
    if (!group)
        return 0;
    const bool heroesCount = GameFeatureProvince::isActive("SelectedHeroesAffectMarchSize");
    // While the feature is off, the heroes passed in are ignored and the current hero counts
    // instead.
    const HeroesSourceContext source = contextOf(heroesCount ? heroes : currentHero(), *this);
    const double size =
        std::floor(source.getBonusValue(group->ms_base()) * (1 + source.getBonusValue(group->ms_bonus())));
    // The target's bonus is added flat, after scaling and rounding. A base of 1001 with a bonus of
    // 0.5 gives 1501, and an extra 300 makes 1801. Adding it earlier would scale it too.
    const std::optional<std::string> extra = group->nonEmptyText(bonusColumn);
    return extra ? size + source.getBonusValue(*extra) : size;
}

double City::getUserMaxDefensiveReinforcements(std::string_view deploymentGroup) const {
    const DeploymentGroup* group = DeploymentGroup::GetByUID(deploymentGroup);
    return group ? getCityBonus(group->city_def_rein_bonus()) : 0;
}

bool City::isInHomeProvince(std::optional<int> provinceId) const {
    const Ref<Empire> empire = Empire::current();
    // Without an argument the question is about the city's own province. Without an empire the
    // answer is false.
    return empire && empire->home_province_id() == provinceId.value_or(province_id());
}

bool City::isSeparatedByIsolatedWonderForest(const std::optional<TileLocation>& tile) const {
    // The separation applies just to targets in the city's own province, and there only while the
    // province bonus is set.
    if (!tile || !isInThisProvince(tile->province_id) || GetProvinceBonus("isolated_wonder_forest") == 0)
        return false;
    // True when exactly one of the two lies in the wonder area; both inside or both outside is no
    // separation.
    return isTileInWonderArea(*map()) != isTileInWonderArea(*tile);
}

bool City::isInvadingWonderAreaOnly() const {
    if (!map() || isInHomeProvince())
        return false;
    const Ref<Province> province = Province::getProvinceInfo(province_id());
    return province && province->getBonus("kvk_wonder_forest_teleport") != 0;
}

MarchValidity City::validateMarch(const std::optional<TileLocation>& tile) const {
    if (!isSeparatedByIsolatedWonderForest(tile))
        return {};
    // The message depends on the side the city is on, not the target: a city inside the area gets
    // the "_in" text.
    return {.valid = false,
            .error = isTileInWonderArea(*map()) ? "marchcontroller_isolated_wonder_forest_in"
                                                : "marchcontroller_isolated_wonder_forest_out"};
}

bool City::syncMarchCheck(std::string_view error) {
    return error == "marchcontroller_over_march_limit" || error == "marchcontroller_hero_unavailable";
}

std::string City::generateJSONUnitList() const {
    Value atHome = Value::map();
    for (const auto& [unitId, troops] : units)
        atHome.set(std::to_string(unitId), {{"unit_count", troops->unit_count()},
                                            {"injured_count", troops->injured_count()},
                                            {"in_heal_count", troops->in_heal_count()}});
    return json::encode({{"city_units", atHome}, {"army_units", unitsByArmy()}});
}

void City::syncMarch() const {
    const auto redrawMarches = [](const Value&) {
        // The scene is looked up again when the answer arrives, since it may have closed or been
        // replaced since the request was sent. The answer's content isn't used.
        if (const Ref<WorldScene> world = WorldScene::GetInstance())
            world->updateMarchingArmyOverlay();
    };
    NetController::GetInstance().netRequest({.controller = "march",
                                             .action = "sync_march",
                                             .params = {{"units", generateJSONUnitList()}},
                                             .callback = redrawMarches,
                                             ._noqueue = true,
                                             ._owner = WorldScene::GetInstance()});
}

} // namespace veldrane
