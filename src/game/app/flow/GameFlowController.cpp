/*
 * Decides when tutorials, the consent step and sales get their turn, while GameFlowSteps does the
 * actual work. Scene begins, application moments, the tutorial's end and arriving sales all come
 * in as separate calls, and the public flags carry the state between them. Most paths meet in
 * showCoppa(), which leads to showSales(); a login sale opens there only when the sales have
 * arrived and one is still due. A suspend marks the sales as stale, a resume makes the consent
 * step and a sale due again, and the active moment then restarts the sequence.
 */
#include "game/app/flow/GameFlowController.h"

#include "base/Log.h"
#include "framework/core/events/EventManager.h"
#include "framework/core/tasks/TaskScheduler.h"
#include "framework/data/SyncedData.h"
#include "framework/diagnostics/Metrics.h"
#include "framework/engine/ZRConfig.h"
#include "framework/scene/SceneBase.h"
#include "game/app/PlayerContext.h"
#include "game/app/flow/GameFlowSteps.h"
#include "game/app/flow/ResumeController.h"
#include "platform/app/ZRTimer.h"
#include "platform/device/Digest.h"

namespace veldrane {
namespace {

constexpr double kResumeSyncDelay = 1;

void startSubSession() {
    Metrics::RegisterMetadata("sub_session", platform::makeUuid());
}

} // namespace

void GameFlowController::resetData() {
    needShowCoppa = true;
    salesSynced = false;
    needShowSales = true;
    isNewUser = false;
    inResumeSync = false;
    isSuspended = false;
}

void GameFlowController::init() {
    resetData();
    GameFlowSteps::GetInstance().listen(*this, _listeners);
    _sceneEventFunc["City"] = {.firstBegin = [this] { onFirstBeginCityScene(); },
                               .laterBegin = [this] { onBeginCityScene(); },
                               .end = [this] { onEndCityScene(); }};
    ResumeController& resume = ResumeController::GetInstance();
    _listeners += resume.registerFor(ResumeController::kBackgroundNotif, &GameFlowController::OnSuspend);
    _listeners += resume.registerFor(ResumeController::kForegroundNotif, &GameFlowController::OnResume);
    _listeners += resume.registerFor(ResumeController::kActiveNotif, &GameFlowController::OnActive);
    startSubSession();
}

void GameFlowController::onBeginScene(SceneBase& scene) {
    const auto found = _sceneEventFunc.find(scene.getName());
    if (found == _sceneEventFunc.end())
        return;
    SceneSteps& steps = found->second;
    // The flag rises once the first steps have run, and resetData() does not lower it, so those
    // steps run once in the controller's life rather than once per resume.
    if (steps.isLaterBegin)
        return steps.laterBegin();
    steps.firstBegin();
    steps.isLaterBegin = true;
}

void GameFlowController::onEndScene(SceneBase& scene) {
    if (const auto found = _sceneEventFunc.find(scene.getName()); found != _sceneEventFunc.end())
        found->second.end();
}

void GameFlowController::onFirstBeginCityScene() {
    GameFlowSteps& steps = GameFlowSteps::GetInstance();
    // A tutorial that starts postpones the consent step to onTutorialEnd(). With tutorials
    // disabled, or none started, the step runs right here.
    if (ZRConfig::isOn("disableTutorials"_k) || !steps.startTutorial())
        showCoppa();
    steps.fetchChests();
    EventManager::Post(EventManager::Event::FirstBeginCityScene);
}

void GameFlowController::onBeginCityScene() {
    // From a task, so that a scene that is entered and left within one call starts nothing.
    _tutorialTask = TaskScheduler::GetInstance().spawn(guard([this] {
        GameFlowSteps::GetInstance().startContextual();
        // Drops the finished task, so that leaving the scene later has nothing to cancel.
        _tutorialTask = nullptr;
    }));
}

void GameFlowController::onEndCityScene() {
    clearTutorialTask();
}

void GameFlowController::clearTutorialTask() {
    // The field is emptied before the cancel, so a repeated call finds no task and does nothing.
    if (const Ref<Task> task = std::exchange(_tutorialTask, nullptr))
        task->cancel();
}

void GameFlowController::OnSuspend() {
    getInstance().suspend();
}

void GameFlowController::OnResume() {
    getInstance().resume();
}

void GameFlowController::OnActive() {
    getInstance().becomeActive();
}

void GameFlowController::suspend() {
    // Sales fetched before the suspend no longer count: showSales() waits until onSalesUpdated()
    // reports new ones.
    salesSynced = false;
    isSuspended = true;
    GameFlowSteps::GetInstance().suspendTutorial();
    // The server sends the schedules again.
    if (SyncedClass* schedules = SyncedData::FindClass("ChestSpenderSchedule"))
        schedules->_clearClass();
}

void GameFlowController::resume() {
    needShowCoppa = true;
    inResumeSync = true;
    needShowSales = true;
    GameFlowSteps::GetInstance().resumeSales();
    // Out of the resume itself.
    _timer = make<ZRTimer>(kResumeSyncDelay, [] { GameFlowSteps::GetInstance().resyncChestsAndSales(); });
    startSubSession();
}

void GameFlowController::becomeActive() {
    GameFlowSteps& steps = GameFlowSteps::GetInstance();
    // Comes before the check below, so the play time also restarts at an active moment that no
    // suspend preceded.
    steps.restartPlayTime();
    if (!isSuspended)
        return log::info("Skip on active, this is not from Resume!");
    if (!PlayerContext::tutorialLeads() && !steps.startContextual())
        showCoppa();
    // Cleared last: while it is set onTutorialEnd() returns at once, so a tutorial ending during
    // the calls above does not run the consent step a second time.
    isSuspended = false;
}

void GameFlowController::onTutorialEnd() {
    if (isSuspended)
        return;
    // showCoppa() tries a sale itself, so the direct call serves only the case where the step had
    // already run.
    if (!showCoppa())
        showSales(ShowSalesReason::TUTORIAL_COMPLETE);
}

// The flag is lowered inside showSales(), so the step does not repeat until a resume or a reset
// raises it. The result says that the step ran; whether a sale opened is dropped.
bool GameFlowController::showCoppa() {
    if (!needShowCoppa)
        return false;
    // No first-time tutorial is left to play, so the contextual ones can come now.
    GameFlowSteps::GetInstance().syncContextualTutorials();
    showSales(ShowSalesReason::TUTORIAL_COMPLETE);
    return true;
}

bool GameFlowController::showSales(ShowSalesReason reason) {
    needShowCoppa = false;
    if (!needShowSales || !salesSynced)
        return false;
    if (isNewUser) {
        // Uses up the sale only for this reason. The same player with SALES_RECEIVED goes on to
        // the delayed sale below.
        if (GameFlowSteps::GetInstance().newPlayerSaleDisabled() && reason == ShowSalesReason::TUTORIAL_COMPLETE) {
            needShowSales = false;
            salesSynced = false;
            return false;
        }
        GameFlowSteps::GetInstance().launchDelayedNewPlayerSale(static_cast<int>(reason));
        // Nothing is open yet, and both flags stay set, so a later call asks for the delayed sale
        // again.
        return false;
    }
    // A sale that did not open leaves both flags set for the next attempt; one that opened clears
    // them, which ends the offers until the next resume and fetch.
    if (!GameFlowSteps::GetInstance().launchLoginSale())
        return false;
    needShowSales = false;
    salesSynced = false;
    return true;
}

void GameFlowController::onSalesUpdated() {
    salesSynced = true;
    // Too early for a sale, but salesSynced stays true. When showCoppa() runs later, its
    // showSales() finds both flags set and can open the sale without another fetch.
    if (needShowCoppa || PlayerContext::tutorialLeads()) {
        needShowSales = true;
        return;
    }
    showSales(ShowSalesReason::SALES_RECEIVED);
}

void GameFlowController::showStreakPopup() {
    GameFlowSteps::GetInstance().showStreakPopup();
}

} // namespace veldrane
