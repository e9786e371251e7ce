/*
 * Hooks the chests, subscriptions and treasury into the client in one pass: record types first,
 * then controllers and chest data, then the HUD pieces, and last the screens. It keeps no state of
 * its own. The HUD gets callbacks that capture nothing and look up the hotkey anew at each call.
 */
#include "game/store/chests/Register.h"

#include "framework/core/controllers/BaseController.h"
#include "game/hud/HudPieces.h"
#include "game/store/chests/EmpireSpenderChest.h"
#include "game/store/chests/EmpireSubscription.h"
#include "game/store/chests/ItemSubscription.h"
#include "game/store/chests/MultiplierChest.h"
#include "game/store/chests/SpenderChestData.h"
#include "game/store/chests/SpenderRewardHotkey.h"
#include "game/store/chests/SpenderStreak.h"
#include "game/store/chests/SubscriptionController.h"
#include "game/store/chests/SubscriptionViewController.h"
#include "game/store/chests/screens/DailyLoginScreens.h"
#include "game/store/chests/screens/SpenderScreens.h"
#include "game/store/chests/screens/TreasuryScreens.h"

namespace veldrane::ChestsFeature {

void Register() {
    // Types derived from `SyncedRecord` go in this group, those derived from `StaticRecord` in the
    // next.
    ChestSpenderSchedule::_subclass();
    EmpireSpenderChest::_subclass();
    EmpireSpenderDynamic::_subclass();
    EmpireSpenderStreak::_subclass();
    SpenderStreak::_subclass();
    MultiplierChest::_subclass();
    EmpireSubscription::_subclass();
    EmpireNpuSubscriptionGift::_subclass();
    ItemSubscriptionSubscriber::_subclass();

    SubscriptionReward::Subclass();
    SubscriptionRewardInfo::Subclass();
    SubscriptionFeature::Subclass();
    ItemSubscription::Subclass();
    ItemSubscriptionRewardMessagePreset::Subclass();

    Controllers::Register<SubscriptionController, SubscriptionViewController>();
    SpenderChestData::Load();
    MultiplierChestHelper::Follow();
    HudPieces::AddToggle(HudPiece::GameEventButtons, MultiplierChestHelper::ShowIcons,
                         MultiplierChestHelper::HideIcons);
    // Passes on only the scene's permission; the hotkey keeps its own wish apart, so switching the
    // piece on need not show the icon.
    HudPieces::AddToggle(
        HudPiece::SpenderReward, [] { SpenderRewardHotkey::getInstance().setTopLevelVisibility(true); },
        [] { SpenderRewardHotkey::getInstance().setTopLevelVisibility(false); });
    // `Existing()` may give null, so a missing hotkey yields an empty Ref, as a hidden one does.
    HudPieces::AddShownDocument([] {
        const SpenderRewardHotkey* key = SpenderRewardHotkey::Existing();
        return key && key->isShown() ? key->document() : Ref<rml::Document>();
    });
    SpenderScreens::Register();
    TreasuryScreens::Register();
    DailyLoginScreens::Register();
}

} // namespace veldrane::ChestsFeature
