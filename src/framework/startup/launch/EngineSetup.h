#pragma once

/// The steps that hand the configuration to the platform at launch.
namespace veldrane::EngineSetup {

/// Runs before the launch options are read, so they cannot reach these settings.
void applyEarlySettings();

void setDirectories();
void setUpNetwork();
void setUpDevice();
void startCrashHandler();
void setUpInterface();

} // namespace veldrane::EngineSetup
