#include "game/social/chat/AllianceLoyaltyChatUtils.h"

#include "base/Log.h"
#include "framework/data/GameFeatureCohort.h"
#include "game/alliance/AllianceController.h"
#include "game/city/empire/ActionCount.h"

namespace veldrane::AllianceLoyaltyChatUtils {

namespace {

constexpr double kNoActionTimeTillReset = 100000;

} // namespace

bool CanIncreaseLoyaltyChatStash() {
    if (!GameFeatureCohort::isActive(kFeature) || !AllianceController::GetInstance().hasAlliance())
        return false;
    constexpr std::string_view uid = AllianceController::ALLIANCE_INCREASE_LOYALTY_CHAT_ACTION;
    if (!ActionCount::GetByUID(uid)) {
        log::warning("no action count, missing ActionCount data with uid %s", uid);
        return false;
    }
    const Ref<EmpireActionCount> done = EmpireActionCount::GetByActionUID(uid);
    return !done || done->canUse();
}

double GetTimeTillReset() {
    const ActionCount* action = ActionCount::GetByUID(AllianceController::ALLIANCE_INCREASE_LOYALTY_CHAT_ACTION);
    if (!action) {
        log::warning("Attempting to get time till reset when there is no action");
        return kNoActionTimeTillReset;
    }
    return action->getRemainingDuration();
}

} // namespace veldrane::AllianceLoyaltyChatUtils
