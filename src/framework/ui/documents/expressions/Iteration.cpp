/*
 * Turns sources of several kinds into one list of keys and values, and can put that list in order.
 * `EntriesOf` tells tables, observable tables and existing iterations apart; `Sorted` builds on
 * it, so its result can be sorted again.
 */
#include "framework/ui/documents/expressions/Iteration.h"

#include "base/Sort.h"
#include "framework/data/WatcherModel.h"

namespace veldrane {

namespace {

std::vector<Iteration::Entry> collect(const ItemRange& items, const FieldRange& fields) {
    std::vector<Iteration::Entry> entries;
    // The key is computed from the size before the push, so three items get 1, 2 and 3.
    for (const Value& item : items)
        entries.push_back({entries.size() + 1, item});
    for (const auto& [key, value] : fields)
        entries.push_back({key, value});
    return entries;
}

/// Numeric keys come first, and by value: an id is a key in its decimal form.
bool isKeyBefore(const Value& a, const Value& b) {
    const std::optional<double> first = a.optionalNumber(), second = b.optionalNumber();
    if (first && second)
        return *first < *second;
    // When just one key is numeric, it goes first. The keys "b", "10" and "9" end up as "9", "10",
    // "b".
    return first || second ? first.has_value() : a.view() < b.view();
}

} // namespace

std::optional<std::vector<Iteration::Entry>> Iteration::EntriesOf(const Value& source) {
    if (source.isTable())
        return collect(source.items(), source.fields());
    if (const Ref<Watcher> watcher = watcherOf(source))
        return collect(watcher->items(), watcher->fields());
    if (const Ref<Iteration> iteration = source.as<Iteration>())
        return iteration->_entries;
    // An empty table gives an empty list instead, so callers can tell it from a value that has no
    // entries.
    return std::nullopt;
}

Ref<Iteration> Iteration::Sorted(const Value& source, const Value& less) {
    std::optional<std::vector<Entry>> entries = EntriesOf(source);
    if (!entries)
        return nullptr;
    // Sorts a copy, which leaves the source's order alone. Entries that compare equal keep their
    // order from the source.
    stableSort(*entries, [&](const Entry& a, const Entry& b) {
        return less.isFunction() ? less(a.value, b.value).truthy() : isKeyBefore(a.key, b.key);
    });
    return make<Iteration>(std::move(*entries));
}

Ref<Watcher> watcherOf(const Value& value) {
    if (!value.isObject())
        return nullptr;
    if (Ref<Watcher> watcher = value.as<Watcher>())
        return watcher;
    const Ref<WatcherModel> model = value.as<WatcherModel>();
    return model ? model->rows() : nullptr;
}

} // namespace veldrane
