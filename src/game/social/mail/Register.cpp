/*
 * Hooks mail into the app through its push destination, its controller and its screens. A mail
 * push resets the mail service before it shows the home page.
 */
#include "game/social/mail/Register.h"

#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "game/app/StartupProgress.h"
#include "game/app/push/PushNotificationHandler.h"
#include "game/social/mail/MailController.h"
#include "game/social/mail/QELMail.h"
#include "game/social/mail/screens/MailScreens.h"

namespace veldrane::MailFeature {

namespace {

bool handleMail(std::string_view, const Value& qd) {
    // Data that cannot be decoded is refused before anything is reset or closed.
    const Value data = PushDestinations::DecodedData(qd, "mail");
    if (!data)
        return false;
    // A missing or non-numeric id falls back to mailbox 1.
    const int mailbox_id = data["mailbox_id"_k].isNumber() ? data["mailbox_id"_k].integer() : 1;
    // The local database is deleted only when the login response reports a switched device.
    QELMail::resetMail(AppStartupManager::getLoginResponse()["switched_device"_k].truthy());
    const UIContext context = SceneManager::GetInstance().getUIContext();
    if (!context->IsDocumentInCache("mail_home.rml"))
        context->LoadDocumentToCache("mail_home.rml");
    closeAllNavDocuments();
    PushDestinations::PushOnNavigationScene("mail_home.rml", {{"mailbox_id", mailbox_id}});
    return true;
}

} // namespace

void Register() {
    PushDestinations::Add("mail", handleMail);
    Controllers::Register<MailController>();
    MailScreens::Register();
}

} // namespace veldrane::MailFeature
