#pragma once

#include "base/Runtime.h"
#include "base/Signal.h"

#include <string_view>

namespace veldrane {

/// Where the application's handlers hear of the errors caught by protect() and of the warnings of
/// reportScriptWarning().
class ScriptErrors final : public Singleton<ScriptErrors> {
public:
    Signal<std::string_view> onError;
    Signal<std::string_view> onWarning;

    void report(std::string_view message);
    void warn(std::string_view message);

private:
    bool _reporting = false;
    bool _warning = false;
};

} // namespace veldrane
