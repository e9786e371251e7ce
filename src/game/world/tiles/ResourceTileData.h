#pragma once

#include "framework/data/StaticData.h"

#include <optional>
#include <string>
#include <vector>

namespace veldrane {

class IDisplayable;
class WorldMapTile;

/// A kind of resource tile, by level: the terrain kinds and the custom resource tiles that world-map objects stand
/// for. A level may offer gather options, which make an army gather another resource.
class ResourceTileData final : public StaticRecord<ResourceTileData> {
public:
    static constexpr int MARCH_TYPE_WAR_ONLY = 1;

    /// Nothing for an unknown id or level.
    static std::optional<Fields> GetLevelData(int id, int level);
    /// The tile's name, localised; it also stores the tile's resource tile uid in its record as `resource_uid`.
    static std::optional<std::string> getDisplayName(WorldMapTile& tile);
    /// The records whose first level gathers that type, as the sheet spells it; empty for none.
    static std::vector<const ResourceTileData*> GetByResourceType(std::string_view resource_type);

    /// Nothing for a level that does not exist.
    std::optional<Fields> getLevelData(int level) const;
    bool isWarOnlyTile(int level) const;
    /// The resource gathered at that level, with the gather option applied.
    std::string getResourceType(int level, const std::string& gatherUid = {}) const;
    std::optional<std::string> getResourceImageName(int level, const std::string& gatherUid = {}) const;
    /// The currency's name key, or empty.
    std::string getResourceName(int level, const std::string& gatherUid = {}) const;
    double getLootWeight(int level) const;
    bool hasLootWeight(int level) const { return getLootWeight(level) > 0; }
    /// By the level's own type; the gather option does not count.
    bool isLootTile(int level) const;
    /// A type of "terrain" is that of the terrain under the tile.
    const IDisplayable* getCurrency(int level, const std::string& gatherUid, int terrain) const;
};

} // namespace veldrane
