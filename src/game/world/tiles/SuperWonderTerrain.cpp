/*
 * Splits comma-separated image prefixes from the sheet constants into ordered layers, one list for
 * each area, and keeps them in the singleton, where a flag lets later calls of the accessor skip
 * the reading.
 */
#include "game/world/tiles/SuperWonderTerrain.h"

#include "base/Strings.h"
#include "framework/data/SheetConstants.h"

#include <fmt/core.h>

namespace veldrane {

namespace {

std::vector<SuperWonderTerrain::Layer> layersOf(std::string_view stem) {
    std::vector<SuperWonderTerrain::Layer> layers;
    const std::string prefixes = SheetConstants::Get("WORLDART", std::string(stem) + "_PREFIX", "");
    // Without a prefix list the area has no layers, and its radius keys are not looked up.
    if (prefixes.empty())
        return layers;
    int position = 0;
    for (const std::string& part : strings::split(prefixes, ",")) {
        ++position;
        SuperWonderTerrain::Layer layer{.prefix = std::string(strings::trim(part))};
        layer.image_num = static_cast<int>(
            Value(SheetConstants::Get("WORLDART", layer.prefix + "_COUNT", "")).optionalNumber().value_or(0));
        // Radius keys go by place in the list, counted from 1: the second prefix of
        // SUPER_WONDER_FOREST reads SUPER_WONDER_FOREST_RADIUS_2. The image count is keyed by the
        // prefix itself.
        const std::string radiusKey = fmt::format("{}_RADIUS_{}", stem, position);
        if (const std::string radius = SheetConstants::Get("WORLDART", radiusKey, ""); !radius.empty())
            layer.radius = Value(radius).optionalNumber();
        layers.push_back(std::move(layer));
    }
    return layers;
}

} // namespace

void SuperWonderTerrain::BuildSuperWonderTerrainTable() {
    SuperWonderTerrain& table = GetInstance();
    table.SACRED_AREA = layersOf("SUPER_WONDER_SACRED");
    table.FOREST_AREA = layersOf("SUPER_WONDER_FOREST");
    table.OUTER_AREA = layersOf("SUPER_WONDER_OUTER");
    table.built = true;
}

const SuperWonderTerrain& SuperWonderTerrain::Built() {
    if (!GetInstance().built)
        BuildSuperWonderTerrainTable();
    return GetInstance();
}

} // namespace veldrane
