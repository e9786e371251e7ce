#pragma once

#include "base/Runtime.h"

#include <string_view>

namespace veldrane {

/// What the core library tells the crash reporter and the action log, which plug themselves in at start.
class DiagnosticsHooks : public Singleton<DiagnosticsHooks> {
public:
    virtual ~DiagnosticsHooks() = default;

    /// Called twice for each turn of a task, so it has to be cheap.
    virtual void setCrashData(std::string_view /*key*/, std::string_view /*value*/) {}
    /// Adds a script error to the log of the player's actions.
    virtual void recordScriptError(std::string_view /*text*/) {}
};

} // namespace veldrane
