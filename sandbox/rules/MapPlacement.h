#pragma once

#include "sandbox/rules/WorldLayout.h"

#include <string_view>

namespace veldrane::sandbox {

class ContentServer;

/// The large art that the content lays on a province's map, lakes and rocks, kept in the kingdom's land so that the
/// kingdom and the map agree on where nothing may stand.
namespace MapPlacement {

/// The placement sheet of the kingdom's home province, which its record names as its `map_placement`.
inline constexpr std::string_view kKingdomSheet = "kingdom_standard";

/// Lays the placed art of the sheet into the province's land: a tile that a lake covers becomes water, one under a
/// rock the rock's land (blocked when it names none), and whatever stood there leaves the map. A sheet or placement
/// record that the content lacks lays nothing.
void layInto(Kingdom& kingdom, ContentServer& content, int province, std::string_view sheet);

} // namespace MapPlacement
} // namespace veldrane::sandbox
