/*
 * Ties a listener to a record that may appear, vanish and appear again. An attempt to attach is
 * made at registration and after each batch of the class, through one shared object that the class
 * listener owns.
 */
#include "framework/data/streams/ListenerHelper.h"

#include "base/Log.h"
#include "framework/data/SyncedData.h"

namespace veldrane::ListenerHelper {

namespace {

/// Owned by its class listener, and so by the caller's Connection.
class PendingListener final : public Object {
public:
    explicit PendingListener(ListenerData data) : _data(std::move(data)) {}

    // A live record is kept as it is. When there is none, or it was deleted, `getObj` is asked
    // again, and a null answer leaves the next batch to retry.
    void tryAttach(bool triggerOnAdd) {
        if (_record && !_record->isDeleted())
            return;
        _record = _data.getObj();
        if (!_record)
            return;
        _listening = _record->_addUpdateListener(_data.listener);
        if (triggerOnAdd)
            _data.listener(*_record);
    }

private:
    ListenerData _data;
    Ref<SyncedData> _record;
    Connection _listening;
};

} // namespace

Connection RegisterSyncedDataListener(SyncedClass& model, ListenerData listenerData) {
    if (!ValidateListenerData(listenerData))
        return {};
    const Ref<PendingListener> pending = make<PendingListener>(std::move(listenerData));
    // A record that exists already is attached without a call; only one found by a later batch is
    // reported at once.
    pending->tryAttach(false);
    return model._addClassListener([pending] { pending->tryAttach(true); });
}

bool ValidateListenerData(const ListenerData& listenerData) {
    if (!listenerData.getObj) {
        log::warning("Invalid argument for listenerData getObj.");
        return false;
    }
    if (!listenerData.listener) {
        log::warning("Invalid argument for listenerData listener.");
        return false;
    }
    return true;
}

} // namespace veldrane::ListenerHelper
