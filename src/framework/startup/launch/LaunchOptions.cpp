#include "framework/startup/launch/LaunchOptions.h"

#include "base/Json.h"
#include "base/Log.h"
#include "base/Strings.h"
#include "framework/core/format/URLUtils.h"
#include "framework/engine/ZRConfig.h"
#include "framework/startup/StartupHooks.h"
#include "framework/startup/launch/ArgParse.h"
#include "framework/startup/session/ZRUtilities.h"
#include "platform/app/Application.h"
#include "platform/app/ApplicationInfo.h"
#include "platform/app/Process.h"
#include "platform/net/Http.h"
#include "platform/storage/FileManager.h"

#include <algorithm>
#include <cstdlib>

namespace veldrane {

using namespace platform;

namespace {

constexpr std::string_view kOptionFormat = "p:C:c:u:";
constexpr std::string_view kRedacted = "<redacted>";
constexpr std::string_view kNotJson = "Value is not valid json";

Value withoutSecrets(std::string_view key, const Value& value) {
    if (ZRConfig::isSecret(key))
        return kRedacted;
    if (!value.isTable())
        return value;
    Value copy = value.isList() ? Value::list() : Value::map();
    for (const Value& item : value.items())
        copy.push(withoutSecrets({}, item));
    for (const auto& [name, field] : value.fields())
        copy.set(name, withoutSecrets(name, field));
    return copy;
}

std::string loggable(std::string_view key, const Value& value) {
    return json::encode(withoutSecrets(key, value));
}

/// Text that does not parse cannot be redacted in part.
std::string_view loggableText(std::string_view key, std::string_view text) {
    const bool secret = ZRConfig::isSecret(key) || std::ranges::any_of(strings::split(text, "\""), ZRConfig::isSecret);
    return secret ? kRedacted : text;
}

struct Assignment {
    std::string name, text;
};

Assignment splitAssignment(std::string_view assignment) {
    const std::size_t equals = assignment.find('=');
    return {.name = std::string(assignment.substr(0, equals)),
            .text = std::string(equals == assignment.npos ? "" : assignment.substr(equals + 1))};
}

/// An empty text is an absent value.
std::optional<Value> decodeValue(const std::string& text) {
    const std::optional<Value> list = json::decode("[" + text + "]");
    return list ? std::optional<Value>(std::in_place, list->at(0)) : std::nullopt;
}

std::optional<std::string> lastOf(const std::vector<std::string>& values) {
    return values.empty() ? std::nullopt : std::optional(values.back());
}

std::vector<std::string> textsOf(const Value& list) {
    std::vector<std::string> texts;
    for (const Value& item : list.items())
        texts.push_back(item.text());
    return texts;
}

Value decodeQuery(std::string_view query) {
    Value fields = Value::map();
    for (const std::string& piece : strings::split(query, "&", strings::EmptyParts::Skip)) {
        const Assignment encoded = splitAssignment(piece);
        const std::string key = percentDecode(encoded.name);
        const std::string text = percentDecode(encoded.text);
        if (const std::optional<Value> value = decodeValue(text))
            fields.set(key, *value);
        else
            log::error("Error parsing '%s=%s': %s", key, loggableText(key, text), kNotJson);
    }
    return fields;
}

/// Logs why there is nothing.
std::optional<Value> readConfigurationFile(const std::string& path) {
    std::string error;
    const std::optional<std::string> text = files::read(path, &error);
    if (!text) {
        log::error("Failed to read script file %s: %s", path, error);
        return std::nullopt;
    }
    std::optional<Value> content = json::decode(*text, &error);
    if (!content)
        log::error("Failed to load script file %s: %s", path, error);
    return content;
}

void replaceConfiguration(const std::string& path) {
    const std::optional<Value> table = readConfigurationFile(path);
    if (!table)
        return;
    if (!json::isObject(*table))
        return log::error("No ZRConfig global defined in %s", path);
    log::info("Using runtime ZRConfig file %s", path);
    log::info("%s", loggable({}, *table));
    ZRConfig::replace(*table);
}

void updateConfiguration(const std::string& path) {
    const std::optional<Value> table = readConfigurationFile(path);
    if (!table)
        return;
    if (!json::isObject(*table))
        return log::error("No config table returned by module %s", path);
    log::info("Updating ZRConfig with properties from %s", path);
    for (const auto& [key, value] : table->fields()) {
        log::info("Setting ZRConfig.%s = %s", key, loggable(key, value));
        ZRConfig::set(key, value);
    }
}

} // namespace

LaunchOptions parseCliArguments() {
    auto given = ArgParse::parseArgs(Process::Current().arguments, kOptionFormat).options;
    LaunchOptions options{.content_path = given['p'],
                          .replace_zrconfig_file = lastOf(given['C']),
                          .update_zrconfig_file = lastOf(given['c'])};
    for (const std::string& assignment : given['u']) {
        const auto [name, text] = splitAssignment(assignment);
        if (const std::optional<Value> value = decodeValue(text))
            options.zrconfig_properties.push_back({name, *value});
        else
            log::error("Failed to parse property value '%s' for property %s: %s", loggableText(name, text), name,
                       kNotJson);
    }
    return options;
}

std::optional<LaunchOptions> parseUrlArguments(std::string_view link) {
    const URLUtils::ParsedURL url = URLUtils::parseURL(link);
    if (!url.scheme || !url.host) {
        log::error("invalid url %s", loggableText({}, percentDecode(link)));
        return std::nullopt;
    }
    const std::string path = url.path.value_or("");
    if (!(*url.host + (path.starts_with('/') ? "" : "/") + path).ends_with("zrengine/opts"))
        return std::nullopt;

    log::info("Parsing zrengine options from DeepLink URL");
    const std::size_t mark = link.find('?');
    const Value fields = decodeQuery(mark == link.npos ? "" : link.substr(mark + 1));
    LaunchOptions options{.content_path = textsOf(fields["content_path"_k]),
                          .replace_zrconfig_file = fields["replace_zrconfig_file"_k].optionalText(),
                          .update_zrconfig_file = fields["update_zrconfig_file"_k].optionalText(),
                          .supported_platforms = textsOf(fields["supported_platforms"_k])};
    for (const Value& pair : fields["zrconfig_properties"_k].items())
        options.zrconfig_properties.push_back({pair.at(0).text(), pair.at(1)});
    if (const Value check = fields["check_reachability"_k]; check.isPresent())
        options.check_reachability = check.truthy();
    return options;
}

void applyOptions(const LaunchOptions& options) {
    for (const std::string& folder : options.content_path)
        FileManager::GetInstance().addSearchPath(folder);
    if (options.replace_zrconfig_file)
        replaceConfiguration(*options.replace_zrconfig_file);
    if (options.update_zrconfig_file)
        updateConfiguration(*options.update_zrconfig_file);
    for (const auto& [name, value] : options.zrconfig_properties)
        setZRConfigProperty(name, value);
    DeveloperHooks::GetInstance().Configure(options);
}

void setZRConfigProperty(const std::string& name, const Value& value) {
    if (value.isPresent())
        log::info("Setting ZRConfig property %s = %s", name, loggable(name, value));
    else
        log::info("Unsetting ZRConfig property %s", name);
    ZRConfig::set(name, value);
}

void clearAutomationArguments() {
    // The automation service's own settings name no preset: a driver that reached the client before a restart is
    // to reach it after one, as it would with the settings in a configuration file.
    const auto isPreset = [](std::string_view assignment) {
        return assignment.starts_with("automation_") && !assignment.starts_with("automation_service_");
    };
    std::vector<std::string> kept;
    for (const std::string& argument : Process::Current().arguments) {
        const bool detached = isPreset(argument) && !kept.empty() && kept.back() == "-u";
        const bool attached = argument.starts_with("-u") && isPreset(std::string_view(argument).substr(2));
        if (!detached && !attached) {
            kept.push_back(argument);
            continue;
        }
        log::write(log::Level::Info, {"AUTOMATION"}, "Clearing %s from command line args",
                   loggableText(splitAssignment(argument).name, argument));
        if (detached)
            kept.pop_back();
    }
    Process::Current().arguments = std::move(kept);
}

std::optional<std::string> findScriptArgument() {
    for (const std::string& word : ArgParse::parseArgs(Process::Current().arguments, kOptionFormat).positional) {
        if (word != ApplicationInfo::GetInstance().directDeeplinkUrl)
            return word;
    }
    return std::nullopt;
}

void _executeScript(const std::string& path) {
    const std::string file = getBasePathName(path);
    if (file.size() < path.size())
        FileManager::GetInstance().addSearchPath(path.substr(0, path.size() - file.size()));
    try {
        DeveloperHooks::GetInstance().runScript(file.substr(0, file.rfind('.')));
    } catch (const std::exception& error) {
        log::error("Error executing script '%s': %s", path, error.what());
        Application::GetInstance().exit(EXIT_FAILURE);
    }
}

} // namespace veldrane
