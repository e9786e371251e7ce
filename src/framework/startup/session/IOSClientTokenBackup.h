#pragma once

#include <string>

/// Carries the client token of an iOS device across a change of the application's identity, which empties its secure
/// store. A build of the backup phase writes the token to a file, and a later build reads it back.
namespace veldrane::IOSClientTokenBackup {

inline constexpr bool kIsInBackupPhase = true;

/// Empty in the backup phase, on other devices and without a backup.
std::string Get(bool inBackupPhase = kIsInBackupPhase);
/// Writes the backup or, after that phase, removes it once the secure store has a token again.
void Update(bool inBackupPhase = kIsInBackupPhase);

} // namespace veldrane::IOSClientTokenBackup
