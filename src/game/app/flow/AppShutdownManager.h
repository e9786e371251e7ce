#pragma once

#include "base/Value.h"

/// Ends the running game: back to the start-up screen, or out of the application.
namespace veldrane::AppShutdownManager {

/// Leaves the game. With `restart`, the client starts again in place from the start-up screen and logs in anew;
/// without, the application ends.
void log_out(bool restart);
/// Starts the client again in place, carrying the restart data. It may stand as a request's success callback.
void restart_app(const Value& ignored = {});

} // namespace veldrane::AppShutdownManager
