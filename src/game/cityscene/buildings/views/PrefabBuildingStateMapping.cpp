/*
 * Answers lookups by state name and by prefab file from an index that is built on the first query.
 * Both lookups build it if needed, so callers need no set-up call, but the mappings must be loaded
 * before the first one.
 */
#include "game/cityscene/buildings/views/PrefabBuildingStateMapping.h"

namespace veldrane {

namespace {

struct MappingIndex {
    bool built = false;
    std::map<std::string, const PrefabBuildingStateMapping*, std::less<>> byState;
    std::map<std::string, std::set<std::string>, std::less<>> statesByFile;
};

} // namespace

void PrefabBuildingStateMapping::BuildCache() {
    auto& index = Runtime::get<MappingIndex>();
    // Marks the index as built and tells whether it already was, so the loop runs once; mappings
    // added later are not picked up.
    if (std::exchange(index.built, true))
        return;
    for (const PrefabBuildingStateMapping* mapping : GetAll()) {
        // If two mappings share a state name, the later one wins here, while the file index below
        // keeps the state under both files.
        index.byState[mapping->state_name()] = mapping;
        index.statesByFile[mapping->prefab_file_name()].insert(mapping->state_name());
    }
}

const PrefabBuildingStateMapping* PrefabBuildingStateMapping::GetState(std::string_view state_name) {
    BuildCache();
    const auto& byState = Runtime::get<MappingIndex>().byState;
    const auto found = byState.find(state_name);
    return found == byState.end() ? nullptr : found->second;
}

const std::set<std::string>* PrefabBuildingStateMapping::GetPossibleStateNamesForFilename(std::string_view filename) {
    BuildCache();
    const auto& statesByFile = Runtime::get<MappingIndex>().statesByFile;
    const auto found = statesByFile.find(filename);
    // Points into the index, which keeps ownership; null means that no mapping names the file.
    return found == statesByFile.end() ? nullptr : &found->second;
}

} // namespace veldrane
