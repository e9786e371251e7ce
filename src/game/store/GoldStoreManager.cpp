/*
 * Queues the sales that come into view and turns the queue into events on request. `beginVisit`
 * makes the uid that starts each impression uid, `setSortedSales` supplies the entries in which
 * `trackIndex` looks up positions, and `sendBiEvent` drains the queue. The two search reports use
 * none of this state.
 */
#include "game/store/GoldStoreManager.h"

#include "game/diagnostics/BIClientController.h"
#include "game/store/EmpireInAppSale.h"
#include "game/store/FavorView.h"
#include "platform/device/Digest.h"

namespace veldrane {

std::string GoldStoreManager::getImpressionUid(std::int64_t fpId) const {
    return _visit + "." + std::to_string(fpId);
}

void GoldStoreManager::beginVisit() {
    _visit = platform::makeUuid();
    _seen.clear();
    // Sales still queued are dropped here, so they have to be sent before the next visit begins.
    _pending.clear();
}

void GoldStoreManager::setSortedSales(const Value& entries) {
    _sorted = entries;
}

void GoldStoreManager::trackIndex(int position) {
    for (const Value& entry : _sorted.items()) {
        if (entry["ui_index"_k].integer() != position)
            continue;
        // The queue grows only when the id is new to `_seen`, so scrolling back to a sale adds
        // nothing.
        if (const Ref<EmpireInAppSale> sale = entry["sale"_k].as<EmpireInAppSale>();
            sale && _seen.insert(sale->fp_id()).second)
            _pending.push_back(sale->fp_id());
        return;
    }
}

void GoldStoreManager::sendBiEvent() {
    // The exchange empties the queue but leaves `_seen` alone, so a sale already sent is not
    // queued again in this visit.
    for (const std::int64_t fpId : std::exchange(_pending, {}))
        BIClientController::SendSaleEvent(
            BIClientController::kTypeGoldStoreShown, fpId, FavorView::kFormatTraditional,
            {.extras = {{"impression_uid", getImpressionUid(fpId)}, {"store_tab", _tab}}});
}

void GoldStoreManager::sendSearchBiEvent(const std::string& text) {
    BIClientController::SendGameEvent(
        BIClientController::kTypeGoldStoreShown,
        {.extras = {{"search_text", text}}, .referrer = BIClientController::kReferrerGoldStoreSearch});
}

void GoldStoreManager::sendContextualSearchEvent(const std::string& text, const std::string& uid) {
    BIClientController::SendGameEvent(BIClientController::kTypeGoldStoreShown,
                                      {.extras = {{"search_text", text}, {"search_uid", uid}},
                                       .referrer = BIClientController::kReferrerGoldStoreSearch});
}

} // namespace veldrane
