/*
 * Declares two pairs of city timers, one for healing and one for training, each with a base class
 * for troops and a final subclass for the wall. The subclasses change which jobs they accept,
 * their name and their speed-up item, and share the rest. CanSync and kName are static, so a
 * subclass hides them instead of overriding them, and the result depends on the class that the
 * caller names.
 */
#pragma once

#include "game/city/timers/CityTimerBase.h"
#include "game/city/timers/CityTimerConstant.h"
#include "game/city/timers/CityTimerVariant.h"

namespace veldrane {

// Declarations are enough here, as the header uses both types just in aliases and as Ref results.
class SyncedHealing;
class SyncedTraining;

/// Troops that are being healed.
class HealingCityTimer : public HelpableCityTimerBase {
public:
    using SyncClass = SyncedHealing;
    static constexpr std::string_view kName = "HealingCityTimer";

    HealingCityTimer(std::string timerKey, const Ref<Object>& timed);

    // Refuses jobs at the wall, which WallHealingCityTimer accepts.
    static bool CanSync(const Object& job);

    std::string_view kindName() const override { return kName; }
    std::string_view type() const override { return CityTimerConstant::type::HEAL; }
    std::vector<DisplayText> getTimerTexts() const override;
    std::string getIcon() const override { return std::string(CityTimerVariant::Icons::TRAIN); }
    std::optional<StoreParams> getStoreParams() const override;
    void cancel() override;

protected:
    // The one part of the store parameters that a subclass can replace.
    virtual std::string_view speedupItemType() const;

private:
    Ref<SyncedHealing> order() const;
};

/// Troops that are being trained in one of the three barracks.
class TrainingCityTimer : public SyncedDataCityTimerBase {
public:
    using SyncClass = SyncedTraining;
    static constexpr std::string_view kName = "TrainingCityTimer";

    using SyncedDataCityTimerBase::SyncedDataCityTimerBase;

    static bool CanSync(const Object& job);

    std::string_view kindName() const override { return kName; }
    std::string_view type() const override { return CityTimerConstant::type::TRAIN; }
    std::vector<DisplayText> getTimerTexts() const override;
    std::string getIcon() const override { return std::string(CityTimerVariant::Icons::TRAIN); }
    std::optional<StoreParams> getStoreParams() const override;
    void cancel() override;

protected:
    // Protected so that the wall timer can test its own location with the same check.
    static bool RunsAt(const Object& job, int location);
    virtual std::string_view speedupItemType() const;

private:
    Ref<SyncedTraining> order() const;
    std::optional<std::string> getMaxSpeedupTier() const override;
};

/// Traps that are being mended.
class WallHealingCityTimer final : public HealingCityTimer {
public:
    static constexpr std::string_view kName = "WallHealingCityTimer";

    using HealingCityTimer::HealingCityTimer;

    static bool CanSync(const Object& job);
    // Needed although the body matches the base's: there, kName means the base's constant, so
    // without this override the timer would report "HealingCityTimer".
    std::string_view kindName() const override { return kName; }

private:
    std::string_view speedupItemType() const override;
};

/// Traps that are being built.
class WallTrainingCityTimer final : public TrainingCityTimer {
public:
    static constexpr std::string_view kName = "WallTrainingCityTimer";

    using TrainingCityTimer::TrainingCityTimer;

    static bool CanSync(const Object& job);
    std::string_view kindName() const override { return kName; }

private:
    std::string_view speedupItemType() const override;
};

} // namespace veldrane
