#pragma once

#include "base/Value.h"

/// The server's notices that the player has been moved. Those that open a popup wait for the end of a tutorial.
namespace veldrane::EventReceipt {

inline constexpr int kEventKickedOutFromWonder = 1;
inline constexpr int kEventKickedOutFromTimeOut = 2;
inline constexpr int kEventKickedOutFromBuff = 4;
inline constexpr int kEventKickedOutFromDefeat = 5;
inline constexpr int kEventRelocatedFromWallZeroHealth = 7;

/// Signs for a notice that has just arrived, and shows it.
void receive(const Value& notice);
/// Queues the notices that the login answer lists as missed.
void login_callback(const Value& response);

void showKickedOutFromWonderNotice();
void showKickedOutFromTimeOutNotice();
void showKickedOutFromBuffNotice();
void showKickedOutFromDefeatNotice();

} // namespace veldrane::EventReceipt
