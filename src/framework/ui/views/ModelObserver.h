#pragma once

#include "base/Signal.h"
#include "base/Value.h"

namespace veldrane {

class SyncedData;
class Watcher;

/// A value computed from data that changes. Given to a view model's property, it keeps that property current for as
/// long as the model is bound.
class ModelObserver : public Object {
public:
    /// Calls back with the value now and after each change of the data.
    Connection addListener(std::function<void(const Value&)> callback);

protected:
    explicit ModelObserver(std::function<Value()> getCurrentValue) : _getCurrentValue(std::move(getCurrentValue)) {}

    virtual Connection _addListener(std::function<void()> update) = 0;

private:
    std::function<Value()> _getCurrentValue;
};

/// Follows the updates of one synced record.
class SyncedDataModelObserver final : public ModelObserver {
public:
    SyncedDataModelObserver(Ref<SyncedData> record, std::function<Value()> getCurrentValue);

private:
    Connection _addListener(std::function<void()> update) override;

    Ref<SyncedData> _record;
};

/// Follows one field of an observable table, as it is or through a formatter.
class WatcherModelObserver final : public ModelObserver {
public:
    WatcherModelObserver(const Ref<Watcher>& watcher, std::string key, std::function<Value(const Value&)> format = {});

private:
    Connection _addListener(std::function<void()> update) override;

    Ref<Watcher> _watcher;
    std::string _key;
};

} // namespace veldrane
