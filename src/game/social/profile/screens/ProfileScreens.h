#pragma once

/// The player's own profile and another player's, with their statistics.
namespace veldrane::ProfileScreens {
void Register();
}
