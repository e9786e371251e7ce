#include "game/hud/Register.h"

#include "game/hud/GameHudHooks.h"
#include "game/hud/MoreMenuButtons.h"
#include "game/hud/PopupController.h"
#include "game/hud/ToastsVariant.h"
#include "game/hud/screens/HudScreens.h"

namespace veldrane::Hud {

void Register() {
    MoreMenuButtons::Subclass();
    HudScreens::Register();
    Controllers::Register<PopupController, GameAppDelegate>();
    Runtime::install<HudHooks, GameHudHooks>();
    Runtime::install<ToastRules, ToastsVariant>();
}

} // namespace veldrane::Hud
