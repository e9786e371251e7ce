#include "sandbox/rules/Power.h"

#include "sandbox/rules/Alliances.h"
#include "sandbox/rules/HeroRules.h"

#include <algorithm>
#include <string>

namespace veldrane::sandbox {
namespace {

constexpr int kHeroDead = 2;

/// The power of the row's level in a sheet row's `levels` (1-based), 0 for none.
double levelPower(const Value& definition, int level) {
    if (level < 1 || !definition["levels"].isTable() || level > static_cast<int>(definition["levels"].size()))
        return 0;
    return definition["levels"].at(static_cast<std::size_t>(level) - 1)["power"].number();
}

/// The power of the units in these records; with `trapsOnly`, of the wall's traps alone.
double unitsPower(const Call& call, const char* records, bool trapsOnly = false) {
    double power = 0;
    for (const auto& [key, units] : call.player.records(records).fields()) {
        // A march's units are keyed by city, army and unit; the city's by city and unit.
        const std::string unitId = key.substr(key.rfind('.') + 1);
        const Value unit = call.findRow("Unit", "id", Value(unitId).integer());
        if (trapsOnly && unit["deployment_group"] != "trap")
            continue;
        power += units["unit_count"].number() * unit["power"].number();
    }
    return power;
}

double buildingsPower(const Call& call) {
    double power = 0;
    for (const auto& [key, building] : call.player.records("building").fields())
        power += levelPower(call.findRow("Building", "id", building["building_id"]), building["level"].integer());
    return power;
}

/// A level that is being researched counts only once it is done.
double researchPower(const Call& call) {
    double power = 0;
    for (const auto& [key, research] : call.player.records("research").fields()) {
        const int level = research["level"].integer() - (research["ends"].truthy() ? 1 : 0);
        power += levelPower(call.findRow("Research", "id", Value(key).integer()), level);
    }
    return power;
}

/// A dead hero has no power; a captured one keeps its level's, read from its kind's levels. A level past the last row
/// reads that row.
double heroesPower(const Call& call) {
    int highest = 0;
    for (const Value& row : call.content.sheet("HeroLevel").items())
        highest = std::max(highest, row["level"].integer());
    double power = 0;
    for (const auto& [key, hero] : call.player.records("hero").fields()) {
        if (hero["status"].integer(0) == kHeroDead)
            continue;
        const int heroId = hero["id"].integer(Value(key).integer());
        int level = std::clamp(hero["level"].integer(1), 1, std::max(1, highest));
        while (level > 1 && !heroLevelRow(call, heroId, level).isPresent())
            --level;
        power += heroLevelRow(call, heroId, level)["power"].number();
    }
    return power;
}

double beastsPower(const Call& call) {
    double power = 0;
    for (const auto& [key, beast] : call.player.records("beast_unit").fields())
        power += beast["power"].number();
    return power;
}

double allianceResearchPower(const Call& call) {
    const int alliance = call.kingdom.record("membership", std::to_string(call.player.id()))["alliance_id"].integer();
    if (alliance <= 0)
        return 0;
    double power = 0;
    for (const Value& research : call.kingdom.records("alliance_research", std::to_string(alliance) + "."))
        power += levelPower(call.findRow("Research", "id", research["research_id"]),
                            Alliances::completedResearchLevel(research));
    return power;
}

/// A story quest's power counts once its reward is claimed.
double questsPower(const Call& call) {
    double power = 0;
    for (const auto& [key, quest] : call.player.records("empire_quest").fields())
        if (quest["claimed"].integer() > 0)
            power += call.findRow("Quest", "id", Value(key).integer())["power"].number();
    return power;
}

} // namespace

double empirePower(const Call& call) {
    return unitsPower(call, "city_unit") + unitsPower(call, "army_unit") + buildingsPower(call) + researchPower(call) +
           heroesPower(call) + beastsPower(call) + allianceResearchPower(call) + questsPower(call);
}

double plannedBuildingsPower(const Call& call) {
    double power = 0;
    for (const auto& [key, building] : call.player.records("building").fields())
        power += levelPower(call.findRow("Building", "id", building["building_id"]),
                            building["level"].integer() + (building["action"] == "upgrade" ? 1 : 0));
    return power;
}

PowerParts powerParts(const Call& call) {
    return {.buildings = buildingsPower(call),
            .research = researchPower(call),
            .quests = questsPower(call),
            .traps = unitsPower(call, "city_unit", true)};
}

void keepPower(Call& call) {
    const Value empire = call.player.record("empire", "1");
    const double power = empirePower(call);
    if (empire.isPresent() && empire["power"].number(0) != power)
        call.player.set("empire", "1", {{"power", power}});
}

void addPowerRules(Rules& rules) {
    rules.onTick.push_back(keepPower);
}

} // namespace veldrane::sandbox
