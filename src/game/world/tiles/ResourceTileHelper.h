#pragma once

#include "framework/data/Fields.h"

#include <optional>
#include <string>
#include <string_view>

namespace veldrane {

/// A tile level's values with the chosen gather option applied, and the figures that tiles, popups and the tile
/// finder show.
namespace ResourceTileHelper {

/// The option's level value of the field when the level offers that option, even if the option lacks it; the tile
/// level's own value otherwise.
Value get_resource_gather_value(const Fields& tile_level_data, const std::string& gather_data_uid, Key field);
std::string GetResourceType(const Fields& tile_level_data, const std::string& gather_data_uid);
std::optional<double> GetDrainTick(const Fields& tile_level_data, const std::string& gather_data_uid);
/// For an army that gathers with an option.
std::string GetResourceTypeByArmy(const Fields& tile_level_data, const Fields* army);
/// Empty without a tile uid.
std::string GetResourceIcon(std::string_view resource_tile_uid, int resource_gather_data_id,
                            std::optional<int> terrain_index);
double GetGatherMultiplier(const std::string& resource_gather_data_uid, std::optional<int> level);
std::string GetTileFinderIcon(std::string_view resource_tile_uid, int level);
std::string GetTileFinderGroupName(std::string_view resource_tile_uid, int level);

struct DrainInfo {
    double rate = 0;
    std::optional<double> tick = 1;
};
/// `armyGatherRate` is that of the army that gathers, when there is one.
DrainInfo GetTileDrainInfo(const Fields& tile_data, std::optional<double> armyGatherRate = {});

} // namespace ResourceTileHelper

} // namespace veldrane
