#pragma once

#include "base/Runtime.h"

namespace veldrane {

class SceneBase;

/// Runs the steps that belong to the first begin of a scene, and to its later ones.
class GameFlowController final : public Singleton<GameFlowController> {
public:
    void onBeginScene(SceneBase& scene);
};

} // namespace veldrane
