/*
 * Looks up, reuses or replaces the cave scene in the scene manager, under the name that the
 * variant's flags select.
 */
#include "game/modes/caves/scene/PrizeCaveSceneFactory.h"

#include "framework/scene/SceneManager.h"
#include "game/modes/caves/scene/PrizeCaveScene.h"
#include "game/modes/caves/scene/PrizeCaveSceneV2.h"
#include "game/modes/caves/scene/PrizeCaveSceneV3Prefab.h"
#include "game/modes/caves/scene/PrizeCaveSceneVariant.h"

namespace veldrane::PrizeCaveSceneFactory {

std::string_view GetSceneName() {
    const PrizeCaveSceneVariant& variant = PrizeCaveSceneVariant::Get();
    if (variant.use_3d_scene)
        return PrizeCaveSceneV2::GetName();
    if (variant.use_prefabs)
        return PrizeCaveSceneV3Prefab::GetName();
    return PrizeCaveScene::GetName();
}

Ref<PrizeCaveSceneBase> GetCaveScene(std::optional<int> caveId) {
    SceneManager& manager = SceneManager::GetInstance();
    const Ref<PrizeCaveSceneBase> registered = manager.getScene(GetSceneName()).as<PrizeCaveSceneBase>();
    if (!caveId)
        return registered;
    if (registered && registered->cave_id == caveId)
        return registered;
    // A scene with another cave, or with none yet, differs from the asked id. It leaves first
    // because its successor goes in under the same name.
    if (registered)
        manager.removeScene(registered);
    const PrizeCaveSceneVariant& variant = PrizeCaveSceneVariant::Get();
    // The flags are tested in the same order as in GetSceneName(), so 3D wins in both places when
    // both are set. If the orders differed, the next lookup would miss the scene added here.
    const Ref<PrizeCaveSceneBase> scene = variant.use_3d_scene ? Ref<PrizeCaveSceneBase>(make<PrizeCaveSceneV2>())
                                          : variant.use_prefabs
                                              ? Ref<PrizeCaveSceneBase>(make<PrizeCaveSceneV3Prefab>())
                                              : Ref<PrizeCaveSceneBase>(make<PrizeCaveScene>());
    manager.addScene(scene);
    return scene;
}

} // namespace veldrane::PrizeCaveSceneFactory
