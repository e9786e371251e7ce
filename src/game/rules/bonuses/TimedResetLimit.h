#pragma once

#include "framework/data/StaticData.h"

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

} // namespace veldrane
