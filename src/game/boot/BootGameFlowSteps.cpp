/*
 * Carries out the game flow's steps by passing each to the tutorial, the sales or the chests. The
 * flow decides when a step is due; two notifications go the other way and tell it that the
 * tutorial is ending or that the login sale has closed. The class holds no state of its own, as
 * what the steps change lives in the managers they call.
 */
#include "game/boot/BootGameFlowSteps.h"

#include "game/app/flow/GameFlowController.h"
#include "game/app/flow/GameFlowSteps.h"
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

namespace veldrane::BootGameFlowSteps {

namespace {

class Steps final : public GameFlowSteps {
public:
    // The first listener holds flow by reference, so the connections added to listeners must be
    // dropped before the controller goes. The second calls a static function and needs no such
    // care.
    void listen(GameFlowController& flow, Connections& listeners) override {
        ZRNotificationCenter& center = ZRNotificationCenter::GetInstance();
        listeners +=
            center.addObserver(TutorialManager::kNotificationTutorialEnding, [&flow] { flow.onTutorialEnd(); });
        listeners +=
            center.addObserver(PromotionController::LOGIN_SALE_CLOSED, [] { GameFlowController::showStreakPopup(); });
    }

    bool startTutorial() override { return TutorialManager::getInstance().startTutorial(); }
    bool startContextual() override { return TutorialManager::getInstance().startContextual(); }
    void syncContextualTutorials() override { TutorialDownloadManager::getInstance().syncContextual(); }

    void suspendTutorial() override {
        TutorialActionHandler::OnSuspend();
        TutorialManager::getInstance().onApplicationBackground();
    }

    // The start stamp is written after the reset, so it stands whatever the reset does to that
    // field. In the other order the reset could wipe it.
    void restartPlayTime() override {
        TutorialManager& tutorial = TutorialManager::getInstance();
        tutorial.resetAllTime();
        tutorial.frame().playTimeSinceStart = systemTime();
    }

    // The tutorial's setting is a number: 1 turns the sale off, 0 leaves it on.
    bool newPlayerSaleDisabled() const override { return TutorialManager::getInstance().disable_fte_sale() > 0; }

    void fetchChests() override {
        EmpireSpenderChest::AutoNewSynch();
        EmpireInventorySpenderChest::Initialize();
        EmpireInventory::CheckAndAwardNextSHLevelChest();
    }

    // The impression mark is cleared before the promotions sync, so a full-screen sale shown after
    // the resume can count as a new impression.
    void resumeSales() override {
        FullScreenSale::GetInstance().sent_impression_bi = false;
        SalesUtils::IsItemPopupFeatureActive(true);
        PromotionController::resumeSyncNow();
    }

    // Unlike fetchChests, which initialises the inventory chests, this drops what they hold as
    // current first and then syncs the pending ones.
    void resyncChestsAndSales() override {
        EmpireSpenderChest::AutoNewSynch();
        EmpireInventorySpenderChest::Invalidate();
        EmpireInventorySpenderChest::SyncPendingChests();
        EmpireInAppSale::scheduleSyncTimer();
    }

    void launchDelayedNewPlayerSale(int reason) override { PromotionController::tryToLaunchDelayedNewUserSale(reason); }
    bool launchLoginSale() override { return PromotionController::launchLoginSale(); }
    void showStreakPopup() override { LoginStreakPopupController::GetInstance().legacyLaunch(); }
};

} // namespace

void Install() {
    Runtime::install<GameFlowSteps, Steps>();
}

} // namespace veldrane::BootGameFlowSteps
