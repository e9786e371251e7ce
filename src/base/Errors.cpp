#include "base/Errors.h"

#include "base/Log.h"
#include "base/ScopeExit.h"
#include "base/ScriptErrors.h"

namespace veldrane {

void ScriptErrors::report(std::string_view message) {
    if (_reporting || onError.empty()) {
        log::critical("Script error: %s", message);
        return;
    }
    _reporting = true;
    const ScopeExit done([this] { _reporting = false; });
    protect([&] { onError(message); });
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
    reportScriptError(message);
    return false;
}

} // namespace veldrane
