#pragma once

#include "game/city/timers/CityTimerBase.h"
#include "game/city/timers/CityTimerConstant.h"
#include "platform/app/ZRTimer.h"

namespace veldrane {

class SyncedBuilding;

/// A building that is going up, being upgraded or coming down.
class BuildingCityTimer final : public HelpableCityTimerBase {
public:
    using SyncClass = SyncedBuilding;
    static constexpr std::string_view kName = "BuildingCityTimer";

    BuildingCityTimer(std::string timerKey, const Ref<Object>& timed);

    std::string_view kindName() const override { return kName; }
    std::string_view type() const override { return CityTimerConstant::type::BUILD; }
    std::vector<DisplayText> getTimerTexts() const override;
    std::string getIcon() const override { return "build_icon.png"; }
    ButtonInfo getButtonInfo() const override;
    ClickResult clickHandler(const Ref<rml::Element>& v_button = {}) override;
    void update(const Ref<Object>& timed) override;
    void destroy() override;
    std::optional<StoreParams> getStoreParams() const override;
    void cancel() override;

    Ref<SyncedBuilding> building() const;

    /// Whether the rest of the job can be skipped for nothing.
    bool free = false;

private:
    std::optional<std::string> getMaxSpeedupTier() const override;

    ScopedTimer free_update_timer;
};

} // namespace veldrane
