#pragma once

#include "base/Value.h"

namespace veldrane {

class Watcher;

/// Keys and values in an order of their own: what a function returns to be the source of a "qd-repeat".
class Iteration final : public Object {
public:
    struct Entry {
        Value key;
        Value value;
    };

    explicit Iteration(std::vector<Entry> entries) : _entries(std::move(entries)) {}

    /// The entries of a table, an observable table or an iteration; items come first, with keys from 1. Nothing for
    /// any other value.
    static std::optional<std::vector<Entry>> EntriesOf(const Value& source);
    /// Ordered by key, or by a function that compares two values. Empty when the source has no entries to give.
    static Ref<Iteration> Sorted(const Value& source, const Value& less);

private:
    std::vector<Entry> _entries;
};

/// The observable table that a value is or, for a `WatcherModel`, stands for.
Ref<Watcher> watcherOf(const Value& value);

} // namespace veldrane
