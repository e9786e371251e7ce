#pragma once

#include "framework/data/Watcher.h"
#include "framework/data/streams/IPipe.h"

namespace veldrane {

/// The end of a chain, which keeps what reaches it in an observable table.
class Sink : public IPipe {
public:
    /// A text or a number; absent when the datum has none.
    using KeyOf = std::function<Value(const Value& datum)>;
    /// Whether `a` goes before `b`.
    using Order = std::function<bool(const Value& a, const Value& b)>;

    const Ref<Watcher>& getStorage() const { return _storage; }
    virtual bool isEmpty() const { return _storage->empty(); }

    /// Adds everything that the upstreams hold, without clearing first.
    void pullAll();
    void pullAll(Receiver receiver) override { pullUpstreams(receiver); }
    /// Removes the storage's listeners; what it holds stays.
    void shutdown() override { _storage->removeAllListeners(); }

    /// These three are refused.
    bool link(IPipe& downstream) override;
    bool unlink(IPipe& downstream) override;
    void disconnectAll() override;

    /// A binding reads `storage`.
    Value getField(Key key) const override;

private:
    Ref<Watcher> _storage = make<Watcher>();
};

/// A map from each datum's key, by default its field `key`, to the datum.
class KeySink : public Sink {
public:
    explicit KeySink(KeyOf keyOf = {}) : _keyOf(std::move(keyOf)) {}

    void add(const Value& datum) override;
    void remove(const Value& datum) override;

private:
    KeyOf _keyOf;
};

/// A sorted list, by default ascending. Data are equivalent when neither goes before the other.
class OrderedSink : public Sink {
public:
    struct Position {
        std::size_t index;
        bool equivalent;
    };

    /// With `isUnique`, a datum replaces an equivalent element; otherwise it goes in front of it.
    explicit OrderedSink(Order order = {}, bool isUnique = false);

    void add(const Value& datum) override;
    /// Removes every equivalent element.
    void remove(const Value& datum) override;
    /// The first element that does not go before the datum.
    Position _binarySearch(const Value& datum) const;

protected:
    virtual void removeAt(std::size_t index) { getStorage()->remove(index); }

private:
    Order _order;
    bool _isUnique;
};

/// A sorted list with one element for each key. A datum whose key is held takes that element's place, in order or not.
class OrderedKeySink : public OrderedSink {
public:
    explicit OrderedKeySink(Order order = {}, KeyOf keyOf = {})
        : OrderedSink(std::move(order)), _keyOf(std::move(keyOf)) {}

    void add(const Value& datum) override;
    void remove(const Value& datum) override;

private:
    void removeAt(std::size_t index) override;
    std::optional<std::size_t> positionOf(const std::string& key) const;

    KeyOf _keyOf;
    Table _elementsByKey;
};

/// One inner sink for each value of a grouping field. A group goes when its last datum does.
class SinkGroup : public Sink {
public:
    using MakeSink = std::function<Ref<Sink>(const Value& datum)>;

    SinkGroup(KeyOf groupOf, MakeSink makeSink) : _groupOf(std::move(groupOf)), _makeSink(std::move(makeSink)) {}

    void add(const Value& datum) override;
    void remove(const Value& datum) override;
    bool isEmpty() const override { return _sinkMap->empty(); }
    /// From group value to inner sink.
    const Ref<Watcher>& getSinkMap() const { return _sinkMap; }

private:
    KeyOf _groupOf;
    MakeSink _makeSink;
    Ref<Watcher> _sinkMap = make<Watcher>();
};

} // namespace veldrane
