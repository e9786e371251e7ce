/*
 * Follows a batch of bundles from its arrival until the server is asked to remove it. A record
 * that arrives during startup waits for the fully-started notification, and later updates check
 * the state directly. Either way checkState shows the loading page or requests removal, and the
 * reply to that request opens the result popup.
 */
#include "game/items/EmpireBatchBundle.h"

#include "framework/net/NetController.h"
#include "framework/ui/widgets/Popup.h"
#include "game/app/StartupProgress.h"
#include "game/items/BaseBundle.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/research/LinearResearchBundle.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"

namespace veldrane {

void EmpireBatchBundle::init() {
    write("batch_bundle_id"_k, batch_bundle_id());
    _checkStateCallback = ZRNotificationCenter::GetInstance().addObserver(
        AppStartupManager::GAME_FULLY_STARTED_NOTIFICATION, guard([this] { checkState(); }));
}

bool EmpireBatchBundle::_update(const Delta& what) {
    if (!SyncedData::_update(what))
        return false;
    // Before startup is complete the observer from init covers this, so no popup opens too early.
    if (AppStartupManager::getGameFullyStarted())
        checkState();
    return true;
}

void EmpireBatchBundle::_delete() {
    _checkStateCallback.disconnect();
    SyncedData::_delete();
}

void EmpireBatchBundle::checkState() {
    const double idle = serverTime() - number("last_action_timestamp"_k);
    // With a last action at 1000, the batch counts as stuck from just after 1600, even if it never
    // completes.
    if (completed() || idle > STUCK_SECS)
        requestRemoval();
    else if (!std::exchange(_loadingPageShown, true))
        Popup::LoadModal("batch_bundle_request.rml", {{"empire_batch_bundle", this}});
}

void EmpireBatchBundle::requestRemoval() const {
    const FavorItem* item = FavorItem::Get(batch_bundle_id());
    // An item missing from the catalogue gives an empty map, so removal still goes ahead.
    const auto level = LinearResearchBundle::GetSingleLinearResearchData(item ? item->getBundleItems() : CountMap());
    NetController::GetInstance().netRequest(
        {.controller = "batch_bundle",
         .action = "remove_batch_bundle",
         .params = {{"batch_bundle_id", batch_bundle_id()}},
         .callback = [showResult = BaseBundle::GetItemUsedCallback(level)](const Value&) { showResult(); },
         ._noqueue = true});
}

} // namespace veldrane
