#pragma once

#include "base/Value.h"

#include <string_view>

namespace veldrane {

class WorldMapTileData;

/// The screen on which the player picks the heroes and troops of a march, and sends it.
namespace FormationScreen {

/// Opens it for a march of that type to the tile, through the world controller in use. `context` is what the caller
/// wants back with the answer.
void Open(const WorldMapTileData& tile, std::string_view armyType, const Value& context = {});

} // namespace FormationScreen

} // namespace veldrane
