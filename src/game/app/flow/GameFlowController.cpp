#include "game/app/flow/GameFlowController.h"

#include "base/Log.h"
#include "framework/core/events/EventManager.h"
#include "framework/core/tasks/TaskScheduler.h"
#include "framework/data/SyncedData.h"
#include "framework/diagnostics/Metrics.h"
#include "framework/engine/ZRConfig.h"
#include "framework/scene/SceneBase.h"
#include "game/app/flow/ResumeController.h"
#include "game/items/EmpireInventory.h"
#include "game/quests/gifts/LoginStreakPopupController.h"
#include "game/store/EmpireInAppSale.h"
#include "game/store/FullScreenSale.h"
#include "game/store/PromotionController.h"
#include "game/store/SalesUtils.h"
#include "game/store/chests/EmpireInventorySpenderChest.h"
#include "game/store/chests/EmpireSpenderChest.h"
#include "game/tutorial/TutorialActionHandler.h"
#include "game/tutorial/TutorialDownloadManager.h"
#include "game/tutorial/TutorialManager.h"
#include "platform/app/SystemTime.h"
#include "platform/app/ZRNotificationCenter.h"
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
    ZRNotificationCenter& center = ZRNotificationCenter::GetInstance();
    _listeners += center.addObserver(TutorialManager::kNotificationTutorialEnding, [this] { onTutorialEnd(); });
    _listeners += center.addObserver(PromotionController::LOGIN_SALE_CLOSED, [] { showStreakPopup(); });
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
    if (ZRConfig::isOn("disableTutorials"_k) || !TutorialManager::getInstance().startTutorial())
        showCoppa();
    EmpireSpenderChest::AutoNewSynch();
    EmpireInventorySpenderChest::Initialize();
    EmpireInventory::CheckAndAwardNextSHLevelChest();
    EventManager::Post(EventManager::Event::FirstBeginCityScene);
}

void GameFlowController::onBeginCityScene() {
    // From a task, so that a scene that is entered and left within one call starts nothing.
    _tutorialTask = TaskScheduler::GetInstance().spawn(guard([this] {
        TutorialManager::getInstance().startContextual();
        _tutorialTask = nullptr;
    }));
}

void GameFlowController::onEndCityScene() {
    clearTutorialTask();
}

void GameFlowController::clearTutorialTask() {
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
    salesSynced = false;
    isSuspended = true;
    TutorialActionHandler::OnSuspend();
    TutorialManager::getInstance().onApplicationBackground();
    // The server sends the schedules again.
    if (SyncedClass* schedules = SyncedData::FindClass("ChestSpenderSchedule"))
        schedules->_clearClass();
}

void GameFlowController::resume() {
    FullScreenSale::GetInstance().sent_impression_bi = false;
    needShowCoppa = true;
    SalesUtils::IsItemPopupFeatureActive(true);
    inResumeSync = true;
    needShowSales = true;
    PromotionController::resumeSyncNow();
    // Out of the resume itself.
    _timer = make<ZRTimer>(kResumeSyncDelay, [] {
        EmpireSpenderChest::AutoNewSynch();
        EmpireInventorySpenderChest::Invalidate();
        EmpireInventorySpenderChest::SyncPendingChests();
        EmpireInAppSale::scheduleSyncTimer();
    });
    startSubSession();
}

void GameFlowController::becomeActive() {
    TutorialManager& tutorial = TutorialManager::getInstance();
    tutorial.resetAllTime();
    tutorial.playTimeSinceStart = systemTime();
    if (!isSuspended)
        return log::info("Skip on active, this is not from Resume!");
    if (!tutorial.isActive() && !tutorial.startContextual())
        showCoppa();
    isSuspended = false;
}

void GameFlowController::onTutorialEnd() {
    if (isSuspended)
        return;
    if (!showCoppa())
        showSales(ShowSalesReason::TUTORIAL_COMPLETE);
}

bool GameFlowController::showCoppa() {
    if (!needShowCoppa)
        return false;
    // No first-time tutorial is left to play, so the contextual ones can come now.
    TutorialDownloadManager::getInstance().syncContextual();
    showSales(ShowSalesReason::TUTORIAL_COMPLETE);
    return true;
}

bool GameFlowController::showSales(ShowSalesReason reason) {
    needShowCoppa = false;
    if (!needShowSales || !salesSynced)
        return false;
    if (isNewUser) {
        if (TutorialManager::getInstance().disable_fte_sale() > 0 && reason == ShowSalesReason::TUTORIAL_COMPLETE) {
            needShowSales = false;
            salesSynced = false;
            return false;
        }
        PromotionController::tryToLaunchDelayedNewUserSale(static_cast<int>(reason));
        return false;
    }
    if (!PromotionController::launchLoginSale())
        return false;
    needShowSales = false;
    salesSynced = false;
    return true;
}

void GameFlowController::onSalesUpdated() {
    salesSynced = true;
    if (needShowCoppa || TutorialManager::getInstance().isActive()) {
        needShowSales = true;
        return;
    }
    showSales(ShowSalesReason::SALES_RECEIVED);
}

void GameFlowController::showStreakPopup() {
    LoginStreakPopupController::GetInstance().legacyLaunch();
}

} // namespace veldrane
