#pragma once

#include "base/Runtime.h"

#include <optional>
#include <string>
#include <vector>

namespace veldrane {

/// The terrain art of a super wonder's province, in three areas of layers ordered from the wonder outwards: a layer's
/// image prefix, how many numbered images it has, and how far in tiles from the wonder it reaches (without one, the
/// whole area). Filled from the `WORLDART` sheet constants before such a province's tiles load.
class SuperWonderTerrain final : public Singleton<SuperWonderTerrain> {
public:
    struct Layer {
        std::string prefix;
        int image_num = 0;
        std::optional<double> radius;
    };

    std::vector<Layer> SACRED_AREA;
    std::vector<Layer> FOREST_AREA;
    std::vector<Layer> OUTER_AREA;
    bool built = false;

    /// Builds the three areas anew; running it again gives the same table.
    static void BuildSuperWonderTerrainTable();
    /// The table, built on first use.
    static const SuperWonderTerrain& Built();
};

} // namespace veldrane
