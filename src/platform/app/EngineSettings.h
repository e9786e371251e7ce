#pragma once

#include "base/Runtime.h"

#include <string>

namespace veldrane::platform {

/// Settings of tools that other builds of the engine have. This one only keeps them.
struct EngineSettings final : Singleton<EngineSettings> {
    std::string assetTrackerServer;
    bool remoteDebugger = false;
    bool eventTracker = false;
    std::string developerAlertLevel;
    bool scriptAllocator = false;
};

} // namespace veldrane::platform
