/*
 * Hands the render pieces to their registries: the prefab cache as a controller, the flying-object
 * controller as a view under its own `kView` name.
 */
#include "framework/render/Register.h"

#include "framework/render/documents/DocumentRenderable.h"
#include "framework/render/flying/FlyingObjectController.h"
#include "framework/render/prefabs/PrefabCache.h"
#include "framework/ui/views/MVCView.h"

namespace veldrane {

void Rendering::Register() {
    Controllers::Register<PrefabCache>();
    TopNavBar::RegisterView();
    MVCView::Register<FlyingObjectController>(FlyingObjectController::kView);
}

} // namespace veldrane
