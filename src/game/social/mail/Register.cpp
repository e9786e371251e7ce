#include "game/social/mail/Register.h"

#include "game/social/mail/MailController.h"
#include "game/social/mail/screens/MailScreens.h"

namespace veldrane::MailFeature {

void Register() {
    Controllers::Register<MailController>();
    MailScreens::Register();
}

} // namespace veldrane::MailFeature
