#pragma once

#include "base/Ref.h"

#include <optional>
#include <string_view>

namespace veldrane {

class PrizeCaveSceneBase;

/// Picks the prize cave scene by the layout and hands out the one registered cave scene.
namespace PrizeCaveSceneFactory {

/// The name of the scene class in use.
std::string_view GetSceneName();
/// Without a cave, the registered scene or null. With one, that scene when it shows this cave, else a new scene in
/// its place, registered, which holds no cave until it takes the entry's answer.
Ref<PrizeCaveSceneBase> GetCaveScene(std::optional<int> caveId = std::nullopt);

} // namespace PrizeCaveSceneFactory

} // namespace veldrane
