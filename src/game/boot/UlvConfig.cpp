/*
 * Plugs this game's rules into shared interface components, mostly as callbacks that run long
 * after setup. They look up the session, tutorial and delegate when called, so their answers
 * follow the state of that moment. The number threshold and the default avatar are instead read
 * once, during the call.
 */
#include "game/boot/UlvConfig.h"

#include "base/Numbers.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/data/GameFeatureCohort.h"
#include "framework/data/SheetConstants.h"
#include "framework/net/NetSession.h"
#include "framework/ui/widgets/BackButtonController.h"
#include "framework/ui/widgets/Popup.h"
#include "game/app/PlayerContext.h"
#include "game/app/flow/AppShutdownManager.h"
#include "game/app/flow/RateUs.h"
#include "game/app/flow/ResumeController.h"
#include "game/hud/GameAppDelegate.h"
#include "game/social/chat/Advisor.h"
#include "game/store/SalesService.h"
#include "platform/device/Device.h"

namespace veldrane::UlvConfig {
namespace {

/// A popup would cover the records that a resume is still fetching.
bool popupsAllowedNow() {
    // Both conditions must hold to refuse: a resume without a login still lets popups through.
    return !(ResumeController::GetInstance().isResuming() && NetSession::IsLoggedIn());
}

} // namespace

void ConfigureAbbreviation() {
    // A missing row and text that is no number both skip the setter, so a threshold from an
    // earlier call stays in force.
    const std::optional<std::string> level = SheetConstants::Get("MISC", "ABBREVIATION_LEVEL");
    if (const std::optional<double> threshold = level ? parseNumber(*level) : std::nullopt)
        NumberFormatter::ConfigureAbbriviateThreshold(*threshold);
}

void RateMe() {
    platform::Device& device = platform::Device::GetInstance();
    // The return keeps the store page from opening on top of the review request.
    if (GameFeatureCohort::isActive("InAppRatingFeature"_k) && !device.isAndroid() && !device.isMacOS())
        return device.requestInAppReview();
    if (const Ref<SalesService> sales = SalesService::GetInstance())
        device.openURL(sales->getAppStoreUrl());
}

void SetupConfig() {
    Popup::AddPopupAllowedCondition(popupsAllowedNow);
    RateUs::SetRateUsAllowedCondition([] { return !PlayerContext::tutorialLeads(); });
    ConfigureAbbreviation();
    BackButtonController::SetExitPromptHandler([] { AppShutdownManager::log_out(true); });
    RateUs::SetConfig({.default_avatar = Advisor::GetImage("ilvara_02"),
                       .rate_me_clicked = RateMe,
                       .show_how_to_play_func = [] { GameAppDelegate::GetInstance().showHowToPlay(); },
                       .on_icon_timer_complete_func =
                           [] {
                               GameAppDelegate& delegate = GameAppDelegate::GetInstance();
                               // The hide goes first so that the last request is to show;
                               // reversed, the timer would end by hiding the icon.
                               delegate.hideHowToPlay();
                               delegate.showHowToPlay();
                           }});
}

} // namespace veldrane::UlvConfig
