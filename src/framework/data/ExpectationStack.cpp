/*
 * Keeps the server's values of the touched fields beneath a list of optimistic changes. push and
 * amend save what was held before a field is first touched, and expected replays the standing
 * changes over it, so a change can be removed from the middle.
 */
#include "framework/data/ExpectationStack.h"

#include <algorithm>

namespace veldrane {

void ExpectationStack::push(Ref<ExpectedChange> change, const Value& held) {
    mergeAbandoned();
    // A removal touches every field the record holds, so all of them are saved.
    remember(change->isRemoval() ? held : Value(change->fields), held);
    _changes.push_back(std::move(change));
}

void ExpectationStack::amend(const Value& fields, const Value& held) {
    if (empty() || _changes.back()->isRemoval())
        return;
    remember(fields, held);
    _changes.back()->fields->merge(*fields.table());
}

bool ExpectationStack::remove(const ExpectedChange& change) {
    return std::erase(_changes, &change) > 0;
}

std::vector<Field> ExpectationStack::expected() const {
    std::vector<Field> result = _synced;
    for (const Ref<ExpectedChange>& change : _changes) {
        for (auto& [key, value] : result) {
            if (change->isRemoval())
                value = {};
            else if (const Value* wanted = change->fields->find(key))
                value = *wanted;
        }
    }
    return result;
}

void ExpectationStack::remember(const Value& touched, const Value& held) {
    for (const auto& [key, value] : touched.fields()) {
        // Only the first touch counts, since later held values already contain expectations: with
        // 100 from the server, then 80 and 60 expected, 100 stays saved.
        if (std::ranges::find(_synced, key, &Field::key) == _synced.end())
            _synced.push_back({key, held[key]});
    }
}

/// A change whose handles are all gone can never be taken back alone, so neighbours of that kind become one.
void ExpectationStack::mergeAbandoned() {
    for (std::size_t i = _changes.size(); i-- > 1;) {
        ExpectedChange& older = *_changes[i - 1];
        const ExpectedChange& newer = *_changes[i];
        // A use count of 1 means that only this stack holds the change. Fields set after a removal
        // stay separate, because a merged change could not also clear the other fields.
        if (older.useCount() > 1 || newer.useCount() > 1 || (older.isRemoval() && !newer.isRemoval()))
            continue;
        if (newer.isRemoval())
            older.fields.reset();
        else
            older.fields->merge(*newer.fields);
        _changes.erase(_changes.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

} // namespace veldrane
