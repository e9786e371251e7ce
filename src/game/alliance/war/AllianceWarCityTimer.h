#pragma once

#include "game/city/timers/CityTimerBase.h"

#include <array>

namespace veldrane {

class AllianceWar;

/// A rally of the alliance in which the player takes part, shown with the countdown of its phase.
class AllianceWarCityTimer final : public NotifSyncedCityTimerBase {
public:
    static constexpr std::string_view kName = "AllianceWarCityTimer";
    static constexpr std::array NotificationNames = {"AllianceWarBegan", "AllianceWarUpdate", "AllianceWarEnded",
                                                     "AllianceWarSlotUpdate", "AllianceWarListGet"};

    using NotifSyncedCityTimerBase::NotifSyncedCityTimerBase;

    static void Init();
    /// One timer for each rally that the player has joined.
    static void Refresh();
    /// False for a name it does not know; absent before the player's empire exists and for the whole list.
    static std::optional<bool> ProcessNotification(const Notification& note);
    static bool ShowTimer(const AllianceWar* war);

    std::string_view kindName() const override { return kName; }
    std::string_view type() const override;
    std::vector<DisplayText> getTimerTexts() const override;
    std::string getIcon() const override;
    ButtonInfo getButtonInfo() const override;
    ClickResult clickHandler(const Ref<rml::Element>& v_button = {}) override;
    void update(const Ref<Object>& timed) override;
    std::optional<StoreParams> getStoreParams() const override;

private:
    Ref<AllianceWar> war() const;
};

/// How this deployment prices the unlock of further rally places.
namespace AllianceWarCommissionVariant {
/// In the unlock item of the place's cost.
inline constexpr bool use_item_currency_type = true;
} // namespace AllianceWarCommissionVariant

} // namespace veldrane
