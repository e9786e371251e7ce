/*
 * Passes a finished message on to the platform's alerts; the formatting overload in the header
 * ends here too.
 */
#include "framework/engine/ZrengineClient.h"

#include "platform/gfx/DeveloperAlerts.h"

namespace veldrane::ZrengineClient {

void AlertInfo(std::string_view category, std::string_view message) {
    gfx::DeveloperAlerts::GetInstance().add(category, message);
}

} // namespace veldrane::ZrengineClient
