#pragma once

#include "base/Ref.h"

#include <vector>

namespace veldrane {

struct ExpectedChange;

/// The handle of an optimistic change, to be copied into the request's error callback. Dropping it leaves the expected
/// values until the server next speaks of the record.
class Expectation {
public:
    /// Takes the change back, unless the server has spoken of the record since. Safe to repeat.
    void revert() const;
    /// False when nothing was changed because the record refused.
    explicit operator bool() const { return !_changes.empty(); }

private:
    friend class SyncedClass;

    std::vector<Ref<ExpectedChange>> _changes;
};

} // namespace veldrane
