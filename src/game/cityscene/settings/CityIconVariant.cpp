/*
 * Switches a gift prefab between its two states by setting one driven key to 100 and the other to
 * 0.
 */
#include "game/cityscene/settings/CityIconVariant.h"

#include "framework/scene/rtt/PrefabRTTScene.h"
#include "platform/scenegraph/graph/Node.h"
#include "platform/scenegraph/prefab/PrefabComponent.h"

namespace veldrane::CityIconVariant {

void RenderGiftImage(PrefabRTTScene& scene, bool active) {
    scenegraph::Camera& camera = *scene.getCamera();
    camera.setPosition(camera.getPosition() + Vector3f(0, 10, 0));
    // The camera has already moved by this point, even when there is no prefab instance.
    if (!scene.pfInstance)
        return;
    scenegraph::PrefabComponent& prefab = *scene.pfInstance->getPrefabComponent();
    prefab.setDrivenKey(active ? "Active" : "Deactive", 100);
    prefab.setDrivenKey(active ? "Deactive" : "Active", 0);
}

} // namespace veldrane::CityIconVariant
