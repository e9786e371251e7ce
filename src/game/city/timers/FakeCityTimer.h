#pragma once

#include "game/city/timers/CityTimerBase.h"

#include <span>

namespace veldrane {

/// Stands in the bar for an idle queue, and leads the player to fill or unlock it.
class FakeCityTimer final : public CityTimerBase {
public:
    static constexpr std::string_view kName = "FakeCityTimer";
    static constexpr std::string_view BUILD = "BuildingCityTimer";
    static constexpr std::string_view RESEARCH = "ResearchCityTimer";
    static constexpr std::string_view TRAIN = "TrainingCityTimer";

    struct Definition {
        std::string_view category;
        std::string_view icon_name;
        std::string_view timer_text;
        bool (*is_feature_enabled)();
        bool (*is_locked)();
        void (*on_click)();
    };

    /// In the order of a fresh bar.
    static std::span<const Definition> FAKE_TIMER_DATA();

    explicit FakeCityTimer(const Definition& definition) : CityTimerBase({}, {}), _definition(definition) {}

    std::string_view kindName() const override { return kName; }
    /// The kind of timer that takes its place.
    std::string_view getCategory() const { return _definition.category; }
    bool isFeatureEnabled() const { return _definition.is_feature_enabled(); }
    bool isLocked() const { return _definition.is_locked(); }

    std::vector<DisplayText> getTimerTexts() const override { return {_definition.timer_text}; }
    std::string getIcon() const override { return std::string(_definition.icon_name); }
    ButtonInfo getButtonInfo() const override;
    ClickResult clickHandler(const Ref<rml::Element>& v_button = {}) override;

private:
    const Definition& _definition;
};

} // namespace veldrane
