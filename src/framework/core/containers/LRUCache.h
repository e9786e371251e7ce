#pragma once

#include "framework/core/containers/Queue.h"

#include <map>

namespace veldrane {

/// A small cache that drops the key added longest ago. Reading a key does not refresh it.
template <class Key, class T> class LRUCache {
public:
    using Map = std::map<Key, T, std::less<>>;

    explicit LRUCache(std::size_t size) : _capacity(std::max<std::size_t>(size, 1)) {}

    void add(Key key, T value) {
        if (!_order.popValue(key) && _order.size() == _capacity)
            _values.erase(*_order.dequeue());
        _order.enqueue(key);
        _values.insert_or_assign(std::move(key), std::move(value));
    }

    void remove(const Key& key) {
        if (const auto held = _order.popValue(key))
            _values.erase(*held);
    }

    const T* getValue(const Key& key) const {
        const auto found = _values.find(key);
        return found == _values.end() ? nullptr : &found->second;
    }

    const Map& getValues() const { return _values; }

private:
    std::size_t _capacity;
    Queue<Key> _order;
    Map _values;
};

} // namespace veldrane
