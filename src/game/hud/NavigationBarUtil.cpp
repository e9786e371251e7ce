/*
 * Brings the player to the city: if the navigation scene is active its documents are closed first,
 * then the city scene is made active and its tab selected.
 */
#include "game/hud/NavigationBarUtil.h"

#include "framework/scene/HudHooks.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/UINavScene.h"

namespace veldrane::NavigationBarUtil {

void EnterCityScene() {
    SceneManager& scenes = SceneManager::GetInstance();
    if (scenes.getActiveSceneName() == UINavScene::GetName())
        UINavScene::GetInstance()->closeAllDocuments();
    scenes.setActiveScene("City", true);
    HudHooks::GetInstance().selectTabByName("CITY");
}

} // namespace veldrane::NavigationBarUtil
