/*
 * Connects the HUD to the rest of the game: the push destinations of the alliance, the HUD
 * screens, the popup controller, the toggle of the bottom bar, and the game's own hooks and toast
 * rules.
 */
#include "game/hud/Register.h"

#include "game/app/Globals.h"
#include "game/app/push/PushNotificationHandler.h"
#include "game/hud/GameHudHooks.h"
#include "game/hud/HudPieces.h"
#include "game/hud/MoreMenuButtons.h"
#include "game/hud/PopupController.h"
#include "game/hud/ToastsVariant.h"
#include "game/hud/UIBottomBar.h"
#include "game/hud/UINavMenu.h"
#include "game/hud/screens/HudScreens.h"

namespace veldrane::Hud {

namespace {

bool handleAllianceHome(std::string_view, const Value&) {
    UINavMenu::GetInstance().loadAllianceUI();
    return true;
}

bool handleAllianceGifts(std::string_view, const Value&) {
    UINavMenu::GetInstance().loadAllianceUI();
    // Pushed after the alliance page has been asked for, so that the gifts come on top of it. The
    // alliance is read when the handler runs, not when it is registered.
    PushDestinations::PushOnNavigationScene(
        "alliance_gifts.rml",
        {{"alliance", SharedAlliance::GetInstance().g_alliance}, {"interaction_context", "public"}});
    return true;
}

} // namespace

void Register() {
    PushDestinations::Add("alliance_home", handleAllianceHome);
    PushDestinations::Add("alliance_gifts", handleAllianceGifts);
    MoreMenuButtons::Subclass();
    HudScreens::Register();
    Controllers::Register<PopupController, GameAppDelegate>();
    // Goes through the display mode because a plain show does nothing until the bar is wanted,
    // which it is not at first.
    HudPieces::AddToggle(
        HudPiece::NavBar, [] { UIBottomBar::GetInstance().setDisplayModeShow(); },
        [] { UIBottomBar::GetInstance().setDisplayModeHide(); });
    Runtime::install<HudHooks, GameHudHooks>();
    Runtime::install<ToastRules, ToastsVariant>();
}

} // namespace veldrane::Hud
