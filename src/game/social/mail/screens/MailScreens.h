#pragma once

/// The mail screen, the message and report pages, compose and its attach page.
namespace veldrane::MailScreens {

void Register();

} // namespace veldrane::MailScreens
