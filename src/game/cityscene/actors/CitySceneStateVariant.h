#pragma once

#include <string_view>

namespace veldrane {

class MapScene;
class Value;
struct CityPalette;

/// Which actors each state of a city puts on its map. One that cannot be made is left out in silence.
namespace CitySceneStateVariant {

inline constexpr int num_humans = 15;
inline constexpr int num_soldiers = 15;
inline constexpr int kNumChoppers = 1;

/// Without a palette, states change nothing.
void setPaletteVariant(const CityPalette* palette);
void updateStateVariant(MapScene& scene, std::string_view newState);
void clearStateVariant(MapScene& scene);
/// Shows a scout or a trader who has reached the player's city.
void armyArrivedVariant(MapScene& scene, const Value& march);
/// Only a "Scout" has an actor.
void addTraveller(MapScene& scene, std::string_view kind);

} // namespace CitySceneStateVariant

} // namespace veldrane
