/*
 * Reads the current spender streak for display: milestones, score, times, chest and a progress
 * fraction. Each getter looks the streak up afresh and answers with 0, false or an empty value
 * when there is none. SpenderStreak::_update also passes new start and end times on to the
 * matching empire streak.
 */
#include "game/store/chests/SpenderStreak.h"

#include "platform/app/ServerTime.h"

namespace veldrane {

namespace {

double numberOfCurrent(Key key) {
    const Ref<EmpireSpenderStreak> streak = EmpireSpenderStreak::current();
    return streak ? streak->number(key) : 0;
}

} // namespace

int EmpireSpenderStreak::GetTotalMilestones() {
    return static_cast<int>(numberOfCurrent("steps"_k));
}

double EmpireSpenderStreak::GetNextMilestone() {
    return numberOfCurrent("next_milestone"_k);
}

double EmpireSpenderStreak::GetPrevMilestone() {
    return numberOfCurrent("prev_milestone"_k);
}

double EmpireSpenderStreak::GetScore() {
    return numberOfCurrent("score"_k);
}

bool EmpireSpenderStreak::IsComplete() {
    const Ref<EmpireSpenderStreak> streak = current();
    return streak && streak->flag("all_finished"_k);
}

double EmpireSpenderStreak::GetStartTs() {
    return numberOfCurrent("start_ts"_k);
}

double EmpireSpenderStreak::GetEndTs() {
    return numberOfCurrent("end_ts"_k);
}

Value EmpireSpenderStreak::GetChestContents() {
    const Ref<EmpireSpenderStreak> streak = current();
    const Value contents = streak ? streak->field("contents"_k) : Value();
    // Contents that are not a table become an empty list, so callers get a list even without a
    // streak.
    return contents.isTable() ? contents : Value::list();
}

std::string EmpireSpenderStreak::GetChestImage() {
    const Ref<EmpireSpenderStreak> streak = current();
    return streak ? streak->text("asset_name"_k) : std::string();
}

bool EmpireSpenderStreak::IsAvailable() {
    if (!current())
        return false;
    const double now = serverTime();
    // The end is exclusive: at end_ts itself the streak is no longer available.
    return GetStartTs() <= now && now < GetEndTs();
}

double EmpireSpenderStreak::GetProgress() {
    // With no current streak both milestones are 0, so the span is 0 and the test of current()
    // below keeps the bar empty.
    const double span = GetNextMilestone() - GetPrevMilestone();
    // Milestones that meet leave no span to divide: the bar is full once the score has reached them.
    if (span <= 0)
        return GetScore() >= GetNextMilestone() && current() ? 1.0 : 0.0;
    // Between 100 and 300 a score of 150 gives 50 / 200 = 0.25, and a score of 350 gives 1.25,
    // which is clamped to 1.
    return std::clamp((GetScore() - GetPrevMilestone()) / span, 0.0, 1.0);
}

bool SpenderStreak::_update(const Delta& what) {
    const Ref<EmpireSpenderStreak> streak = EmpireSpenderStreak::current();
    // Only the times present in the delta are passed on, so a change to one leaves the other as it
    // was.
    if (streak && streak->streak_id() == id()) {
        Value times = Value::map();
        if (what.has("start_ts"_k))
            times.set("start_ts"_k, what.number("start_ts"_k));
        if (what.has("end_ts"_k))
            times.set("end_ts"_k, what.number("end_ts"_k));
        if (!times.empty())
            streak->_applySingleUpdate(times);
    }
    return SyncedData::_update(what);
}

} // namespace veldrane
