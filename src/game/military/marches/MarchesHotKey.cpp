/*
 * Keeps one HUD button in step with the number of armies the player owns. Showing it loads its
 * document and registers updateMarchesBtn as a listener on Army, which then decides visibility;
 * closing the key ends that.
 */
#include "game/military/marches/MarchesHotKey.h"

#include "base/Runtime.h"
#include "framework/scene/SceneManager.h"
#include "game/hud/HudHotKey.h"
#include "game/military/marches/Army.h"
#include "game/scene/HudScene.h"

namespace veldrane::MarchesHotKey {

namespace {

struct State {
    HudHotKey key;
};

HudHotKey& key() {
    return Runtime::get<State>().key;
}

} // namespace

void show() {
    if (!SceneManager::GetInstance().getActiveScene() || !HudFlags::OfActiveScene().showMarchesHotKey)
        return;
    if (!key().load({.document = kDocument, .listen = [] { return Army::_addClassListener(updateMarchesBtn); }}, show))
        return;
    // The listener reports later changes only, so the button's first state is set here.
    updateMarchesBtn();
}

void hide() {
    cleanup();
}

void cleanup() {
    key().close();
}

void updateMarchesBtn() {
    key().setShown(Army::getNumberOfOwnedArmies() > 0);
}

} // namespace veldrane::MarchesHotKey
