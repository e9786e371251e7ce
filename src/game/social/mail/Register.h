#pragma once

namespace veldrane::MailFeature {

void Register();

} // namespace veldrane::MailFeature
