#include "game/social/mail/MailController.h"

#include "base/Log.h"
#include "game/app/flow/ResumeController.h"
#include "game/city/Empire.h"
#include "game/social/mail/QELMail.h"

namespace veldrane {

void MailController::init() {
    // The mail database is named after the empire; a game that started without one has no mail.
    if (Empire::current())
        QELMail::resetMail(false);
    else
        log::warning("Without an empire record the mail stays closed");
    _resume = ResumeController::GetInstance().registerFor(ResumeController::kForegroundNotif,
                                                          [] { QELMail::dirtyMailboxes(); });
}

} // namespace veldrane
