/*
 * Starts chains from a plain table, an observable table or a synced class. A pull reads the
 * current contents, and `sendAll` pushes that same pull downstream. The observable sources also
 * push each later change, using the inherited `_add` and `_remove` because the public `add` and
 * `remove` are refused here.
 */
#include "framework/data/streams/Source.h"

#include "base/Log.h"
#include "framework/data/SyncedData.h"

namespace veldrane {

namespace {

void refuse() {
    log::error("No IMPL.");
}

} // namespace

void Source::pullAll(Receiver receiver) {
    for (const Value& item : _storage.items())
        receiver(item);
    for (const auto& [key, value] : _storage.fields())
        receiver(value);
}

void Source::sendAll() {
    const Ref<Source> alive(this);
    // The pull is virtual, so a subclass sends its own contents, mapped as in any other pull.
    pullAll([this](const Value& datum) { _add(datum); });
}

void Source::_connectUp(IPipe&) {
    refuse();
}

void Source::add(const Value&) {
    refuse();
}

void Source::remove(const Value&) {
    refuse();
}

// The listener captures `this`. `_listening` is declared last, so it is set up after the members
// that `onChange` uses and destroyed before them.
WatcherSource::WatcherSource(Ref<Watcher> watcher, EntryMapping mapping)
    : _watcher(std::move(watcher)), _entryMapping(std::move(mapping)),
      _listening(_watcher->addListener([this](const Watcher::Change& change) { onChange(change); })) {}

void WatcherSource::pullAll(Receiver receiver) {
    const auto yield = [&](const Value& value, const Value& key) {
        if (const Value datum = datumOf(value, key))
            receiver(datum);
    };
    for (std::size_t index = 0; index < _watcher->size(); ++index)
        yield(_watcher->at(index), index);
    for (const auto& [key, value] : _watcher->fields())
        yield(value, key);
}

Value WatcherSource::datumOf(const Value& value, const Value& key) const {
    return _entryMapping ? _entryMapping(value, key) : value;
}

void WatcherSource::onChange(const Watcher::Change& change) {
    const Value key = change.operation == Watcher::OperationSet ? Value(change.key) : Value(change.index);
    const bool stored = change.value.isPresent();
    // A removal carries no new value, so the old one is mapped to tell the sinks what to drop.
    // Clearing field `a` that held 5 maps 5 with key `a` and removes the result.
    const Value datum = datumOf(stored ? change.value : change.old, key);
    if (datum && stored)
        _add(datum);
    else if (datum)
        _remove(datum);
}

// A notice without a record reports a deletion, and `deleted` is then what goes downstream.
SyncedDataSource::SyncedDataSource(SyncedClass& model)
    : _model(&model), _listening(model._addListener([this](const SyncedClass::Notice& notice) {
          if (notice.record)
              _add(notice.record);
          else
              _remove(notice.deleted);
      })) {}

void SyncedDataSource::pullAll(Receiver receiver) {
    for (const Ref<SyncedData>& record : _model->GetAll())
        receiver(record);
}

} // namespace veldrane
