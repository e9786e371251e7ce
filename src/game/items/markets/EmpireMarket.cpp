/*
 * Finds the record of one black market and tells listeners when that record changes. Get takes the
 * province id first and the model id second, while the listener functions take the model first.
 * AddObjectListener and _update both name the notification through _GetListenerKey, and that
 * shared name is what joins them.
 */
#include "game/items/markets/EmpireMarket.h"

#include "platform/app/ZRNotificationCenter.h"

namespace veldrane {

Ref<EmpireMarketData> EmpireMarketData::GetCurrentAccessibleMarket() {
    for (const Ref<EmpireMarketData>& market : GetAll()) {
        if (market->entry_state() == EntryState::INSIDE)
            return market;
    }
    return {};
}

Ref<EmpireMarketData> EmpireMarketData::GetByTile(const Fields& tile) {
    return Get(tile.integer("province_id"_k), tile.integer("market_model_id"_k));
}

std::string EmpireMarketData::_GetListenerKey(int market_model_id, int province_id) {
    return MakeKey(kEmpireMarketDataChanged, market_model_id, province_id);
}

Connection EmpireMarketData::AddObjectListener(int market_model_id, int province_id, std::function<void()> listener) {
    return ZRNotificationCenter::GetInstance().addObserver(_GetListenerKey(market_model_id, province_id),
                                                           std::move(listener));
}

void EmpireMarketData::init() {
    write("province_id"_k, province_id());
    write("market_model_id"_k, market_model_id());
}

bool EmpireMarketData::_update(const Delta& what) {
    if (!SyncedData::_update(what))
        return false;
    // Only a record with two positive ids posts; for others the change still counts and true is
    // returned.
    if (market_model_id() > 0 && province_id() > 0)
        ZRNotificationCenter::GetInstance().post(_GetListenerKey(market_model_id(), province_id()));
    return true;
}

} // namespace veldrane
