/*
 * Reads layout values by sheet and key, and chooses between a province's plain sheet and the one
 * for its width. Each failed lookup logs a warning, including one that a fallback then makes good.
 */
#include "game/world/placement/MapPlacementConstants.h"

#include "base/Log.h"
#include "game/world/provinces/Province.h"

#include <array>

namespace veldrane {

std::optional<std::string> MapPlacementConstants::Get(std::string_view sheet, std::string_view key) {
    const MapPlacementConstants* constants = GetByUID(sheet);
    if (!constants) {
        log::warning("Missing MapPlacementConstants sheet %s", sheet);
        return {};
    }
    const Value value = constants->field(Key(key));
    if (!value.isPresent()) {
        log::warning("Missing MapPlacementConstants row %s.%s", sheet, key);
        return {};
    }
    return value.text();
}

// Accepts a listed key as it stands or with exactly "_MAP_OBJECT" after it;
// "LARGE_PVE_LOCATION_NORTH_2" is not accepted.
bool MapPlacementConstants::IsMapRelativeKey(std::string_view key) {
    static constexpr std::array<std::string_view, 8> kBases{
        "LARGE_PVE_LOCATION_NORTH",    "LARGE_PVE_LOCATION_SOUTH",     "LARGE_PVE_LOCATION_WEST",
        "LARGE_PVE_LOCATION_EAST",     "LARGE_CAPITAL_LOCATION_NORTH", "LARGE_CAPITAL_LOCATION_EAST",
        "LARGE_CAPITAL_LOCATION_WEST", "LARGE_CAPITAL_LOCATION_SOUTH",
    };
    for (const std::string_view base : kBases) {
        if (key == base || (key.starts_with(base) && key.substr(base.size()) == "_MAP_OBJECT"))
            return true;
    }
    return false;
}

std::optional<std::string> MapPlacementConstants::GetByProvince(const Province& province, std::string_view key) {
    const std::string sheet = province.map_placement();
    if (IsMapRelativeKey(key)) {
        // For a sheet "PLAINS" and a width of 64 this asks "PLAINS_64". If that sheet or its row
        // is missing, the plain sheet below answers.
        if (std::optional<std::string> sized = Get(sheet + "_" + std::to_string(province.chunk_width()), key))
            return sized;
    }
    return Get(sheet, key);
}

} // namespace veldrane
