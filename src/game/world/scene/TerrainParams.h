#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace veldrane {

/// How one terrain kind that draws shores is generated from the noise, and the images of its shores.
struct TerrainParams {
    std::string name;
    /// A WorldMapTile terrain kind.
    int TYPE = 0;
    std::string TILE_IMAGE_PREFIX;
    /// Art keys of the images of a tile that has this terrain on every side.
    std::vector<std::string> TILE_IMAGE_CENTERS;
    /// Shore key 1 to 15 to image, built by the live controller.
    std::map<int, std::string> SHORE_IMAGES;
    int HASH_KEY_SMOOTH = 0;
    int SMALL_RANGE = 1;
    int SMALL_CHANGE = 0;
    int HASH_KEY_SMOOTH2 = 0;
    int BIG_RANGE = 1;
    /// The set to try where this one gives plain land.
    std::optional<std::string> NEXT_TERRAIN;
};

/// The sets of this build by name; the first one asked is "WATER".
namespace TerrainParamSets {

std::map<std::string, TerrainParams>& All();
TerrainParams* Find(const std::string& name);

} // namespace TerrainParamSets

} // namespace veldrane
