#pragma once

#include "base/FunctionRef.h"

#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

namespace veldrane {

/// The positions 0 to `count` - 1 in sorted order.
std::vector<std::size_t> sortedOrder(std::size_t count, FunctionRef<bool(std::size_t, std::size_t)> less);

/// The merge of sortedOrder() on `count` items of `size` bytes each, moved in place byte by byte.
void mergeSortBytes(void* items, std::size_t count, std::size_t size, FunctionRef<bool(const void*, const void*)> less);

/// The same order as stableSort(), for plain values. It moves the items themselves through each pass rather than
/// looking them up by position, so that a long sort reads its memory in sequence.
template <class T, class Less> void stableSortValues(std::vector<T>& items, Less&& less) {
    static_assert(std::is_trivially_copyable_v<T>);
    mergeSortBytes(items.data(), items.size(), sizeof(T), [&](const void* a, const void* b) -> bool {
        return less(*static_cast<const T*>(a), *static_cast<const T*>(b));
    });
}

/// A stable merge sort that gives some permutation for any comparer, a strict weak order or not.
template <class T, class Less> void stableSort(std::vector<T>& items, Less&& less) {
    const auto lessAt = [&](std::size_t a, std::size_t b) -> bool { return less(items[a], items[b]); };
    std::vector<T> sorted;
    sorted.reserve(items.size());
    for (const std::size_t position : sortedOrder(items.size(), lessAt))
        sorted.push_back(std::move(items[position]));
    items = std::move(sorted);
}

template <class T> void stableSort(std::vector<T>& items) {
    stableSort(items, [](const T& a, const T& b) { return a < b; });
}

/// Sorts by a key, ascending: `sortBy(rows, [](const Row& row) { return row.priority; })`.
template <class T, class KeyOf> void sortBy(std::vector<T>& items, KeyOf&& keyOf) {
    stableSort(items, [&](const T& a, const T& b) { return keyOf(a) < keyOf(b); });
}

} // namespace veldrane
