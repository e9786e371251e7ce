/*
 * Opens the formation screen for a world tile by wrapping the tile and march type in a
 * `DefaultMarchDelegate` and activating the scene that received it.
 */
#include "game/military/marches/FormationScreen.h"

#include "framework/scene/SceneManager.h"
#include "game/military/marches/formation/FormationScene.h"
#include "game/military/marches/formation/MarchDelegate.h"
#include "game/world/WorldScene.h"

namespace veldrane::FormationScreen {

void Open(const WorldMapTileData& tile, std::string_view armyType, const Value& /*context*/) {
    const Ref<WorldScene> world = WorldScene::GetInstance();
    // Without a world scene the controller is null. The screen still opens, but its delegate then
    // sends nothing.
    WorldController* controller = world ? world->getController().get() : nullptr;
    const Ref<FormationScene> scene =
        FormationScene::LoadFormationScene(make<DefaultMarchDelegate>(controller, tile, std::string(armyType)));
    SceneManager::GetInstance().setActiveScene(scene);
}

} // namespace veldrane::FormationScreen
