/*
 * Loads and closes the map overview's hot key, one HudHotKey kept in the runtime state, when the
 * feature is active and the scene's flags ask for it.
 */
#include "game/world/screens/MapOverviewHotKey.h"

#include "base/Runtime.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/scene/SceneManager.h"
#include "game/hud/HudHotKey.h"
#include "game/scene/HudScene.h"

namespace veldrane::MapOverviewHotKey {

namespace {

struct State {
    HudHotKey key;
};

HudHotKey& key() {
    return Runtime::get<State>().key;
}

bool activeSceneAsks() {
    const Ref<SceneBase> scene = SceneManager::GetInstance().getActiveScene();
    // Without an active scene the cast yields null, which counts as not asking.
    const auto* flags = dynamic_cast<const HudFlags*>(scene.get());
    return flags && flags->showMapOverviewHotKey;
}

} // namespace

void show() {
    if (!GameFeatureProvince::isActive("MapOverviewFeature") || !activeSceneAsks())
        return;
    // Passing show itself means a later call through it checks both conditions again.
    key().load({.document = kDocument}, show);
}

void hide() {
    cleanup();
}

void cleanup() {
    key().close();
}

bool isShown() {
    return key().isLoaded();
}

} // namespace veldrane::MapOverviewHotKey
