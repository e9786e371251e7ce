#include "game/social/mail/Register.h"

#include "game/social/mail/MailController.h"

namespace veldrane::MailFeature {

void Register() {
    Controllers::Register<MailController>();
}

} // namespace veldrane::MailFeature
