#pragma once

namespace veldrane {

class PrefabRTTScene;

namespace CityIconVariant {

/// Whether those icons of the heads-up display share one place.
inline constexpr bool STACK_GIFTS = false;
inline constexpr bool STACK_H2P_N_BLOG = false;
inline constexpr bool STACK_GOLD_TREE_N_FREE_ATTACK = false;

/// Shows a gift's prefab as ready or as waiting. Every call raises the scene's camera further.
void RenderGiftImage(PrefabRTTScene& scene, bool active);

} // namespace CityIconVariant

} // namespace veldrane
