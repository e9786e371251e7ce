#pragma once

#include "base/Value.h"

namespace veldrane {

/// What a development build can be told at launch, on its command line or in a link.
struct LaunchOptions {
    std::vector<std::string> content_path;
    std::optional<std::string> replace_zrconfig_file;
    std::optional<std::string> update_zrconfig_file;
    /// An absent value removes the key.
    std::vector<Field> zrconfig_properties;
    std::vector<std::string> supported_platforms;
    std::optional<bool> check_reachability;
};

/// Reads -p FOLDER, -C FILE, -c FILE and -u NAME=JSON. Of several files for one letter the last holds.
LaunchOptions parseCliArguments();
/// Nothing unless the link's host and path end in "zrengine/opts".
std::optional<LaunchOptions> parseUrlArguments(std::string_view link);

/// What fails is logged, and the rest is still applied.
void applyOptions(const LaunchOptions& options);
void setZRConfigProperty(const std::string& name, const Value& value);

/// Takes the options that set an automation preset (an `automation_` key other than the automation service's own
/// `automation_service_` settings) off the command line, so that a restart does not apply the preset again.
void clearAutomationArguments();

/// The first word of the command line that is neither an option nor the launch link.
std::optional<std::string> findScriptArgument();
/// Runs the script in place of the game. A failure ends the application.
void _executeScript(const std::string& path);

} // namespace veldrane
