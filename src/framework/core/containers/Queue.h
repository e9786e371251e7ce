#pragma once

#include "base/Log.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <utility>

namespace veldrane {

/// A double-ended queue whose pops report an empty queue instead of being undefined.
template <class T> class Queue {
public:
    void pushLeft(T value) { _entries.push_front(std::move(value)); }
    void pushRight(T value) { _entries.push_back(std::move(value)); }
    void enqueue(T value) { pushRight(std::move(value)); }

    std::optional<T> popLeft() { return expectEntry() ? take(_entries.begin()) : std::nullopt; }
    std::optional<T> popRight() { return expectEntry() ? take(_entries.end() - 1) : std::nullopt; }
    std::optional<T> dequeue() { return popLeft(); }

    /// Removes the leftmost entry that equals `value`.
    std::optional<T> popValue(const T& value) {
        const auto found = std::find(_entries.begin(), _entries.end(), value);
        return found != _entries.end() ? take(found) : std::nullopt;
    }

    const T* peekLeft() const { return isEmpty() ? nullptr : &_entries.front(); }
    const T* peekRight() const { return isEmpty() ? nullptr : &_entries.back(); }
    const T* peek() const { return peekLeft(); }

    std::size_t size() const { return _entries.size(); }
    bool isEmpty() const { return _entries.empty(); }
    auto begin() const { return _entries.begin(); }
    auto end() const { return _entries.end(); }

private:
    bool expectEntry() const {
        if (isEmpty())
            log::error("list is empty");
        return !isEmpty();
    }

    std::optional<T> take(typename std::deque<T>::iterator position) {
        std::optional<T> value = std::move(*position);
        _entries.erase(position);
        return value;
    }

    std::deque<T> _entries;
};

} // namespace veldrane
