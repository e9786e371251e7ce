#pragma once

#include "base/Value.h"

#include <array>
#include <optional>
#include <string>

namespace veldrane {

/// The sheet constants of the alliance cave, read once, when the mode is first used; a missing key takes its default.
struct AlliancePrizeCaveSettings {
    using Vector = std::array<double, 3>;

    Vector CAM_POSITION{80, 200, 700};
    Vector CAM_LOOK_AT{0, 150, 0};
    Value CAM_VIEW_ANGLE = 45;
    double HERO_FORWARD_Z = 300;
    double HERO_FORWARD_X = 30;
    double HERO_SPEED = 200;
    double MAP_FORWARD_SPEED = 1000;
    double MAP_FORWARD_DELAY = 1;
    double DAMAGED_TEXT_Y = 250;
    double OTHER_TEXT_Y = 200;
    double DEFAULT_HERO_ATTACK_LANDING_TIME = 0.3;
    double ACTION_INTERVAL_SAME_GROUP = 0.2;
    double ACTION_END_TIME_WITHOUT_MONSTER = 1.5;
    double ACTION_END_TIME_WITH_MONSTER = 2.5;
    double DEFAULT_MONSTER_ATTACK_LANDING_TIME = 0.8;
    std::optional<std::string> FADEOUT_FX;
    double FADEOUT_FX_Y = 50;
    double FADEOUT_DURATION = 1;

    static const AlliancePrizeCaveSettings& Get();
    /// These two are read each time: a round's length and its lockout before the end.
    static std::optional<double> SecondsPerRound();
    static std::optional<double> RoundLockoutSeconds();
    /// "x,y,z"; a text of another shape logs a warning and gives nothing.
    static std::optional<Vector> ParseVector(std::string_view text);

    static constexpr std::string_view kNamespace = "ALLIANCE_PRIZE_CAVE";
};

} // namespace veldrane
