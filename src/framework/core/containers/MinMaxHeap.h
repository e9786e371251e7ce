#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace veldrane {

/// A binary heap. Entries that compare equal come out in no particular order.
template <class T> class MinMaxHeap {
public:
    /// Positive when `a` belongs nearer the top than `b`: `b.time - a.time` puts the earliest first.
    using Compare = std::function<double(const T& a, const T& b)>;

    explicit MinMaxHeap(Compare compareFn) : _compare(std::move(compareFn)) {}

    void insert(T data) {
        _entries.push_back(std::move(data));
        for (std::size_t at = _entries.size() - 1; at > 0;) {
            const std::size_t parent = (at - 1) / 2;
            if (_compare(_entries[parent], _entries[at]) > 0)
                break;
            std::swap(_entries[parent], _entries[at]);
            at = parent;
        }
    }

    const T* peekTop() const { return _entries.empty() ? nullptr : &_entries.front(); }

    std::optional<T> popTop() {
        if (_entries.empty())
            return std::nullopt;
        std::swap(_entries.front(), _entries.back());
        std::optional<T> top = std::move(_entries.back());
        _entries.pop_back();
        sinkTop();
        return top;
    }

    std::size_t size() const { return _entries.size(); }
    bool isEmpty() const { return _entries.empty(); }

private:
    void sinkTop() {
        for (std::size_t at = 0, child = 1; child < _entries.size(); at = child, child = 2 * at + 1) {
            // The children are weighed against each other, so a comparison that only answers -1, 0 or 1 works too.
            if (child + 1 < _entries.size() && _compare(_entries[child], _entries[child + 1]) <= 0)
                ++child;
            if (_compare(_entries[child], _entries[at]) <= 0)
                return;
            std::swap(_entries[at], _entries[child]);
        }
    }

    Compare _compare;
    std::vector<T> _entries;
};

} // namespace veldrane
