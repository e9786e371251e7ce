/*
 * Joins a limit's static row with the city buff that counts its uses. The buff uid in the row
 * leads to the buff definition, whose id leads to the city's counter. Maximum and duration come
 * from the row and pass through the city's bonuses, while uses and time left come from the
 * counter.
 */
#include "game/city/buffs/TimedResetLimit.h"

#include "game/city/City.h"
#include "game/city/buffs/CityBuff.h"
#include "game/rules/bonuses/NamedBonus.h"

#include <cmath>

namespace veldrane {

namespace {

Ref<CityBuff> counterOf(const TimedResetLimit& limit) {
    const Buff* buff = Buff::GetByUID(limit.getBuffUid());
    // Null when the definition is unknown or the city has no such buff; the callers read both as 0
    // uses and 0 seconds.
    return buff ? CityBuff::GetByBuffId(buff->id()) : nullptr;
}

} // namespace

double TimedResetLimit::getMaxLimitWithBonus() const {
    const Ref<City> city = City::current();
    return city ? TimedResetLimitTarget::ApplyMaxLimitBonus(*city, *this) : 0;
}

double TimedResetLimit::getDurationSecondsWithBonus() const {
    const Ref<City> city = City::current();
    return city ? TimedResetLimitTarget::ApplyDurationBonus(*city, *this) : 0;
}

double TimedResetLimit::getRemainingDurationSeconds() const {
    const Ref<CityBuff> counter = counterOf(*this);
    return counter ? std::max(0.0, counter->getDuration()) : 0;
}

double TimedResetLimit::getTimesUsed() const {
    const Ref<CityBuff> counter = counterOf(*this);
    // Unlike getActiveTimesUsed, this still reports the uses of a counter that is no longer
    // active.
    return counter ? counter->getTimesUsed() : 0;
}

double TimedResetLimit::getActiveTimesUsed() const {
    const Ref<CityBuff> counter = counterOf(*this);
    return counter && counter->isActive() ? counter->getTimesUsed() : 0;
}

BonusParams TimedResetLimitTarget::GetParams(const TimedResetLimit& limit) {
    return {{TIMED_RESET_LIMIT_UID, limit.getUid()}};
}

double TimedResetLimitTarget::ApplyMaxLimitBonus(const BonusSource& source, const TimedResetLimit& limit) {
    // Fractions are dropped after the bonuses, so 5.75 allows 5 uses.
    return std::floor(NamedBonus::ApplyDynamicBonuses(source, limit.getMaxLimit(), MAX_LIMIT_TARGET, GetParams(limit)));
}

double TimedResetLimitTarget::ApplyDurationBonus(const BonusSource& source, const TimedResetLimit& limit) {
    return std::floor(
        NamedBonus::ApplyDynamicBonuses(source, limit.getDurationSeconds(), DURATION_TIME_TARGET, GetParams(limit)));
}

} // namespace veldrane
