#pragma once

#include "base/FunctionRef.h"

#include <stdexcept>
#include <string_view>

namespace veldrane {

/// A programming error that aborts the running callback and nothing else. Expected failures are returned instead.
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Hands a message to the listeners of ScriptErrors, or logs it as critical when there are none.
void reportScriptError(std::string_view message);

/// For code that used a call wrongly where the call can go on without it. The message is followed by the marker
/// "=== Backtrace: ===" and the calls that led here. It goes to the listeners of ScriptErrors, or to the log as a
/// warning when there are none.
void reportScriptWarning(std::string_view message);

/// Runs a callback and reports what it throws. Returns whether it ran to its end.
bool protect(FunctionRef<void()> callback);

} // namespace veldrane
