/*
 * Settles the theme's name on the first Get() and keeps it in the runtime until SetTheme replaces
 * or clears it.
 */
#include "framework/engine/ActiveTheme.h"

#include "base/Log.h"
#include "framework/engine/ZRConfig.h"
#include "framework/settings/GameSettings.h"

namespace veldrane::ActiveTheme {
namespace {

struct State {
    std::optional<std::string> name;
};

} // namespace

std::string Get() {
    std::optional<std::string>& name = Runtime::get<State>().name;
    if (!name) {
        // The option counts only while debug_commands is on; if it is empty, the build's theme is
        // used.
        const std::string custom =
            ZRConfig::isOn("debug_commands") ? GameSettings::GetOption("custom_ui_theme").text() : "";
        name = custom.empty() ? Theme : custom;
        log::info("Active theme is %s", *name);
    }
    return *name;
}

void SetTheme(std::optional<std::string> name) {
    Runtime::get<State>().name = std::move(name);
}

} // namespace veldrane::ActiveTheme
