#pragma once

#include "framework/data/StaticData.h"
#include "framework/data/SyncedData.h"

namespace veldrane {

/// An action that may be done only so often in each of a row of time windows. With a duration of 0 there is one
/// window, which never ends.
class ActionCount final : public StaticRecord<ActionCount> {
public:
    static constexpr double kUnlimited = -1;

    double duration() const { return number("duration"_k); }
    double cooldown() const { return number("cooldown"_k); }
    double getLimit() const;
    /// Of the current window, in whole seconds.
    double getElapsedTime() const;
    double getRemainingDuration() const { return duration() - getElapsedTime(); }
    bool isInCurrentDuration(double time) const;
};

/// The player's counter of such an action, keyed by its id. No counter means that it has never been done; one
/// without a definition allows nothing.
class EmpireActionCount final : public SyncedRecord<EmpireActionCount> {
public:
    static Ref<EmpireActionCount> GetByActionUID(std::string_view uid);

    /// In the window of the last action, which may be over.
    int actions_done() const { return integer("actions_done"_k); }
    double last_action_time() const { return number("last_action_time"_k); }
    const ActionCount* getActionCount() const;
    double getLimit() const;
    bool canUse(int amount = 1) const;
    double getNumberOfActionsLeft() const { return getLimit() - getActionsDoneInThisDuration(); }
    int getActionsDoneInThisDuration() const { return actedInThisDuration() ? actions_done() : 0; }
    double getRemainingCooldown() const;
    bool isOnCooldown() const { return getRemainingCooldown() > 0; }

private:
    bool actedInThisDuration() const;
};

} // namespace veldrane
