#pragma once

#include "base/Runtime.h"

#include <optional>
#include <string>
#include <string_view>

namespace veldrane {

/// What the lower layers tell the crash reporter and the action log, which plug themselves in at start.
class DiagnosticsHooks : public Singleton<DiagnosticsHooks> {
public:
    virtual ~DiagnosticsHooks() = default;

    /// Called twice for each turn of a task, so it has to be cheap.
    virtual void setCrashData(std::string_view /*key*/, std::string_view /*value*/) {}
    /// Adds an entry to the log of the player's actions.
    virtual void action_log(std::string_view /*text*/) {}
    /// Adds a script error to the log of the player's actions.
    virtual void recordScriptError(std::string_view /*text*/) {}
    /// Adds a request for the game server to the log of the player's actions.
    virtual void recordRequest(std::string_view /*controller*/, std::string_view /*action*/) {}

    /// Memory is tracked for the active scene, and within it for each stacked document.
    virtual void trackScene(std::string_view /*sceneName*/) {}
    virtual void trackDocumentPush(std::string_view /*sceneName*/, std::string_view /*documentName*/) {}
    virtual void trackDocumentPop(std::string_view /*sceneName*/) {}
    /// Tells the health metric of a change of scene or page.
    virtual void reportUIChange(const std::optional<std::string>& /*previous*/, std::string_view /*current*/) {}
    /// Adds a line to the crash log's "UIHistory".
    virtual void addToUIHistory(std::string_view /*message*/) {}
    /// Names the scene or document that the performance metrics are about from now on.
    virtual void setMetricsTag(std::string_view /*tag*/) {}
};

} // namespace veldrane
