#include "game/alliance/AllianceUtils.h"

#include "game/city/empire/SyncedUserVip.h"
#include "game/rules/bonuses/BonusModel.h"

namespace veldrane::AllianceUtils {

bool canVipHelp() {
    return SyncedUserVip::isActive() && BonusModel::ValueIn(EmpireBonus::Get(), "alliance_auto_help") > 0;
}

} // namespace veldrane::AllianceUtils
