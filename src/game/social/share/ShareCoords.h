#pragma once

#include <string>
#include <string_view>

namespace veldrane {

class WorldMapTile;

/// Sharing a place of the world map: a one-line description of a tile, offered for the clipboard, the chat input
/// or a new mail.
namespace ShareCoords {
void shareCoords(WorldMapTile& tile);
std::string tileToString(WorldMapTile& tile);
/// What the share popup's button of that position, from 0, does with the description.
void runChoice(int index, const std::string& description);
} // namespace ShareCoords

/// Carries a text to the clipboard, the chat input or the body of a new mail.
namespace MsgUtils {
void copyToClipboard(const std::string& text);
void sendToChat(const std::string& text, bool replace);
void sendToMail(const std::string& text);
} // namespace MsgUtils

} // namespace veldrane
