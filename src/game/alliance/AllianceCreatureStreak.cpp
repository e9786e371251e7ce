/*
 * Answers whether the alliance's current attack streak applies to a given tile, and computes the
 * bonus for a streak's length. WatchCurrent() has to run first, since it installs the listener
 * that makes arriving records current, and without a current record the streak is empty.
 */
#include "game/alliance/AllianceCreatureStreak.h"

#include "framework/data/SheetConstants.h"
#include "platform/app/ServerTime.h"

namespace veldrane {

namespace {

struct CurrentStreakWatch {
    Connection creation;
};

} // namespace

AllianceCreatureStreak::Streak AllianceCreatureStreak::getCurrentAttackStreak(const Fields& tile) {
    const Ref<AllianceCreatureStreak> streak = current();
    if (!streak)
        return {};
    const double time = streak->number("pve_streak_time"_k);
    // Province, creature and time must all fit. With the default timeout of 3600, a streak stamped
    // 10000 still counts at 13600 and has lapsed after that.
    if (tile.number("province_id"_k) != streak->number("pve_streak_province_id"_k) ||
        tile.number("creature_id"_k) != streak->number("pve_streak_creature_id"_k) ||
        time + getTimeout() < serverTime())
        return {};
    const int count = streak->integer("pve_streak"_k);
    return {count, count > 0 ? time : 0};
}

double AllianceCreatureStreak::getTimeout() {
    return SheetConstants::GetNumber("ALLIANCE", "PVE_ATTACK_STREAK_TIMEOUT", 3600);
}

double AllianceCreatureStreak::calcBonus(int count) {
    const double step = SheetConstants::GetNumber("ALLIANCE", "PVE_ATTACK_STREAK_BONUS_CALC_STEP", 0.15);
    const double growth = SheetConstants::GetNumber("ALLIANCE", "PVE_ATTACK_STREAK_BONUS_CALC_GROWTH", 0.01);
    // Closed form of the series: with the defaults, a count of 3 gives 3 * (0.30 + 0.02) / 2 =
    // 0.48, which is 0.15 + 0.16 + 0.17. A count of 0 gives 0.
    return count * (2 * step + growth * (count - 1)) / 2;
}

void AllianceCreatureStreak::WatchCurrent() {
    Runtime::get<CurrentStreakWatch>().creation =
        _addCreateListener([](AllianceCreatureStreak& streak) { setCurrent(Ref<AllianceCreatureStreak>(&streak)); });
}

} // namespace veldrane
