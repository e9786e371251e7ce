#pragma once

#include "base/Runtime.h"
#include "base/Signal.h"

#include <string_view>

namespace veldrane {

/// Where the application's error handler hears of the errors caught by protect().
class ScriptErrors final : public Singleton<ScriptErrors> {
public:
    Signal<std::string_view> onError;

    void report(std::string_view message);

private:
    bool _reporting = false;
};

} // namespace veldrane
