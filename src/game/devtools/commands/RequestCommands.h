#pragma once

#include "game/devtools/commands/DebugCommandHelper.h"

#include <initializer_list>

namespace veldrane::DebugCommandHelper {

/// How a typed argument travels.
enum class ArgKind {
    /// As it was typed.
    Text,
    /// Read as a whole number.
    Whole,
    /// Read as a real number.
    Real,
};

/// One named parameter of a debug request: the argument of that place (counted from 1), or the fallback when none was
/// typed; place 0 takes the fallback always. An absent result is left out.
struct RequestParam {
    std::string key;
    int place = 0;
    ArgKind kind = ArgKind::Text;
    Value fallback = {};
};

struct RequestSpec {
    std::string controller;
    std::string action;
    std::vector<RequestParam> params = {};
    /// Held in the request queue, behind the busy indicator; most debug requests go past it.
    bool queued = false;
    bool silent = false;
    /// Writes the server's answer to the information log.
    bool logAnswer = false;
};

/// The parameters of a request as the command typed them.
Value RequestParams(const std::vector<RequestParam>& params, const CommandNotification& command);
/// A handler that sends that request.
DebugCommand::Handler SendRequest(RequestSpec spec);

/// The commands that only send one debug request.
void AddRequestHandlers(HandlerTable& handlers);

} // namespace veldrane::DebugCommandHelper
