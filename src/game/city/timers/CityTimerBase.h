#pragma once

#include "base/NotBuilt.h"
#include "base/Value.h"

namespace veldrane {

/// One entry of the city's timer bar.
class CityTimerBase : public Object {
public:
    virtual bool canHelp() const { return false; }
    void clickHandler() { NOT_BUILT("CityTimerBase::clickHandler"); }

    /// The job that it times.
    Value data;
    double start_time = 0;
    double end_time = 0;
};

} // namespace veldrane
