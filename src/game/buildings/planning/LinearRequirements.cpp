/*
 * Builds, for each building kind and level, a flat list of the other buildings needed at any
 * depth. A first pass makes a graph of direct requirements, carried up from lower levels; a second
 * follows that graph from each of its rows. The table is kept in the Runtime.
 */
#include "game/buildings/planning/LinearRequirements.h"

#include "base/Log.h"
#include "base/Numbers.h"
#include "game/buildings/model/Building.h"

#include <fmt/core.h>

namespace veldrane::InstantUpgradeManager {

namespace {

struct Kept {
    LinearRequirements table;
};

const RequiredLevels* findRow(const RequirementGraph& graph, const std::string& uid, int level) {
    if (const auto kind = graph.find(uid); kind != graph.end() && kind->second.contains(level))
        return &kind->second.at(level);
    log::error("uid: %s level: %s building level object: %s", uid, level, Building::getLevelData(uid, level).values());
    return nullptr;
}

} // namespace

std::string GetRequirementsKey(std::string_view uid, int level) {
    return fmt::format("{}:{}", uid, level);
}

const LinearRequirements& GetLinearRequirements() {
    const LinearRequirements& table = Runtime::get<Kept>().table;
    // Setting assigns into the same object, so the reference taken above sees the new table.
    if (table.empty())
        SetLinearRequirements();
    return table;
}

void SetLinearRequirements() {
    Runtime::get<Kept>().table = CaclulateLinearRequirements();
}

LinearRequirements CaclulateLinearRequirements() {
    const RequirementGraph graph = CreateAccumulatedRequirementGraph();
    LinearRequirements table;
    for (const auto& [uid, rows] : graph) {
        for (const auto& [level, row] : rows)
            table[GetRequirementsKey(uid, level)] = GetAllRequirementsForLevel(uid, level, graph);
    }
    return table;
}

// Gives each level a row, even an empty one. If level 1 asks for B 1, level 2 for nothing and
// level 3 for B 2, the rows are B 1, B 1 and B 2.
RequirementGraph CreateAccumulatedRequirementGraph() {
    RequirementGraph graph;
    for (const Building* kind : Building::GetAll()) {
        RequiredLevels soFar;
        for (int level = 1; level <= kind->getMaxLevel(); ++level) {
            for (const auto& [uid, needed] : kind->getRequirements(level)) {
                if (uid != kind->uid() && Building::GetByUID(uid))
                    RequireLevel(soFar, uid, toInt(needed));
            }
            graph[kind->uid()][level] = soFar;
        }
    }
    return graph;
}

// Works in rounds, each following only what the last one raised. If A needs B 3 and C 1, and B 3
// needs C 4, then C rises from 1 to 4 and its row for 4 is followed too. Circles end once no level
// rises.
RequiredLevels GetAllRequirementsForLevel(const std::string& building_uid, int target_level,
                                          const RequirementGraph& accum_req_map) {
    RequiredLevels result;
    RequiredLevels pending = {{building_uid, target_level}};
    while (!pending.empty()) {
        RequiredLevels found;
        for (const auto& [kind, level] : pending) {
            const RequiredLevels* row = findRow(accum_req_map, kind, level);
            if (!row)
                continue;
            for (const auto& [uid, needed] : *row) {
                // Rows start at level 1, so a need of 0 is lifted to 1 to find its row.
                if (const auto known = result.find(uid); known == result.end() || known->second < needed)
                    RequireLevel(found, uid, std::max(needed, 1));
            }
        }
        for (const auto& [uid, level] : found) {
            // A circle can lead back to the kind itself: its row is followed, but it is not
            // listed.
            if (uid != building_uid)
                result[uid] = level;
        }
        pending = std::move(found);
    }
    return result;
}

void RequireLevel(RequiredLevels& levels, const std::string& uid, int level) {
    int& required = levels.try_emplace(uid, level).first->second;
    required = std::max(required, level);
}

} // namespace veldrane::InstantUpgradeManager
