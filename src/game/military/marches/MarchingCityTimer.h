#pragma once

#include "base/NotBuilt.h"
#include "game/city/timers/CityTimerBase.h"
#include "game/city/timers/CityTimerConstant.h"
#include "game/military/marches/Army.h"

namespace veldrane {

class MarchingCityTimer final : public SyncedDataCityTimerBase {
public:
    using SyncClass = Army;
    static constexpr std::string_view kName = "MarchingCityTimer";

    using SyncedDataCityTimerBase::SyncedDataCityTimerBase;

    static bool CanSync(const Object&) {
        NOT_BUILT("MarchingCityTimer");
        return false;
    }
    std::string_view kindName() const override { return kName; }
    std::string_view type() const override { return CityTimerConstant::type::MARCH; }
};

} // namespace veldrane
