/*
 * Lets a slice point at a target inside a scene and wait until the player taps it.
 * WaitForSceneClick() picks the scene, registers the target and calls present() at once or when
 * the scene is ready; present() starts the highlight, and onArrival() then opens the overlay at
 * the target's place on screen. Scenes take part by implementing ITargetControl. Register()
 * separately gives slice conditions the manager's game-state names.
 */
#include "game/tutorial/UlvTutorial.h"

#include "base/Json.h"
#include "framework/scene/SceneBase.h"
#include "framework/scene/SceneManager.h"
#include "game/tutorial/ITargetControl.h"
#include "game/tutorial/TutorialManager.h"
#include "game/tutorial/slices/LuaSliceHandler.h"
#include "game/world/WorldScene.h"
#include "platform/app/ZRTimer.h"

namespace veldrane::UlvTutorial {
namespace {

TutorialManager& manager() {
    return TutorialManager::getInstance();
}

// Null both for no scene and for a scene without target support, so callers need a single check.
ITargetControl* controlOf(const Ref<SceneBase>& scene) {
    return dynamic_cast<ITargetControl*>(scene.get());
}

/// The overlay opens over the target once the camera is there.
void onArrival(const Weak<SceneBase>& weak, const Value& key) {
    const Ref<SceneBase> scene = weak.lock();
    ITargetControl* control = controlOf(scene);
    if (!control)
        return;
    const std::optional<RectF> rect = control->getTarget2DRect(key);
    if (rect)
        tutorial_print("highlighting target %s at %s,%s %s,%s", json::encode(key), rect->left(), rect->top(),
                       rect->right(), rect->bottom());
    else
        tutorial_print("no screen rect to highlight target %s", json::encode(key));
    // The rectangle is asked for on arrival, since moving the camera changes it; it may be absent
    // and is passed on as such.
    manager().setOverlayClickable(rect, manager().isFullScreenClickable());
}

void present(const Weak<SceneBase>& weak, const Value& key, const TargetHighlight& extra) {
    const Ref<SceneBase> scene = weak.lock();
    ITargetControl* control = controlOf(scene);
    if (!control)
        return;
    manager().pushMessageRML();
    manager().setSkippableButton(false);
    // A false result means that the scene couldn't highlight this key, and it ends in an error
    // message.
    if (!control->highlightTarget(key, extra.click_cb, extra.anim_duration, extra.zoom,
                                  [weak, key] { onArrival(weak, key); }))
        manager().showError(fmt::format("Cannot find target {} in current scene", json::encode(key)));
}

} // namespace

void Register() {
    LuaSliceHandler::AddEnvInitializer([](TriggerCondition::Environment& environment) {
        // A fresh vocabulary is built for each environment, so its entries can be moved out. A
        // condition of the same name that is already there is replaced.
        TriggerCondition::Environment vocabulary = manager().gameStateEnvironment();
        for (auto& [name, value] : vocabulary.values)
            environment.setValue(name, std::move(value));
        for (auto& [name, condition] : vocabulary.conditions)
            environment.conditions.insert_or_assign(name, std::move(condition));
    });
}

void WaitForSceneClick(const Value& key, std::string_view sceneName, const TargetHighlight& extra) {
    SceneManager& scenes = SceneManager::GetInstance();
    // A map that the player has never opened, as after a skipped tour, shows no world until one is chosen for it.
    if (sceneName == WorldScene::GetName())
        WorldScene::Select();
    else if (!sceneName.empty())
        scenes.setActiveScene(std::string(sceneName));
    const Ref<SceneBase> scene = scenes.getActiveScene();
    ITargetControl* control = controlOf(scene);
    // Without target support no tap could ever be matched, so the slice advances instead of
    // leaving the player stuck.
    if (!control) {
        tutorial_print("active scene %s does not support waitForSceneClick", scene ? scene->getName() : "nil");
        manager().advanceSlice();
        return;
    }
    tutorial_print("waiting for click on target %s in scene %s", json::encode(key), scene->getName());
    manager().setSceneTarget(scene, key, [] {
        // The advance waits for the next frame, so that the tap has been dealt with first.
        make<platform::ZRTimer>([] { manager().advanceSlice(); });
    });
    // The callbacks hold the scene weakly, so waiting doesn't keep a closed scene alive.
    const Weak<SceneBase> weak(scene);
    if (control->isReady()) {
        present(weak, key, extra);
        return;
    }
    manager().waitForSceneReady(
        scene,
        [weak] {
            // A scene that has gone counts as ready, which ends the wait; present() then finds no
            // control and does nothing.
            ITargetControl* waiting = controlOf(weak.lock());
            return !waiting || waiting->isReady();
        },
        [weak, key, extra] { present(weak, key, extra); });
}

} // namespace veldrane::UlvTutorial
