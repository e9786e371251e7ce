/*
 * Makes the navigation scene, its top bar document and two audio controllers known to their
 * registries, each by its type; the document also goes by the controller's kDocument.
 */
#include "framework/scene/Register.h"

#include "framework/scene/audio/SceneMusicManager.h"
#include "framework/scene/audio/SoundsStackView.h"
#include "framework/scene/navigation/TopNavBarController.h"
#include "framework/scene/navigation/UINavScene.h"
#include "framework/ui/documents/Documents.h"

namespace veldrane {

void Scenes::Register() {
    SceneManager::RegisterManagedScene<UINavScene>();
    Documents::Register<TopNavBarController>(TopNavBarController::kDocument);
    Controllers::Register<SceneMusicManager, SoundsStackView>();
}

} // namespace veldrane
