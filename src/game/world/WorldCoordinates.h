#pragma once

#include "base/Markup.h"
#include "game/world/WorldUtils.h"

#include <optional>
#include <string>
#include <string_view>

/// Places of the world map as players read and write them in mail and chat: "K:1 X:12 Y:34".
namespace veldrane::WorldUtils {

struct TextCoordinates {
    int k = 0;
    int x = 0;
    int y = 0;
    /// How many of the three the text gave.
    int parts = 0;
};

/// The text of a tile's place.
std::string getCoordinateString(int province_id, int chunk_id, int tile_id);
/// The first place written in the text ("K:1 X:12 Y:34", or "1:12:34"), or none. With `excludeTimeFormat` a time of
/// day such as "12:30" or "12:30:15" is not taken for one.
std::optional<TextCoordinates> GetCoordinationFromText(std::string_view text, bool excludeTimeFormat = false);
/// A tappable link to the place that the text names; the text alone when it names none.
Markup getCoordinationHyperLink(std::string_view text);
/// Leaves the pages and shows the world map at that place.
void moveToLocation(int province, int x, int y);

} // namespace veldrane::WorldUtils
