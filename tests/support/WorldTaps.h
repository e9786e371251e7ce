#pragma once

#include "base/Ref.h"

#include <string_view>

namespace veldrane {

class TestClient;
class WorldMapTile;

/// Taps the middle of a tile of the world map with a finger, as a player would, and runs a frame.
void tapTile(TestClient& client, const WorldMapTile& tile);
/// Taps the button of the open radial menu of the world map that reads so, as the player sees it. Fails the test when
/// no such button is shown.
void tapRadialButton(TestClient& client, std::string_view caption);

} // namespace veldrane
