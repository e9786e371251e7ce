#pragma once

#include "framework/data/SyncedData.h"

namespace veldrane {

/// When the player last played the minigame, which may be played once per cooldown.
class EmpireMinigame final : public SyncedRecord<EmpireMinigame> {
public:
    /// In server seconds.
    double last_played_time() const { return number("last_played_time"_k); }

    /// The cooldown has passed and the deployment lets the player play.
    static bool canPlay();
    /// Seconds until the next play: 0 for a player who never played, negative once the cooldown has passed.
    static double getRemainingTime();

private:
    void init() override;
};

} // namespace veldrane
