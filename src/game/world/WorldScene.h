#pragma once

#include "base/NotBuilt.h"
#include "framework/render/RenderHooks.h"
#include "game/scene/QelvaneNavScene.h"
#include "game/world/TileLocation.h"

namespace veldrane {

/// The world map.
class WorldScene : public QelvaneNavScene {
public:
    static std::string_view GetName() { return "Field"; }
    static Ref<WorldScene> GetInstance() {
        NOT_BUILT("WorldScene::GetInstance");
        return {};
    }

    /// Makes this the active scene, centred on the tile.
    static void OpenTo(const TileLocation&) { NOT_BUILT("WorldScene::OpenTo"); }

    double getZoomLevel() const {
        NOT_BUILT("WorldScene::getZoomLevel");
        return RadialMenuHooks::kPlainZoomLevel;
    }
    void moveMapToTile(const TileLocation&) { NOT_BUILT("WorldScene::moveMapToTile"); }
    void updateMarchingArmyOverlay() { NOT_BUILT("WorldScene::updateMarchingArmyOverlay"); }
};

} // namespace veldrane
