/*
 * Registers the app's pages, models, controllers and popups with the framework through one
 * function. `Register` first adds placeholders for the listed pages, then calls the registration
 * entry point of each feature in turn. It keeps no state of its own and has no guard against a
 * second call, so whether repeating it is harmless depends on what it calls.
 */
#include "game/app/Register.h"

#include "framework/core/controllers/BaseController.h"
#include "framework/data/KeyValueSheetModel.h"
#include "framework/ui/documents/Documents.h"
#include "game/app/accounts/AccountScreens.h"
#include "game/app/flow/GameFlowController.h"
#include "game/app/loading/LoadingScreenConfigs.h"
#include "game/app/push/DeeplinkWelcomePopup.h"
#include "game/app/push/PushNotification.h"
#include "game/app/push/PushNotificationHandler.h"
#include "game/app/push/PushNotificationsPage.h"
#include "game/app/screens/FlowPopups.h"
#include "game/app/screens/LikeUsPopup.h"
#include "game/app/storage/SyncedSettings.h"
#include "game/app/utils/GameUtilsScripts.h"

namespace veldrane::AppServices {

namespace {

/// The pages that push notes lead to and the sample content lacks.
constexpr std::string_view kPushPages[] = {
    "mail_home.rml",
    "build_watchtower_upgrade.rml",
};

} // namespace

void Register() {
    // The page name is all that a placeholder needs, so another page takes just one more entry in
    // the list.
    for (const std::string_view page : kPushPages)
        Documents::RegisterPlaceholder(page);
    PushNotification::Subclass();
    // The account forms may read the sheet constants of "QDAccount".
    KeyValueSheetModel::Subclass("QDAccountSheetConstants", "QDAccount");
    SyncedSettings::_subclass();
    DeeplinkWelcomePopup::Register();
    PushNotificationsPage::Register();
    AccountScreens::Register();
    Controllers::Register<PushNotificationHandler>();
    // This type comes from the header in the `flow` folder.
    Controllers::Register<GameFlowController>();
    FlowPopups::Register();
    LikeUsPopup::Register();
    LoadingScreenConfigs::Install();
    GameUtilsScripts::Register();
}

} // namespace veldrane::AppServices
