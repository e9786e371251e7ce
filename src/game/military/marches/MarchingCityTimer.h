#pragma once

#include "game/city/timers/CityTimerBase.h"
#include "game/military/marches/Army.h"

namespace veldrane {

/// The timer bar's entry for one of the player's marches: where it heads, a speed-up while one may be used, the war
/// screen for a rally, the map for a missile, and the recall items for a cancel.
class MarchingCityTimer final : public SyncedDataCityTimerBase {
public:
    using SyncClass = Army;
    static constexpr std::string_view kName = "MarchingCityTimer";

    using SyncedDataCityTimerBase::SyncedDataCityTimerBase;

    /// A returning rally has no entry of its own: its troops come home in the armies of those who joined it.
    static bool CanSync(const Object& record);
    /// Shows the world map over the missile of that army, following it.
    static void GoToMissile(int cityId, int armyId);

    std::string_view kindName() const override { return kName; }
    std::string_view type() const override;
    std::string getIcon() const override;
    std::vector<DisplayText> getTimerTexts() const override;
    ButtonInfo getButtonInfo() const override;
    ClickResult clickHandler(const Ref<rml::Element>& v_button = {}) override;
    std::optional<StoreParams> getStoreParams() const override;
    void cancel() override;

private:
    Ref<Army> army() const { return data.as<Army>(); }
};

} // namespace veldrane
