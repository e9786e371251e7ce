/*
 * Runs the move between the two cities, the watch over the trial and the greeting in the second
 * city. A switch shows a screen, and a timer then restarts the app. The first city learns of trial
 * changes from bonus updates, while the second asks the server and asks again when the remaining
 * time is up. Popups go through whenStarted(), which holds them back until the start is over. Both
 * screens close only once the list of streamed art is empty, which is checked again every half
 * second.
 */
#include "game/app/accounts/AccountSwitchManager.h"

#include "base/Log.h"
#include "framework/data/User.h"
#include "framework/engine/DeviceConfig.h"
#include "framework/net/NetController.h"
#include "framework/net/NetSession.h"
#include "framework/scene/SceneManager.h"
#include "framework/settings/DataCache.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "framework/ui/widgets/Popup.h"
#include "game/app/Globals.h"
#include "game/app/accounts/AccountSwitchHooks.h"
#include "game/app/accounts/CityPortalController.h"
#include "game/app/flow/AppShutdownManager.h"
#include "game/rules/bonuses/BonusModel.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/content/ContentEngine.h"
#include "platform/rml/Document.h"

namespace veldrane {
namespace {

// Names the saved table of greeted players, which maps a user id as text to true.
constexpr std::string_view kGreetedFile = "ascend_congratulation";

/// The art of the second city, which has to be there before its screens may go.
std::vector<std::string> prestigeArt() {
    if (DeviceConfig::isAndroidDevice())
        return {"city_prestige_01.xml", "city_prestige_01.ktx", "city_prestige_02.ktx", "city_prestige_03.ktx"};
    return {"city_prestige_01.xml",  "city_prestige_01.pvr", "city_prestige_01.pvra", "city_prestige_02.pvr",
            "city_prestige_02.pvra", "city_prestige_03.pvr", "city_prestige_03.pvra"};
}

std::string userIdText() {
    return std::to_string(NetSession::GetCurrent().getUserId());
}

AccountSwitchHooks& hooks() {
    return AccountSwitchHooks::GetInstance();
}

// Cancels the pending timer before it is replaced, so that each slot has at most one callback
// waiting.
void replaceTimer(Ref<ZRTimer>& timer, double seconds, std::function<void()> callback) {
    if (timer)
        timer->cancel();
    timer = make<ZRTimer>(seconds, std::move(callback));
}

} // namespace

void AccountSwitchManager::whenStarted(std::function<void()> show) {
    if (hooks().gameFullyStarted()) {
        show();
        return;
    }
    _afterStart.push_back(std::move(show));
    // One observer serves all waiting popups, so only the first one subscribes.
    if (!_started.connected())
        _started =
            ZRNotificationCenter::GetInstance().addObserver(kGameFullyStartedNotification, guard([this] {
                                                                _started.disconnect();
                                                                // The list is emptied before the calls, so a popup
                                                                // that calls whenStarted() again can't change the
                                                                // list while it is being walked. They open in the
                                                                // order in which they were queued.
                                                                for (const auto& show : std::exchange(_afterStart, {}))
                                                                    show();
                                                            }));
}

void AccountSwitchManager::init() {
    // Has to be filled before any screen tries to close, because an empty list counts as fully
    // streamed.
    streamedFiles = prestigeArt();
    // Anything but a table, such as the missing entry of a first run, leaves the empty map in
    // place.
    if (const Value greeted = DataCache::GetInstance().get(kGreetedFile); greeted.isTable())
        localDataCache = greeted;
    watchTrial();
}

AccountSwitchManager::~AccountSwitchManager() {
    // Cancelling portingTimer also calls off a pending restart.
    for (Ref<ZRTimer>* timer :
         {&portingTimer, &hideSwitchScreenTimer, &streamValidationTimer, &congratulationTimer, &previewTrialEndTimer})
        if (*timer)
            (*timer)->cancel();
}

bool AccountSwitchManager::isSecondCity() const {
    const Ref<User> user = User::current();
    // Without a user this is false, so the game is treated as the first city.
    return user && user->getAccountTier() > User::kAccountTierPrimary;
}

void AccountSwitchManager::watchTrial() {
    if (isSecondCity()) {
        // The second city has no bonus data of the first city's account, so it asks the server.
        scheduleKick();
        return;
    }
    // With the portal open for good a trial no longer matters, so nothing is watched.
    if (hooks().portalUnlocked())
        return;
    // Recorded before the listener is added, so that the first update is compared with the present
    // state and doesn't announce the same trial twice.
    hasTrialBonus = hooks().prestigeTrialActive();
    if (hasTrialBonus)
        showTrialActivePopup();
    _bonusUpdates = CityBonus::Class()._addClassListener(guard([this] { onPrestigeTrialUpdate(); }));
}

void AccountSwitchManager::onPrestigeTrialUpdate() {
    if (hooks().portalUnlocked()) {
        // An unlocked portal ends the watch without a popup, even if the trial ended in the same
        // update.
        _bonusUpdates.disconnect();
        return;
    }
    const bool trial = hooks().prestigeTrialActive();
    // Bonus updates come for other reasons too; only a change counts. From false to true shows the
    // active popup, from true to true shows nothing.
    if (trial == hasTrialBonus)
        return;
    hasTrialBonus = trial;
    if (trial)
        showTrialActivePopup();
    else
        showTrialInactivePopup();
}

void AccountSwitchManager::scheduleKick() {
    NetController::GetInstance().netRequest({.controller = "user",
                                             .action = "get_remaining_trial_duration",
                                             .callback = guard([this](const Value& reply) {
                                                 // Any answer makes the old timer obsolete, including
                                                 // one that sets no new timer.
                                                 if (previewTrialEndTimer)
                                                     previewTrialEndTimer->cancel();
                                                 const double remaining = reply.number(Permanent);
                                                 // Any other time below 0 is taken as never ending, like -1.
                                                 if (remaining < 0)
                                                     return;
                                                 if (remaining == 0) {
                                                     showTrialInactivePopup();
                                                     return;
                                                 }
                                                 // With 3600 left it asks again after 3600 seconds
                                                 // instead of declaring the end itself. The server
                                                 // then answers 0, which shows the inactive popup, or
                                                 // a new time if the trial was extended.
                                                 replaceTimer(previewTrialEndTimer, remaining,
                                                              guard([this] { scheduleKick(); }));
                                                 showTrialActivePopup();
                                             }),
                                             ._noqueue = true});
}

void AccountSwitchManager::showTrialActivePopup() {
    // Settled now rather than when the popup opens, which may be much later if the game is still
    // starting.
    const bool second = isSecondCity();
    whenStarted([second] {
        CommonPopups::Error(
            {.title = second ? "trial_active_in_2nd_city_title" : "trial_active_in_1st_city_title",
             .description = second ? "trial_active_in_2nd_city_description" : "trial_active_in_1st_city_description"});
    });
}

void AccountSwitchManager::showTrialInactivePopup() {
    if (!isSecondCity()) {
        whenStarted([] {
            CommonPopups::Error(
                {.title = "trial_inactive_in_1st_city_title", .description = "trial_inactive_in_1st_city_description"});
        });
        return;
    }
    // The way back: it logs in to the linked account, saves its token and shows the switch screen,
    // which restarts the app. The scene is asked for when the button is pressed, so the request
    // belongs to the city shown then.
    const Value goBack = Value::function([] {
        NetController::GetInstance().netRequest(
            {.controller = "account",
             .action = "login_linked_account",
             .params = {{"client", clientDataJson()}},
             .callback = [](const Value& reply) { takeLinkedAccountToken(reply, "restart_text_descend"); },
             ._owner = hooks().cityScene()});
    });
    whenStarted([goBack] { Popup::LoadModal("exit_game_popup.rml", {{"ok_func", goBack}}); });
}

void AccountSwitchManager::showAccountSwitchScreen(std::string_view text_key) {
    if (accountSwitchScreen)
        return;
    accountSwitchScreen =
        SceneManager::GetInstance().getUIContext().loadDocument("portal_splash_popup.rml", {{"text_key", text_key}});
    // The restart doesn't wait for the art: if files are still missing, hiding only schedules a
    // retry and restart_app() is called all the same.
    replaceTimer(portingTimer, kSwitchScreenSeconds, guard([this] {
                     hideAccountSwitchScreen();
                     AppShutdownManager::restart_app();
                 }));
}

void AccountSwitchManager::hideAccountSwitchScreen() {
    if (!accountSwitchScreen)
        return;
    // Calls itself again every 0.5 seconds until the art is there; the check above ends the chain
    // if the screen has gone by then.
    if (!cityAssetFullyStreamed()) {
        scheduleClose(hideSwitchScreenTimer, guard([this] { hideAccountSwitchScreen(); }));
        return;
    }
    std::exchange(accountSwitchScreen, nullptr)->Close();
}

bool AccountSwitchManager::cityAssetFullyStreamed() {
    const platform::ContentEngine& content = platform::ContentEngine::GetInstance();
    // Files that are up to date leave the list for good, so later checks ask only about the rest.
    // Of Android's four files, three finished ones leave one to check.
    std::erase_if(streamedFiles, [&](const std::string& file) { return !content.isOutOfDate(file); });
    return streamedFiles.empty();
}

void AccountSwitchManager::scheduleClose(Ref<ZRTimer>& timer, std::function<void()> function) {
    replaceTimer(timer, kRetrySeconds, std::move(function));
}

void AccountSwitchManager::showCongratulationScreen() {
    const Ref<User> user = User::current();
    if (!isSecondCity() || !user || !user->hasPortalAccess())
        return;
    // The table is keyed by user id, so another player on this device is still greeted.
    if (localDataCache[userIdText()].truthy())
        return;
    whenStarted(guard([this] {
        // Checked when the popup is due, because several calls may have been queued during the
        // start; the first opens the greeting and the others find it open.
        if (!congratulationScreen || congratulationScreen->IsUnloaded())
            congratulationScreen = Popup::LoadModal("portal_greeting_popup.rml");
    }));
}

void AccountSwitchManager::closeCongratulationScreen() {
    if (!congratulationScreen)
        return;
    if (!cityAssetFullyStreamed()) {
        scheduleClose(streamValidationTimer, guard([this] { closeCongratulationScreen(); }));
        return;
    }
    std::exchange(congratulationScreen, nullptr)->Close();
    // Marked only here, after the art has arrived, so a player who quits earlier sees the greeting
    // again on a later visit.
    localDataCache.set(userIdText(), true);
    DataCache::GetInstance().save(kGreetedFile, localDataCache);
    setupSHCongratualtionState();
}

void AccountSwitchManager::setupSHCongratualtionState() {
    // Without a stronghold in the scene there is nothing to take back, so no timer is started.
    if (!hooks().markStronghold(true))
        return;
    replaceTimer(congratulationTimer, kCongratulationSeconds, [] { hooks().markStronghold(false); });
}

} // namespace veldrane
