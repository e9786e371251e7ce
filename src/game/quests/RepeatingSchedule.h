#pragma once

#include "framework/data/StaticData.h"

namespace veldrane {

/// A time window that opens at `start_time` for `duration` seconds, again every `repeat_interval` until
/// `termination_time`. The server answers with the same rules, boundaries included.
class RepeatingSchedule final : public StaticRecord<RepeatingSchedule> {
public:
    static constexpr std::string_view kEverydayUid = "repeating_everyday";
    /// While on, every schedule is always active and never expires.
    static constexpr std::string_view QAEnableAllScheduleFG = "QAEnableAllRepeatingScheduleFeature";

    bool isActiveNow(double time) const;
    /// From 0; times before the start count 0.
    int getRepeatCounter(double time) const;
    double getStartTimeWithCounter(int counter) const;
    double getExpirationTimeWithCounter(int counter) const;
    /// The end of the window of the repetition in which the time lies; 0 when there is none.
    double getExpirationTime(double time) const;
    double getExpirationTime() const;
    /// Until that end as of now; -1 for never.
    double getRemainingTime() const;
    bool isNeverExpire() const;
    /// From now to the start of the next repetition.
    double getTimeLeftToEnd() const;
    /// 0 when there is none.
    double getNextStartTime() const;
    RequirementAnswer meetsRequirement(double requirement) const override;

private:
    double start() const { return number("start_time"_k); }
    double duration() const { return number("duration"_k); }
    double interval() const { return number("repeat_interval"_k); }
    double termination() const { return number("termination_time"_k); }
};

} // namespace veldrane
