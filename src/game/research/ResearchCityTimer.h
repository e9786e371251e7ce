#pragma once

#include "base/NotBuilt.h"
#include "game/app/Globals.h"
#include "game/city/timers/CityTimerBase.h"
#include "game/city/timers/CityTimerConstant.h"
#include "game/research/EmpireResearch.h"

namespace veldrane {

class ResearchCityTimer final : public HelpableCityTimerBase {
public:
    using SyncClass = EmpireResearch;
    static constexpr std::string_view kName = "ResearchCityTimer";

    ResearchCityTimer(std::string timerKey, const Ref<Object>& timed)
        : HelpableCityTimerBase(std::move(timerKey), timed, g_kResearchHelp,
                                timed.as<EmpireResearch>()->research_id()) {}

    static bool CanSync(const Object&) {
        NOT_BUILT("ResearchCityTimer");
        return false;
    }
    std::string_view kindName() const override { return kName; }
    std::string_view type() const override { return CityTimerConstant::type::RESEARCH; }
};

} // namespace veldrane
