#pragma once

#include "framework/data/StaticData.h"
#include "framework/data/SyncedData.h"

#include <optional>

namespace veldrane {

/// A run of daily rewards; `steps` in order, each with its `rewards`.
class LoginStreak final : public StaticRecord<LoginStreak> {
public:
    std::string rml_template() const { return text("rml_template"_k); }
    std::vector<Fields> steps() const { return rows("steps"_k); }
    int priority() const { return integer("priority"_k); }
};

/// One of the player's login streaks. `streak_step` is the step that is due, from 1; `claimed` says that it has been
/// taken, and `next_ts` when the next one comes.
class UserLoginStreak final : public SyncedRecord<UserLoginStreak> {
public:
    std::string streak_uid() const { return text("streak_uid"_k); }
    const LoginStreak* streak() const { return LoginStreak::GetByUID(streak_uid()); }
    int streak_step() const { return integer("streak_step"_k); }
    bool isClaimed() const { return integer("claimed"_k) == 1; }
    double next_ts() const { return number("next_ts"_k); }
    /// The step's rewards; empty past the last step.
    CountMap stepRewards(int step) const;

    /// Only on the client, until the server's next word on the streak.
    void markClaim();
    /// Keeps the streak out of the popup for the session.
    void markClaimFailed();
    bool claimFailed() const { return _claimFailed; }

    struct Pick {
        Ref<UserLoginStreak> shown;
        std::vector<Ref<UserLoginStreak>> streaks;
        bool needsRefresh = false;
    };
    /// The unclaimed streak of the highest priority (lowest number). A refresh is needed without any streak, and, with
    /// `checkNextDay`, when a claimed streak's next day has come.
    static Pick GetHighestPriorityUnClaimed(bool checkNextDay = false);
    static std::vector<Ref<UserLoginStreak>> GetAllByPriority();

private:
    bool _update(const Delta& what) override;

    bool _claimFailed = false;
};

} // namespace veldrane
