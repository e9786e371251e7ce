/*
 * Loads, shows and closes the HUD shortcut for the casino's free spin. The key lives in Runtime
 * state, and a class listener on EmpireCas calls updateFreeSpin so that visibility follows the
 * casino's data.
 */
#include "game/modes/attractions/CasinoHotKey.h"

#include "base/Runtime.h"
#include "framework/engine/ZRConfig.h"
#include "framework/scene/SceneManager.h"
#include "game/city/Empire.h"
#include "game/hud/HudHotKey.h"
#include "game/modes/attractions/EmpireCas.h"
#include "game/scene/HudScene.h"

namespace veldrane::CasinoHotKey {

namespace {

struct State {
    HudHotKey key;
};

HudHotKey& key() {
    return Runtime::get<State>().key;
}

} // namespace

void show() {
    if (!EmpireCas::IsEnabled())
        return;
    if (!SceneManager::GetInstance().getActiveScene() || !HudFlags::OfActiveScene().showCasinoHotKey)
        return;
    // Straight from the context: the shortcut is no page, and the pre-load hooks are not for it.
    if (!key().load({.document = kDocument,
                     .view = kView,
                     .withoutPreloadEvent = true,
                     .listen = [] { return EmpireCas::_addClassListener(updateFreeSpin); }},
                    show))
        return;
    // Sets the first visibility by hand, as the listener reacts only to later changes.
    updateFreeSpin();
}

void hide() {
    if (!ZRConfig::isOn("disable_casino"))
        cleanup();
}

void cleanup() {
    key().close();
}

void updateFreeSpin() {
    // HasFreePlay can answer true without a casino record, so the empire check keeps the shortcut
    // hidden until there is an empire.
    key().setShown(Empire::current() && EmpireCas::HasFreePlay());
}

} // namespace veldrane::CasinoHotKey
