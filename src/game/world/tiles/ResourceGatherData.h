#pragma once

#include "framework/data/StaticData.h"

namespace veldrane {

/// What can be gathered from a resource tile, by level.
class ResourceGatherData final : public StaticRecord<ResourceGatherData> {
public:
    /// Does not exist() for an unknown uid or level.
    static Fields GetLevelData(std::string_view uid, int level) {
        const ResourceGatherData* data = GetByUID(uid);
        return data ? data->levelData(level) : Fields();
    }
};

} // namespace veldrane
