#pragma once

#include "framework/data/StaticData.h"

#include <optional>
#include <string>
#include <string_view>

namespace veldrane {

class Province;

/// Named sheets of values that lay out a province's map: each row is one sheet, named by its uid, and its fields are
/// the sheet's keys.
class MapPlacementConstants final : public StaticRecord<MapPlacementConstants> {
public:
    static constexpr std::string_view kMapPlacementData = "MAP_PLACEMENT_DATA";

    /// Logs a warning when the sheet or the key is missing.
    static std::optional<std::string> Get(std::string_view sheet, std::string_view key);
    /// A key whose value depends on the map's size is looked up in the sheet for the province's width first.
    static std::optional<std::string> GetByProvince(const Province& province, std::string_view key);
    static bool IsMapRelativeKey(std::string_view key);
};

} // namespace veldrane
