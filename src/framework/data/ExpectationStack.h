#pragma once

#include "base/Value.h"

namespace veldrane {

class SyncedClass;

/// What one expectation asks of one record.
struct ExpectedChange final : Object {
    bool isRemoval() const { return !fields; }

    Weak<SyncedClass> owner;
    std::string key;
    Ref<Table> fields;
};

/// The expectations that stand on one record key, oldest first, over the values that the server left there.
class ExpectationStack final : public Object {
public:
    explicit ExpectationStack(bool recordExisted) : _recordExisted(recordExisted) {}

    /// `held` is the record's table before the change.
    void push(Ref<ExpectedChange> change, const Value& held);
    /// Adds fields to the newest change, so that they are taken back with it.
    void amend(const Value& fields, const Value& held);
    /// Returns whether the change was standing.
    bool remove(const ExpectedChange& change);
    bool empty() const { return _changes.empty(); }

    /// The server's values of all fields that were touched; absent for those that it never set.
    const std::vector<Field>& synced() const { return _synced; }
    /// The same fields with the standing changes laid over them.
    std::vector<Field> expected() const;
    bool expectsRecord() const { return empty() ? _recordExisted : !_changes.back()->isRemoval(); }

private:
    void remember(const Value& touched, const Value& held);
    void mergeAbandoned();

    bool _recordExisted;
    std::vector<Field> _synced;
    std::vector<Ref<ExpectedChange>> _changes;
};

} // namespace veldrane
