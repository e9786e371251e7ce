/*
 * Answers which login streak the popup should show and whether the streak data has to be fetched
 * again. GetAllByPriority collects the records that have a definition, and
 * GetHighestPriorityUnClaimed walks them in that order, using stepRewards to tell whether a step
 * still gives something. The two mark methods change a record locally, and a delta from the server
 * lifts the failed mark.
 */
#include "game/quests/gifts/UserLoginStreak.h"

#include "base/Sort.h"
#include "platform/app/ServerTime.h"

namespace veldrane {

CountMap UserLoginStreak::stepRewards(int step) const {
    const LoginStreak* definition = streak();
    // Steps count from 1 and the vector from 0: with three steps, step 3 reads index 2 and step 4
    // gives an empty map. The check for values below 1 must come before the cast to an unsigned
    // type.
    if (!definition || step < 1)
        return {};
    const std::vector<Fields> steps = definition->steps();
    return static_cast<std::size_t>(step) <= steps.size()
               ? steps[static_cast<std::size_t>(step) - 1].counts("rewards"_k)
               : CountMap{};
}

bool UserLoginStreak::_update(const Delta& what) {
    if (!SyncedData::_update(what))
        return false;
    // A failed claim blocks the streak only until the server's next accepted delta, after which it
    // can be due again.
    if (what.isFromServer())
        _claimFailed = false;
    return true;
}

void UserLoginStreak::markClaim() {
    _values.set("claimed"_k, 1);
    _applySingleUpdate(true);
}

void UserLoginStreak::markClaimFailed() {
    _claimFailed = true;
    _applySingleUpdate(true);
}

std::vector<Ref<UserLoginStreak>> UserLoginStreak::GetAllByPriority() {
    std::vector<Ref<UserLoginStreak>> all;
    for (const Ref<UserLoginStreak>& record : GetAll()) {
        if (record->streak())
            all.push_back(record);
    }
    stableSort(all, [](const Ref<UserLoginStreak>& a, const Ref<UserLoginStreak>& b) {
        return a->streak()->priority() < b->streak()->priority();
    });
    return all;
}

UserLoginStreak::Pick UserLoginStreak::GetHighestPriorityUnClaimed(bool checkNextDay) {
    Pick pick{.streaks = GetAllByPriority()};
    // Asks the unfiltered list, so records that merely have no definition do not count as missing
    // data.
    pick.needsRefresh = GetAll().empty();
    for (const Ref<UserLoginStreak>& record : pick.streaks) {
        // A step past the last one has no rewards, which keeps a finished streak from being shown.
        const bool due =
            !record->isClaimed() && !record->claimFailed() && !record->stepRewards(record->streak_step()).empty();
        if (due && !pick.shown)
            pick.shown = record;
        if (checkNextDay && record->isClaimed() && record->next_ts() > 0 && record->next_ts() <= serverTime())
            pick.needsRefresh = true;
    }
    return pick;
}

} // namespace veldrane
