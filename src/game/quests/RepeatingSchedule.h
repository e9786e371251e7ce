#pragma once

#include "framework/data/StaticData.h"

namespace veldrane {

/// A row of time windows.
class RepeatingSchedule final : public StaticRecord<RepeatingSchedule> {
public:
    /// The end of the window in which that time lies; 0 when there is none.
    double getExpirationTime(double time) const;
};

} // namespace veldrane
