#pragma once

#include "framework/data/SyncedClass.h"
#include "framework/data/Watcher.h"
#include "framework/data/streams/Pipe.h"

namespace veldrane {

/// The head of a chain, over the items and field values of a table. It listens to nothing.
class Source : public Pipe {
public:
    explicit Source(Value storage = {}) : _storage(std::move(storage)) {}

    void pullAll(Receiver receiver) override;
    /// Pushes everything that a pull would yield.
    void sendAll();

    /// These three are refused.
    void _connectUp(IPipe& upstream) override;
    void add(const Value& datum) override;
    void remove(const Value& datum) override;

private:
    Value _storage;
};

/// The values of an observable table, and each later change of them. A value stored in place of another is only added.
class WatcherSource : public Source {
public:
    /// Makes the datum from a value and its key, which is a field's name or an item's index. Absent drops it.
    using EntryMapping = std::function<Value(const Value& value, const Value& key)>;

    explicit WatcherSource(Ref<Watcher> watcher, EntryMapping mapping = {});

    void pullAll(Receiver receiver) override;
    void shutdown() override { _listening.disconnect(); }

private:
    Value datumOf(const Value& value, const Value& key) const;
    void onChange(const Watcher::Change& change);

    Ref<Watcher> _watcher;
    EntryMapping _entryMapping;
    Connection _listening;
};

/// The records of a synced class, and each later creation, change and deletion.
class SyncedDataSource : public Source {
public:
    explicit SyncedDataSource(SyncedClass& model);

    void pullAll(Receiver receiver) override;
    void shutdown() override { _listening.disconnect(); }

private:
    Ref<SyncedClass> _model;
    Connection _listening;
};

} // namespace veldrane
