#include "game/hud/Register.h"

#include "game/hud/MoreMenuButtons.h"
#include "game/hud/PopupController.h"
#include "game/hud/ToastsVariant.h"

namespace veldrane::Hud {

void Register() {
    MoreMenuButtons::Subclass();
    Controllers::Register<PopupController>();
    Runtime::install<ToastRules, ToastsVariant>();
}

} // namespace veldrane::Hud
