/*
 * A training timer for jobs at the mercenary barracks, which keeps the base timer's behaviour and
 * changes only its kind name, icon and job test.
 */
#pragma once

#include "game/city/timers/TroopCityTimers.h"
#include "game/military/troops/Unit.h"

namespace veldrane {

class MercBarracksTrainingCityTimer final : public TrainingCityTimer {
public:
    static constexpr std::string_view kName = "MercBarracksTrainingCityTimer";

    using TrainingCityTimer::TrainingCityTimer;

    // The job's location alone decides.
    static bool CanSync(const Object& job) { return RunsAt(job, Unit::LocationId::MERC_BARRACK); }
    std::string_view kindName() const override { return kName; }
    std::string getIcon() const override { return "mercenary_train_icon.png"; }
};

} // namespace veldrane
