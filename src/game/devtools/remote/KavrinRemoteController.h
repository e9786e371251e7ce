#pragma once

#include "base/Value.h"

#include <optional>

namespace veldrane {

/// Lets a test tool steer a development client's navigation over the publish/subscribe service: it pushes and pops
/// documents and switches scenes, and each command is answered on a second channel. Commands are names from a fixed
/// table; the client joins the channel in the client role, and the service hears commands only from the controller
/// role. A document or scene that the client does not have is refused.
namespace KavrinRemoteController {

/// Connects when `enable_kavrin_remote_controller` and every connection key are set; otherwise does nothing.
void startKavrinRemoteController();
bool IsStarted();
/// Carries out one received message and returns the answer that goes back, or none for a message that is no JSON.
std::optional<std::string> HandleMessage(const std::string& text);

} // namespace KavrinRemoteController

} // namespace veldrane
