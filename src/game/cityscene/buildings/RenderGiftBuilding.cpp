#include "game/cityscene/buildings/RenderGiftBuilding.h"

#include "game/buildings/model/SyncedBuilding.h"
#include "game/cityscene/CityScene.h"
#include "game/quests/gifts/GlobalGiftController.h"
#include "game/quests/gifts/SecretGiftController.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"

#include <algorithm>
#include <utility>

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
    const std::optional<GlobalGift> gift = has_global_gift ? globalGifts.getGift() : std::nullopt;
    noticeEndOfShownGift(gift);
    // The kingdom learns once of each gift that the shrine puts before the player.
    if (gift && gift->globalgift_id != _displayedGlobalGift) {
        _displayedGlobalGift = gift->globalgift_id;
        _displayedGlobalGiftEnds = gift->ends;
        GlobalGiftController::displayGift(*gift);
        // The shrine looks again once the gift's time is over, so that it stops offering a gift that is gone.
        _globalGiftEnd = make<ZRTimer>(std::max(0.0, gift->ends - serverTime()) + 1, [this] { updateGiftStates(); });
    }

    const std::optional<SecretGift> secret = SecretGiftController::GetInstance().getActiveSecretGift();
    has_secret_gift = secret && secret->completion_time <= serverTime();
    setState(State::COLLECT, has_secret_gift);
}

void RenderGiftBuilding::noticeEndOfShownGift(const std::optional<GlobalGift>& shown) {
    if (_displayedGlobalGift == 0 || (shown && shown->globalgift_id == _displayedGlobalGift))
        return;
    const int gone = std::exchange(_displayedGlobalGift, 0);
    _globalGiftEnd.cancel();
    // A gift that was taken leaves before its time. One that ran out untaken: the kingdom hears that the player saw it
    // end.
    if (serverTime() > _displayedGlobalGiftEnds)
        GlobalGiftController::GetInstance().expirationNoticed(gone);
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
