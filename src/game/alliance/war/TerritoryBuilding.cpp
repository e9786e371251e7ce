/*
 * Answers questions about a kind of territory building from its static data: level fields,
 * descriptions, allowed zones and gathering. Most level lookups go through getLevelProperty, which
 * supplies the fallback, so the callers need no check for a missing level.
 */
#include "game/alliance/war/TerritoryBuilding.h"

#include "framework/engine/Localizator.h"

#include <algorithm>

namespace veldrane {

int TerritoryBuilding::GetMaxLevel(std::string_view idOrUid) {
    const TerritoryBuilding* definition = Get(idOrUid);
    return definition ? definition->getMaxLevel() : 0;
}

Value TerritoryBuilding::getLevelProperty(int level, Key name, const Value& fallback) const {
    const Fields row = levelData(level);
    const Value value = row.exists() ? row.field(name) : Value();
    return value.truthy() ? value : fallback;
}

std::string TerritoryBuilding::getDescription(int level, std::string_view state) const {
    // Later finds win: the level's plain text, then the definition's text for the state, then the
    // level's text for the state. For state "active" the last two are read from
    // "active_description".
    std::string key = getLevelProperty(level, "description"_k, "").text();
    if (!state.empty()) {
        const Key stateKey(std::string(state) + "_description");
        if (const std::string own = text(stateKey); !own.empty())
            key = own;
        if (const std::string ofLevel = getLevelProperty(level, stateKey, "").text(); !ofLevel.empty())
            key = ofLevel;
    }
    // Zones 1, 2 and 3 become "1,2,3" for the text's placeholder.
    std::string zones;
    for (const std::string& zone : getZones())
        zones += (zones.empty() ? "" : ",") + zone;
    return localize(key, {{"zones", zones}});
}

std::vector<std::string> TerritoryBuilding::getZones() const {
    std::vector<std::string> zones;
    for (const Value& zone : field("allowed_zones"_k).items())
        zones.push_back(zone.text());
    return zones;
}

bool TerritoryBuilding::isAllowedInZone(int zone) const {
    const std::vector<std::string> zones = getZones();
    // No listed zones means no restriction. Zones are compared as text, so 3 matches "3" but not
    // "03".
    return zones.empty() || std::ranges::find(zones, std::to_string(zone)) != zones.end();
}

std::optional<TerritoryBuilding::GatherInfo> TerritoryBuilding::getGatherInfo(int level) const {
    const std::string type = getLevelProperty(level, "gather_type"_k, "").text();
    // The type decides whether the level gathers at all; a missing amount or lifespan is just 0.
    if (type.empty())
        return std::nullopt;
    return GatherInfo{type, getLevelProperty(level, "gather_amount"_k, 0).number(),
                      getLevelProperty(level, "gather_lifespan"_k, 0).number()};
}

} // namespace veldrane
