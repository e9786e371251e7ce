#pragma once

#include "base/Value.h"

#include <cstdint>
#include <optional>
#include <set>

namespace veldrane {

/// The heroes counted in a cave, each user once.
class AlliancePrizeCavePlayerCountTracker : public Object {
public:
    bool isEqual(int other) const { return count == other; }
    /// The users of the entries that name one; nothing, and no change, without a list.
    std::optional<int> update(const Value& entries);
    int playerEnter(const Value& userId);
    int playerLeave(const Value& userId);

    int count = 0;
    std::set<std::int64_t> user_ids;
};

} // namespace veldrane
