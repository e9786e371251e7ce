#pragma once

/// The effects that the world scene plays on tiles, by the first number of an effect text.
namespace veldrane::WorldSceneEffectsHelper {

/// A battle: "kind.attacker hero.defender hero.result".
inline constexpr int kEffectTypeCombat = 1;

} // namespace veldrane::WorldSceneEffectsHelper
