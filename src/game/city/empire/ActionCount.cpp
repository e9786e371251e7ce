/*
 * Limits how often an action is done in windows laid end to end from a start time. The static
 * record supplies the limit and the window, and the player's counter is held against them. A
 * stored count is valid only while its last action falls in the current window, so nothing has to
 * reset it when a window ends.
 */
#include "game/city/empire/ActionCount.h"

#include "game/city/City.h"
#include "platform/app/ServerTime.h"

#include <cmath>

namespace veldrane {

namespace {

double wholeNow() {
    return std::floor(serverTime());
}

} // namespace

double ActionCount::getLimit() const {
    const Value limit = field("limit"_k);
    if (limit == "unlimited")
        return kUnlimited;
    if (const std::optional<double> fixed = limit.optionalNumber())
        return *fixed;
    const Ref<City> city = City::current();
    return city ? city->getBonusValue(limit.view()) : 0;
}

double ActionCount::getElapsedTime() const {
    if (duration() <= 0)
        return 0;
    const double sinceStart = wholeNow() - number("start_time"_k);
    // With a start of 100, a duration of 60 and the time 250, this gives 150 - 2 * 60 = 30.
    return sinceStart - std::floor(sinceStart / duration()) * duration();
}

bool ActionCount::isInCurrentDuration(double time) const {
    return duration() <= 0 || time >= wholeNow() - getElapsedTime();
}

Ref<EmpireActionCount> EmpireActionCount::GetByActionUID(std::string_view uid) {
    const ActionCount* action = ActionCount::GetByUID(uid);
    return action ? Get(action->id()) : nullptr;
}

const ActionCount* EmpireActionCount::getActionCount() const {
    return ActionCount::Get(integer("action_count_id"_k, keyInteger(0)));
}

double EmpireActionCount::getLimit() const {
    const ActionCount* action = getActionCount();
    return action ? action->getLimit() : 0;
}

bool EmpireActionCount::canUse(int amount) const {
    // The unlimited mark is -1, which would leave a negative number of actions, so it is compared
    // on its own. A cooldown blocks either way.
    return (getLimit() == ActionCount::kUnlimited || getNumberOfActionsLeft() >= amount) && !isOnCooldown();
}

double EmpireActionCount::getRemainingCooldown() const {
    return actedInThisDuration() ? std::max(0.0, last_action_time() + getActionCount()->cooldown() - wholeNow()) : 0;
}

bool EmpireActionCount::actedInThisDuration() const {
    const ActionCount* action = getActionCount();
    return action && action->isInCurrentDuration(last_action_time());
}

} // namespace veldrane
