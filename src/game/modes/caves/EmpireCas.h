#pragma once

#include "framework/data/GameFeatureProvince.h"
#include "game/city/City.h"

namespace veldrane {

/// The casino.
class EmpireCas {
public:
    /// The server's switch, which is off until it says otherwise.
    static bool& enabled() { return Runtime::get<EmpireCas>()._enabled; }
    static bool IsEnabled() {
        return enabled() && GameFeatureProvince::isActive("CasFeature") && !City::current()->inSpecialEvent();
    }

private:
    bool _enabled = false;
};

} // namespace veldrane
