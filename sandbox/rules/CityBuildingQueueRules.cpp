/*
 * Lets a building take only one job at a time while the gate is on, by keeping a row for each busy
 * building definition. occupyAt and occupyAny look for a free building and write a row that names
 * its job; on a tick, releaseEnded looks that job up and drops the row once it no longer runs.
 * Rows hold a prefixed key, so trainingKey and researchKey, which build keys, must stay in step
 * with isRunning, which takes them apart.
 */
#include "sandbox/rules/CityBuildingQueue.h"

#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/CityRules.h"

#include <optional>
#include <vector>

namespace veldrane::sandbox {
namespace CityBuildingQueue {
namespace {

constexpr std::string_view kGate = "OneTimerPerBuildingFeature";
constexpr std::string_view kClass = "CityBuildingQueue";
constexpr std::string_view kTrainingPrefix = "TrainingOrder.";
constexpr std::string_view kResearchPrefix = "EmpireResearch.";

// The number after the city is the id of the building's definition, not its slot as in the keys
// that buildingAt uses.
std::string rowKey(int buildingId) {
    return kCityKey + "." + std::to_string(buildingId);
}

/// The definition of the standing building at the slot, when it is of the type, idle and named by no row.
std::optional<int> freeKindAt(const Call& call, const Value& building, std::string_view type) {
    // A truthy action rules the building out even when no row names it.
    if (!building.isTable() || building["level"].integer() < 1 || building["action"].truthy())
        return std::nullopt;
    const Value kind = call.findRow("Building", "id", building["building_id"]);
    if (!kind || kind["type"].text() != type)
        return std::nullopt;
    const int id = kind["id"].integer();
    if (call.player.record(std::string(kClass), rowKey(id)).isTable())
        return std::nullopt;
    return id;
}

Value buildingAt(const Call& call, int slot) {
    return call.player.record("building", kCityKey + "." + std::to_string(slot));
}

// The job's own record needs a truthy `ends` by the next tick, or releaseEnded drops this row
// again.
void hold(Call& call, int buildingId, const std::string& modelKey) {
    call.player.set(std::string(kClass), rowKey(buildingId),
                    {{"city_id", std::stoi(kCityKey)}, {"building_id", buildingId}, {"model_key", modelKey}});
}

/// Whether the job that a row names still runs.
bool isRunning(const Call& call, const std::string& modelKey) {
    // Gives the rest of the key after the prefix: "TrainingOrder.7" yields "7", the key of the
    // training record to look up.
    const auto named = [&](std::string_view prefix) -> std::optional<std::string> {
        if (!std::string_view(modelKey).starts_with(prefix))
            return std::nullopt;
        return modelKey.substr(prefix.size());
    };
    if (const auto order = named(kTrainingPrefix))
        return call.player.record("training", *order)["ends"].truthy();
    if (const auto research = named(kResearchPrefix))
        return call.player.record("research", *research)["ends"].truthy();
    // A key with neither prefix counts as ended, so a new type of job needs its own branch here.
    return false;
}

/// A job that has ended, was called off or finished at once frees its building.
void releaseEnded(Call& call) {
    // Keys are gathered first, so that no row is removed during the walk. The gate isn't checked:
    // rows written while it was on still clear after it goes off.
    std::vector<std::string> ended;
    for (const auto& [key, row] : call.player.records(std::string(kClass)).fields()) {
        if (!isRunning(call, row["model_key"].text()))
            ended.emplace_back(key);
    }
    for (const std::string& key : ended)
        call.player.remove(std::string(kClass), key);
}

} // namespace

bool isOn(const Call& call) {
    return call.player.record("GameFeatureCohort", "Global")[Key(kGate)].truthy();
}

void occupyAt(Call& call, int slot, const std::string& modelKey, const std::string& refusal) {
    if (!isOn(call))
        return;
    const Value building = buildingAt(call, slot);
    const Value kind = call.findRow("Building", "id", building["building_id"]);
    if (!kind || kind["type"].text().empty())
        return;
    // The building's own type is passed, so a refusal here comes from its level, its action or an
    // existing row.
    const std::optional<int> free = freeKindAt(call, building, kind["type"].text());
    require(free.has_value(), refusal);
    hold(call, *free, modelKey);
}

void occupyAny(Call& call, int slot, std::string_view type, const std::string& modelKey, const std::string& refusal) {
    if (!isOn(call))
        return;
    // The requested slot is tried first; the loop below only fills in when that one isn't free.
    std::optional<int> chosen = freeKindAt(call, buildingAt(call, slot), type);
    for (const auto& [key, building] : call.player.records("building").fields()) {
        if (!chosen)
            chosen = freeKindAt(call, building, type);
    }
    require(chosen.has_value(), refusal);
    hold(call, *chosen, modelKey);
}

std::string trainingKey(const std::string& orderKey) {
    return std::string(kTrainingPrefix) + orderKey;
}

std::string researchKey(int researchId) {
    return std::string(kResearchPrefix) + std::to_string(researchId);
}

} // namespace CityBuildingQueue

void addCityBuildingQueueRules(Rules& rules) {
    rules.onTick.push_back(CityBuildingQueue::releaseEnded);
}

} // namespace veldrane::sandbox
