#pragma once

#include "framework/data/StaticData.h"
#include "game/rules/bonuses/NamedBonusTarget.h"

namespace veldrane {

/// A number of uses that comes back after a while. A city buff counts the uses and runs the time.
class TimedResetLimit : public StaticRecord<TimedResetLimit> {
public:
    const std::string& getUid() const { return uid(); }
    double getMaxLimit() const { return number("max_limit"_k); }
    double getDurationSeconds() const { return number("duration_secs"_k); }
    std::string getBuffUid() const { return text("buff_uid"_k); }

    double getMaxLimitWithBonus() const;
    double getDurationSecondsWithBonus() const;
    double getRemainingDurationSeconds() const;
    double getTimesUsed() const;
    /// 0 once the buff has run out.
    double getActiveTimesUsed() const;
    /// Negative when the limit has fallen below the uses made.
    double getRemainingUsableCount() const { return getMaxLimitWithBonus() - getTimesUsed(); }
};

class TimedResetLimitTarget final : public StaticRecord<TimedResetLimitTarget, NamedBonusTarget> {
public:
    static constexpr std::string_view MAX_LIMIT_TARGET = "timed_reset_limit_max_limit";
    static constexpr std::string_view DURATION_TIME_TARGET = "timed_reset_limit_duration_time";
    static constexpr std::string_view TIMED_RESET_LIMIT_UID = "timed_reset_limit_uid";

    static BonusParams GetParams(const TimedResetLimit& limit);
    static double ApplyMaxLimitBonus(const BonusSource& source, const TimedResetLimit& limit);
    static double ApplyDurationBonus(const BonusSource& source, const TimedResetLimit& limit);
};

} // namespace veldrane
