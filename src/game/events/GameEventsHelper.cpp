#include "game/events/GameEventsHelper.h"

#include "base/NotBuilt.h"
#include "game/hud/HudIcon.h"

namespace veldrane::GameEventsHelper {

void ShowGameEventIcons() {
    NOT_BUILT("GameEventsHelper::ShowGameEventIcons");
}

void HideGameEventIcons() {
    HudIcon::HideIconsById(kIconId);
}

} // namespace veldrane::GameEventsHelper
