/*
 * Carries an e-mail account from its registration to the confirmed credential and the screens that
 * follow. An accepted registration only sets `credentialState` to unconfirmed; from then on each
 * of the two observers set up in `init` can make the manager ask the server whether the address
 * has been confirmed. A positive answer stores the credential, ends the asking and leads to
 * `showConfirmation`, which waits while the tutorial leads. `loadAccount` stands apart from this
 * path and picks its screen by the cached credential.
 */
#include "game/app/accounts/QDAccountManager.h"

#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/net/NetSession.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/scene/navigation/UINavScene.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "framework/ui/widgets/Popup.h"
#include "game/app/PlayerContext.h"
#include "game/app/flow/ResumeController.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ZRNotificationCenter.h"

namespace veldrane {
namespace {

/// The popups of the registration, which a confirmation closes.
constexpr std::string_view kAccountPopups[] = {"qd_email.rml", "qd_login.rml", "qd_email_validate.rml", "msg_popup.rml",
                                               "v_qd_free_gold.rml"};

} // namespace

void QDAccountManager::init() {
    // The player confirms the address outside the game, so a return to it is the moment to ask again. A return with a
    // session fetches the records anew first, and no popup opens until they are in: the answer would come too soon.
    ZRNotificationCenter& center = ZRNotificationCenter::GetInstance();
    _foreground = center.addObserver(platform::notifications::kApplicationForeground, guard([this] {
                                         // With a session this observer does nothing, and the one
                                         // for the completed sync asks instead, so one return to
                                         // the game does not ask through both.
                                         if (!NetSession::IsLoggedIn())
                                             askAgain();
                                     }));
    _resumed = center.addObserver(ResumeController::kSyncCompleteNotif, guard([this] { askAgain(); }));
}

void QDAccountManager::askAgain() {
    // The state is the only switch for asking. A negative answer leaves it unconfirmed, so the
    // next return asks again; a positive one moves it on, and later returns send nothing.
    if (credentialState == STATE_UNCONFIRMED)
        confirmEmailRegistration(guard([this](const auto& credential) { onConfirmEmailRegistration(credential); }));
}

void QDAccountManager::registerWithEmail(const std::string& email_address, const std::string& password,
                                         RegisterCallback callback) {
    NetController::GetInstance().netRequest(
        {.controller = "qelqdaccount",
         .action = "register_with_email",
         .params = {{"email_address", email_address}, {"password", password}},
         .callback = guard([this, email_address, callback = std::move(callback)](const Value& reply) {
             // The reply comes after this method has returned, so the lambda holds its own copies
             // of the address and the callback.
             onRegisterWithEmail(email_address, reply, callback);
         })});
}

void QDAccountManager::onRegisterWithEmail(const std::string& email_address, const Value& reply,
                                           const RegisterCallback& callback) {
    // Only the text "failed" counts as a refusal; any other reply is taken as accepted. A refusal
    // leaves `credentialState` as it was, so a registration that was already waiting goes on
    // waiting.
    if (reply == "failed") {
        if (callback)
            callback(std::nullopt);
        return;
    }
    // Set before the callback runs, so that code called from there already finds the registration
    // waiting.
    credentialState = STATE_UNCONFIRMED;
    if (callback)
        callback(email_address);
}

void QDAccountManager::confirmEmailRegistration(ConfirmCallback callback) {
    NetController::GetInstance().netRequest(
        {.controller = "qdaccount",
         .action = "is_email_confirmed",
         .callback =
             [callback = std::move(callback)](const Value& reply) {
                 // This lambda uses no member of the manager. A callback that does must bring its
                 // own guard, as the one from `askAgain` does.
                 if (!callback)
                     return;
                 // A reply that is not a table means that the address is not confirmed yet, and
                 // the callback then gets `std::nullopt`.
                 const Value record = reply.isTable() ? Value(reply) : Value();
                 callback(record ? platform::Credential::FromValue({{"ctype", "email"},
                                                                    {"token", record["token"_k]},
                                                                    {"email_address", record["email_address"_k]}})
                                 : std::nullopt);
             },
         ._noqueue = true});
}

void QDAccountManager::onConfirmEmailRegistration(const std::optional<platform::Credential>& credential) {
    // Not confirmed yet: nothing is stored or shown, and the state stays as it is.
    if (!credential)
        return;
    // Must be read before the save below, because it asks whether an account was active before
    // this credential came in.
    const bool firstRegistration = !isAccountActive();
    saveEmailCredential(credential->emailAddress, credential->token);
    credentialState = STATE_CONFIRMED;
    showConfirmation(firstRegistration, credential->emailAddress);
}

void QDAccountManager::showConfirmation(bool firstRegistration, const std::string& email_address) {
    // Only the message waits for the tutorial; the credential is already saved by now. The
    // observer calls this same method with the values of the first call, so `firstRegistration`
    // still describes the moment before the save.
    if (PlayerContext::tutorialLeads()) {
        _tutorialEnded = ZRNotificationCenter::GetInstance().addObserver(
            PlayerContext::kTutorialEndedNotification,
            guard([this, firstRegistration, email_address] { showConfirmation(firstRegistration, email_address); }));
        return;
    }
    _tutorialEnded.disconnect();
    for (const std::string_view popup : kAccountPopups)
        Popup::Close(popup);
    if (const Ref<UINavScene> navigation = UINavScene::GetInstance()) {
        navigation->popToRootDocument();
        navigation->popDocument();
    }
    // A first registration leads to the rewards popup, while a player who already had an account
    // is only told that the address has changed.
    if (firstRegistration) {
        Popup::LoadModal("qd_rewards_popup.rml");
        return;
    }
    CommonPopups::Message({.title = localize("popup_title_notice"),
                           .description = localize("qdaccount_update_email_confirmed_desc", {{"email", email_address}}),
                           .buttons = {{.text = "btn_ok"}},
                           .nolocalize = true});
}

void QDAccountManager::loadAccount() {
    if (const auto credential = getCachedCredential()) {
        // The page shows the address; the token stays out of its data.
        Value record = credentialToTable(credential);
        record.set("token"_k, {});
        PageView::Push("qdaccount_title", "qd_loggedin", record);
        return;
    }
    PageView::LoadModal("qd_free_gold");
}

Value QDAccountManager::credentialToTable(const std::optional<platform::Credential>& credential) {
    return credential ? credential->toValue() : Value();
}

} // namespace veldrane
