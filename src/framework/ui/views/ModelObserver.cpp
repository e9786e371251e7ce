/*
 * Pushes a computed value to a callback, once at the start and again on each signal from the data.
 * The base class does the computing and calling; the subclasses only choose what to listen to, a
 * synced record or one key of a watcher.
 */
#include "framework/ui/views/ModelObserver.h"

#include "framework/data/SyncedData.h"
#include "framework/data/Watcher.h"

namespace veldrane {

Connection ModelObserver::addListener(std::function<void(const Value&)> callback) {
    // Copies the compute function instead of capturing `this`, so the listener does not depend on
    // the observer staying alive.
    const auto update = [compute = _getCurrentValue, callback = std::move(callback)] { callback(compute()); };
    // Listening comes first, since an observable table may bring itself up to date for its first listener.
    Connection connection = _addListener(update);
    update();
    return connection;
}

SyncedDataModelObserver::SyncedDataModelObserver(Ref<SyncedData> record, std::function<Value()> getCurrentValue)
    : ModelObserver(std::move(getCurrentValue)), _record(std::move(record)) {}

Connection SyncedDataModelObserver::_addListener(std::function<void()> update) {
    return _record->_addUpdateListener(std::move(update));
}

WatcherModelObserver::WatcherModelObserver(const Ref<Watcher>& watcher, std::string key,
                                           std::function<Value(const Value&)> format)
    : ModelObserver([source = Weak<Watcher>(watcher), key, format = std::move(format)] {
          // The reference is weak because the watcher is given a listener that holds this
          // function; a strong one would let the watcher keep itself alive.
          const Value value = source.lock()->get(key);
          return format ? format(value) : value;
      }),
      _watcher(watcher), _key(std::move(key)) {}

Connection WatcherModelObserver::_addListener(std::function<void()> update) {
    return _watcher->addListener(_key, std::move(update));
}

} // namespace veldrane
