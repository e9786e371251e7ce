#pragma once

#include "base/Ref.h"

#include <functional>
#include <string_view>

namespace veldrane {

class TestClient;
class WorldMapArmy;
class WorldMapTile;

/// Whether the tile's land takes a city or a building: where an empty tile's popup offers to move the city or to build.
/// On the live map, false until the tile's chunk has come with the kingdom's land.
bool takesBuildings(const WorldMapTile& tile);
/// Taps the middle of a tile of the world map with a finger, as a player would, and runs a frame.
void tapTile(TestClient& client, const WorldMapTile& tile);
/// Taps the button of the open radial menu of the world map that reads so, as the player sees it. Fails the test when
/// no such button is shown.
void tapRadialButton(TestClient& client, std::string_view caption);
/// Taps the troops of the first march in view that is wanted, where they are drawn at that moment and no page over the
/// map covers them, and runs a frame. Troops show once their prefab has loaded and move on, so the finger goes where a
/// hit lands now, not at the march's place on its line. Fails the test when no such march is drawn in the open within
/// the client's patience.
void tapMarch(TestClient& client, const std::function<bool(const WorldMapArmy&)>& wanted);

} // namespace veldrane
