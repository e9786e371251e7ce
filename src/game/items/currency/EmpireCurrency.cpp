/*
 * Gives access to the empire's currency balances by id or uid, and lets callers listen to one
 * currency's record.
 */
#include "game/items/currency/EmpireCurrency.h"

#include "framework/data/streams/ListenerHelper.h"
#include "game/items/currency/Currency.h"

namespace veldrane {

void EmpireCurrency::init() {
    write("id"_k, key());
    write("currency_type"_k, currency_type());
}

double EmpireCurrency::GetBalance(int currency_id) {
    const Ref<EmpireCurrency> record = Get(currency_id);
    // No record reads as a balance of 0.
    return record ? record->balance() : 0;
}

double EmpireCurrency::GetBalanceByUid(std::string_view uid) {
    const IDisplayable* currency = Currency::GetByUID(uid);
    return currency ? GetBalance(currency->id()) : 0;
}

Connection EmpireCurrency::RegisterListener(int currency_id, Listener<SyncedData&> listener) {
    // The record is looked up by id whenever getObj runs, so the listener holds no reference to a
    // particular record.
    return ListenerHelper::RegisterSyncedDataListener(
        Class(), {.getObj = [currency_id]() -> Ref<SyncedData> { return Get(currency_id); },
                  .listener = std::move(listener.call)});
}

} // namespace veldrane
