#pragma once

#include "framework/data/StaticData.h"

#include <optional>

namespace veldrane {

/// What can be gathered from a resource tile, by level.
class ResourceGatherData final : public StaticRecord<ResourceGatherData> {
public:
    /// Does not exist() for an unknown uid or level.
    static Fields GetLevelData(std::string_view uid, int level) {
        const ResourceGatherData* data = GetByUID(uid);
        return data ? data->levelData(level) : Fields();
    }
    /// Nothing for a level that does not exist.
    std::optional<Fields> getLevelData(int level) const {
        const Fields entry = levelData(level);
        return entry.exists() ? std::optional(entry) : std::nullopt;
    }
};

} // namespace veldrane
