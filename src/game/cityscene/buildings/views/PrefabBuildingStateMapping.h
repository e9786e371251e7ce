#pragma once

#include "framework/data/StaticData.h"

#include <set>

namespace veldrane {

/// Names the child prefab that shows one state of a prefab building.
class PrefabBuildingStateMapping final : public StaticRecord<PrefabBuildingStateMapping> {
public:
    /// Indexes the sheet, the first time only.
    static void BuildCache();
    /// Both are null when the sheet does not have the name.
    static const PrefabBuildingStateMapping* GetState(std::string_view state_name);
    static const std::set<std::string>* GetPossibleStateNamesForFilename(std::string_view filename);

    std::string state_name() const { return text("state_name"_k); }
    std::string prefab_file_name() const { return text("prefab_file_name"_k); }
    std::string driven_key() const { return nonEmptyText("driven_key"_k).value_or(state_name()); }
    std::string parent_node() const { return text("parent_node"_k); }
};

} // namespace veldrane
