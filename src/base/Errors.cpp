/*
 * Records where script errors are raised and carries errors and warnings to their listeners, or to
 * the log when there are none. `protect` is the boundary: it turns a thrown std::exception into a
 * report and lets its caller go on. The listeners themselves run inside `protect`, so a flag for
 * each kind of message keeps a failing listener from being called again from its own failure.
 */
#include "base/Errors.h"

#include "base/Log.h"
#include "base/ScopeExit.h"
#include "base/ScriptErrors.h"
#include "base/StackTrace.h"

namespace veldrane {

namespace {

/// How many RaiseSites live on this thread.
thread_local int raiseSitesWanted = 0;

const std::vector<void*>& noSites() {
    static const std::vector<void*> none;
    return none;
}

} // namespace

// Must stay out of line: inlined, `__builtin_return_address(0)` would give the return address of
// the function that makes the error, not one inside it.
[[gnu::noinline]] ScriptError::ScriptError(const std::string& message) : std::runtime_error(message) {
    if (raiseSitesWanted > 0)
        _raisedAt = std::make_shared<const std::vector<void*>>(stackAddressesFrom(__builtin_return_address(0)));
}

[[gnu::noinline]] ScriptError::ScriptError(const char* message) : std::runtime_error(message) {
    if (raiseSitesWanted > 0)
        _raisedAt = std::make_shared<const std::vector<void*>>(stackAddressesFrom(__builtin_return_address(0)));
}

const std::vector<void*>& ScriptError::raisedAt() const {
    return _raisedAt ? *_raisedAt : noSites();
}

RaiseSites::RaiseSites() {
    ++raiseSitesWanted;
}

RaiseSites::~RaiseSites() {
    --raiseSitesWanted;
}

void ScriptErrors::report(std::string_view message) {
    // When a listener throws, `protect` comes back here through reportScriptError while
    // `_reporting` is still set, so that second error goes to the log.
    if (_reporting || onError.empty()) {
        log::critical("Script error: %s", message);
        return;
    }
    _reporting = true;
    const ScopeExit done([this] { _reporting = false; });
    protect([&] { onError(message); });
}

void ScriptErrors::warn(std::string_view message) {
    // The flag is separate from `_reporting`, so an error thrown by a warning listener can still
    // reach the error listeners.
    if (_warning || onWarning.empty()) {
        log::warning("%s", message);
        return;
    }
    _warning = true;
    const ScopeExit done([this] { _warning = false; });
    protect([&] { onWarning(message); });
}

void reportScriptWarning(std::string_view message) {
    const std::string report = std::string(message) + "\n=== Backtrace: ===\n" + stackTrace();
    if (ScriptErrors* errors = ScriptErrors::Existing())
        errors->warn(report);
    else
        log::warning("%s", report);
}

void reportScriptError(std::string_view message) {
    if (ScriptErrors* errors = ScriptErrors::Existing())
        errors->report(message);
    else
        log::critical("Script error: %s", message);
}

bool protect(FunctionRef<void()> callback) {
    // Not catch (...): the exception that unwinds a dropped fiber has to pass.
    std::string message;
    try {
        callback();
        return true;
    } catch (const std::exception& error) {
        message = error.what();
    }
    // Reported after the handler has ended, so that listeners run with the caught exception
    // already gone.
    reportScriptError(message);
    return false;
}

} // namespace veldrane
