#pragma once

#include "sandbox/game/Rules.h"

/// The notices that tell a player what the kingdom did to the account (a city moved, a kingdom left). Each is pushed
/// as it happens; one that no session signed for is listed among the missed notices of the next login.
namespace veldrane::sandbox::EmpireNotices {

/// The notice kinds, in the server's numbers.
inline constexpr int kKickedOutFromTimeOut = 2;
inline constexpr int kRelocatedFromWallZeroHealth = 7;

void send(Call& call, int reason);

} // namespace veldrane::sandbox::EmpireNotices
