#include "game/store/chests/Register.h"

#include "framework/core/controllers/BaseController.h"
#include "game/store/chests/EmpireSpenderChest.h"
#include "game/store/chests/EmpireSubscription.h"
#include "game/store/chests/MultiplierChest.h"
#include "game/store/chests/SpenderChestData.h"
#include "game/store/chests/SpenderStreak.h"
#include "game/store/chests/SubscriptionController.h"
#include "game/store/chests/SubscriptionViewController.h"
#include "game/store/chests/screens/SpenderScreens.h"
#include "game/store/chests/screens/TreasuryScreens.h"

namespace veldrane::ChestsFeature {

void Register() {
    ChestSpenderSchedule::_subclass();
    EmpireSpenderChest::_subclass();
    EmpireSpenderDynamic::_subclass();
    EmpireSpenderStreak::_subclass();
    SpenderStreak::_subclass();
    MultiplierChest::_subclass();
    EmpireSubscription::_subclass();
    EmpireNpuSubscriptionGift::_subclass();

    SubscriptionReward::Subclass();
    SubscriptionRewardInfo::Subclass();
    SubscriptionFeature::Subclass();

    Controllers::Register<SubscriptionController, SubscriptionViewController>();
    SpenderChestData::Load();
    SpenderScreens::Register();
    TreasuryScreens::Register();
}

} // namespace veldrane::ChestsFeature
