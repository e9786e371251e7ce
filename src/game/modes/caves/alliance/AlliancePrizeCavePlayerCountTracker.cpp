/*
 * Keeps the distinct user ids of a cave and a count equal to the size of that set. update()
 * rebuilds both from a list, while playerEnter() and playerLeave() adjust them one user at a time.
 */
#include "game/modes/caves/alliance/AlliancePrizeCavePlayerCountTracker.h"

namespace veldrane {

std::optional<int> AlliancePrizeCavePlayerCountTracker::update(const Value& entries) {
    if (!entries.isTable())
        return std::nullopt;
    user_ids.clear();
    for (const Value& entry : entries.items()) {
        if (entry["user_id"_k].isPresent())
            user_ids.insert(entry["user_id"_k].integer64());
    }
    count = static_cast<int>(user_ids.size());
    return count;
}

int AlliancePrizeCavePlayerCountTracker::playerEnter(const Value& userId) {
    // A repeated enter inserts nothing and leaves count alone.
    if (userId.isPresent() && user_ids.insert(userId.integer64()).second)
        ++count;
    return count;
}

int AlliancePrizeCavePlayerCountTracker::playerLeave(const Value& userId) {
    if (userId.isPresent() && user_ids.erase(userId.integer64()) > 0)
        --count;
    return count;
}

} // namespace veldrane
