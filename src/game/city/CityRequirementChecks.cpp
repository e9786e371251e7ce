/*
 * Ties kinds of city requirement to the functions that judge them. The checks here read one figure
 * from the current city and let atLeast compare it with the query; with no current city the figure
 * is 0.
 */
#include "game/city/CityRequirementChecks.h"

#include "game/city/City.h"
#include "game/rules/requirements/Checkers.h"

namespace veldrane::CityRequirementChecks {

namespace {

using namespace Requirements;

Verdict checkBuilding(const Query& query) {
    const Ref<City> city = City::current();
    return atLeast(city ? city->highestLevelForBuilding(keyOf(query)) : 0, query);
}

Verdict checkBonus(const Query& query) {
    const Ref<City> city = City::current();
    return atLeast(city ? city->getHeroBonus(keyOf(query)) : 0, query);
}

Verdict checkUnit(const Query& query) {
    const Ref<City> city = City::current();
    return atLeast(city ? city->countForUnit(definitionOf(query)->id()) : 0, query);
}

} // namespace

void Register() {
    // Tile expansions are judged like buildings, by the highest level reached for the query's key.
    for (const std::string_view kind :
         {"Building", "ResourceTileExpansion", "MonumentTileExpansion", "GarrisonTileExpansion"})
        RequirementCheckers::ForClass(CheckType::City, kind, checkBuilding);
    RequirementCheckers::ForClass(CheckType::City, "NamedBonus", checkBonus);
    RequirementCheckers::ForClass(CheckType::City, "Unit", checkUnit);
    // This one has no figure to compare, so it goes to askDefinition.
    RequirementCheckers::ForClass(CheckType::City, "CityWallNotOnFireRequirement", askDefinition);
}

} // namespace veldrane::CityRequirementChecks
