#pragma once

#include "base/NotBuilt.h"
#include "game/scene/QelvaneNavScene.h"

namespace veldrane {

/// The world map.
class WorldScene : public QelvaneNavScene {
public:
    static std::string_view GetName() { return "Field"; }
    static Ref<WorldScene> GetInstance() {
        NOT_BUILT("WorldScene::GetInstance");
        return {};
    }

    void updateMarchingArmyOverlay() { NOT_BUILT("WorldScene::updateMarchingArmyOverlay"); }
};

} // namespace veldrane
