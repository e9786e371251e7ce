/*
 * Ends the running client by one of two calls: `AppRestartSerializeClassData::Restart` when it
 * should start again, the application's own `exit` otherwise.
 */
#include "game/app/flow/AppShutdownManager.h"

#include "base/Log.h"
#include "game/app/AppRestartData.h"
#include "platform/app/Application.h"

namespace veldrane::AppShutdownManager {

void log_out(bool restart) {
    log::info("Logging out of the game%s", restart ? ", to start again" : "");
    if (restart)
        return restart_app();
    platform::Application::GetInstance().exit();
}

void restart_app(const Value&) {
    AppRestartSerializeClassData::Restart();
}

} // namespace veldrane::AppShutdownManager
