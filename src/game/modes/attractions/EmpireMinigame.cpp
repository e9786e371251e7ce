#include "game/modes/attractions/EmpireMinigame.h"

#include "framework/data/SheetConstants.h"
#include "game/modes/attractions/EmpireMinigameVariant.h"
#include "platform/app/ServerTime.h"

namespace veldrane {

namespace {

/// Read anew each time, so that a refreshed sheet counts at once.
double cooldown() {
    return SheetConstants::GetNumber("MISC", "MINIGAME_RESET_SECONDS", 86400);
}

} // namespace

void EmpireMinigame::init() {
    setCurrent(this);
}

bool EmpireMinigame::canPlay() {
    return getRemainingTime() <= 0 && EmpireMinigameVariant::checkBattleStatus();
}

double EmpireMinigame::getRemainingTime() {
    const Ref<EmpireMinigame> record = current();
    if (!record)
        return 0;
    return cooldown() - (serverTime() - record->last_played_time());
}

} // namespace veldrane
