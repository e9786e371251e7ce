#pragma once

#include "base/NotBuilt.h"
#include "game/city/timers/CityTimerBase.h"
#include "game/city/timers/CityTimerConstant.h"

#include <array>

namespace veldrane {

/// An attack of the alliance in which the player takes part.
class AllianceWarCityTimer final : public NotifSyncedCityTimerBase {
public:
    static constexpr std::string_view kName = "AllianceWarCityTimer";
    static constexpr std::array NotificationNames = {"AllianceWarBegan", "AllianceWarUpdate", "AllianceWarEnded",
                                                     "AllianceWarSlotUpdate", "AllianceWarListGet"};

    using NotifSyncedCityTimerBase::NotifSyncedCityTimerBase;

    static void ProcessNotification(const Notification&) { NOT_BUILT("AllianceWarCityTimer"); }
    std::string_view kindName() const override { return kName; }
    std::string_view type() const override { return CityTimerConstant::type::ALLIANCEWAR; }
};

} // namespace veldrane
