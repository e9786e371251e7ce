#pragma once

#include "base/FunctionRef.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane {

/// A programming error that aborts the running callback and nothing else. Expected failures are returned instead.
class ScriptError : public std::runtime_error {
public:
    explicit ScriptError(const std::string& message);
    explicit ScriptError(const char* message);

    /// The return addresses of the calls that led to the error, from the function that made it outwards: kept only
    /// while a `RaiseSites` lives, and otherwise empty.
    const std::vector<void*>& raisedAt() const;

private:
    std::shared_ptr<const std::vector<void*>> _raisedAt;
};

/// While one lives, each ScriptError that is made keeps the calls that led to it, so that a traceback can start where
/// the error was raised rather than where it was caught.
class RaiseSites {
public:
    RaiseSites();
    ~RaiseSites();
    RaiseSites(const RaiseSites&) = delete;
    RaiseSites& operator=(const RaiseSites&) = delete;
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
