/*
 * Asks the server for the contextual slices and hands them to the manager, which then starts them.
 * Three things keep requests from overlapping: the flag for a finished sync, the flag for a
 * request under way and the retry timer. A failed request starts the timer, whose end makes the
 * next attempt, until the count reaches the limit.
 */
#include "game/tutorial/TutorialDownloadManager.h"

#include "base/Log.h"
#include "framework/core/events/EventManager.h"
#include "framework/engine/ZRConfig.h"
#include "framework/net/NetController.h"
#include "game/tutorial/TutorialManager.h"
#include "platform/app/ZRTimer.h"

namespace veldrane {

// Allows a new sync with a full count of attempts. A request or timer already under way is left to
// run.
void TutorialDownloadManager::resetData() {
    _attempts = 0;
    _contextualSynced = false;
}

void TutorialDownloadManager::syncContextual() {
    if (_contextualSynced || _requesting || (_retry && _retry->isActive()) || ZRConfig::isOn("disableTutorials"_k))
        return;
    attempt();
}

void TutorialDownloadManager::attempt() {
    // The count goes up before the test, so with a limit of 10 nine requests can go out, and the
    // tenth call only logs and stops.
    if (++_attempts >= kAttemptLimit) {
        log::info("CONTEXTUAL TUTORIAL: Tutorial download timed out after %d seconds!",
                  static_cast<int>(kRetryDelay * kAttemptLimit));
        return;
    }
    // Set before the request, and cleared first in both callbacks; left set, it would block every
    // later sync.
    _requesting = true;
    NetController::GetInstance().netRequest({.controller = "tutorial",
                                             .action = "get_session_data",
                                             .params = {{"category", kCategoryContextual}},
                                             .callback = guard([this](const Value& data) {
                                                 _requesting = false;
                                                 const Value slices = data["slices"_k];
                                                 // Listeners get the raw list before the manager has
                                                 // added any of the slices.
                                                 EventManager::Post(EventManager::Event::SlicesDownloaded, {slices});
                                                 TutorialManager& manager = TutorialManager::getInstance();
                                                 for (const Value& record : slices.items())
                                                     manager.addSlice(record);
                                                 // Marked only after all slices have been added, and
                                                 // before the start, so that a sync asked for from
                                                 // there returns at once.
                                                 _contextualSynced = true;
                                                 manager.startContextual();
                                             }),
                                             ._onError = guard([this](const NetError&) {
                                                 _requesting = false;
                                                 if (_retry)
                                                     _retry->cancel();
                                                 _retry = make<platform::ZRTimer>(kRetryDelay, guard([this] {
                                                                                      // Drops the finished timer before trying again, so
                                                                                      // that a further failure can put a new one in its
                                                                                      // place.
                                                                                      _retry = nullptr;
                                                                                      attempt();
                                                                                  }));
                                             }),
                                             ._noqueue = true,
                                             ._silent = true});
}

} // namespace veldrane
