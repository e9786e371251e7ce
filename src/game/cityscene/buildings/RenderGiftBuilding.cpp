#include "game/cityscene/buildings/RenderGiftBuilding.h"

#include "game/buildings/model/SyncedBuilding.h"
#include "game/cityscene/CityScene.h"
#include "game/quests/gifts/GlobalGiftController.h"
#include "game/quests/gifts/SecretGiftController.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"

namespace veldrane {

void RenderGiftBuilding::init() {
    RenderBuilding::init();
    const Callback update = [this] { updateGiftStates(); };
    _giftListeners += SecretGiftController::GetInstance().on_update.addListener(update);
    _giftListeners +=
        platform::ZRNotificationCenter::GetInstance().addObserver(GlobalGiftController::kUpdateNotification, update);
}

void RenderGiftBuilding::updateStateArt(bool skipSetEmpty) {
    RenderBuilding::updateStateArt(skipSetEmpty);
    updateGiftStates();
}

void RenderGiftBuilding::updateGiftStates() {
    GlobalGiftController& globalGifts = GlobalGiftController::GetInstance();
    has_global_gift = globalGifts.getStatus() == GlobalGiftController::Status::Active;
    setState("CollectVessa", has_global_gift);
    // The kingdom learns once of each gift that the shrine puts before the player.
    if (const std::optional<GlobalGift> gift = has_global_gift ? globalGifts.getGift() : std::nullopt;
        gift && gift->globalgift_id != _displayedGlobalGift) {
        _displayedGlobalGift = gift->globalgift_id;
        GlobalGiftController::displayGift(*gift);
    }

    const std::optional<SecretGift> secret = SecretGiftController::GetInstance().getActiveSecretGift();
    has_secret_gift = secret && secret->completion_time <= serverTime();
    setState(State::COLLECT, has_secret_gift);
}

void RenderGiftBuilding::singleTap() {
    const Ref<SyncedBuilding> building = getSyncedBuilding();
    const bool handsOutGifts = !getCityScene()->isPlacing() && building && building->isValid();
    if (handsOutGifts && has_secret_gift)
        SecretGiftUiController::CollectGift();
    else if (handsOutGifts && has_global_gift)
        GlobalGiftUiController::CollectGift();
    else
        RenderBuilding::singleTap();
}

} // namespace veldrane
