#include "game/devtools/commands/DebugCommand.h"

#include "base/Errors.h"
#include "base/Log.h"
#include "base/Runtime.h"
#include "framework/engine/ZRConfig.h"
#include "platform/app/Application.h"
#include "platform/devtools/DebugCommandMatcher.h"

#include <map>

namespace veldrane {

std::optional<std::string> CommandNotification::text(int place) const {
    return values[key(place)].optionalText();
}

std::optional<int> CommandNotification::integer(int place) const {
    return values[key(place)].optionalInteger();
}

std::optional<double> CommandNotification::number(int place) const {
    return values[key(place)].optionalNumber();
}

namespace DebugCommand {

namespace {

struct Registry final : Singleton<Registry> {
    std::map<std::string, Handler, std::less<>> handlers;
    Value menu = Value::map();
    Connection typed;
    std::optional<std::string> lastRun;
};

platform::DebugCommandMatcher& matcher() {
    return platform::DebugCommandMatcher::GetInstance();
}

std::string_view kindName(Value::Kind kind) {
    constexpr std::string_view kNames[] = {"nil", "boolean", "number", "string", "table", "function", "userdata"};
    return kNames[static_cast<std::size_t>(kind)];
}

std::string firstWord(std::string_view text) {
    return std::string(text.substr(0, text.find(' ')));
}

/// A text gets its slash; a table is prepared entry by entry. Anything else is dropped.
Value prepareMenuValue(const Value& command) {
    if (command.isText()) {
        if (!IsRegistered(firstWord(command.view())))
            log::warning("GUI DebugCommand '%s' references undefined command", command);
        return "/" + command.text();
    }
    if (command.isTable()) {
        Value prepared = Value::map();
        for (const auto& [name, entry] : command.fields())
            if (Value value = prepareMenuValue(entry); value.isPresent())
                prepared.set(name, value);
        return prepared;
    }
    log::warning("Slash Command is unhandled type: %s", kindName(command.kind()));
    return {};
}

CommandNotification notificationOf(const platform::DebugCommandMatcher::Match& match) {
    CommandNotification notification{.name = match.name};
    for (std::size_t group = 0; group < match.captures.size(); ++group) {
        const std::optional<std::string>& capture = match.captures[group];
        if (capture && !capture->empty())
            notification.values.set(CommandNotification::key(static_cast<int>(group) + 1), *capture);
    }
    return notification;
}

void handleCommand(const CommandNotification& notification) {
    const Registry& registry = Registry::GetInstance();
    const auto found = registry.handlers.find(notification.name);
    if (!IsEnabled() || found == registry.handlers.end() || !found->second) {
        log::warning("encountered debug command '%s' %s but no handler available", notification.name,
                     log::pformat(notification.values));
        return;
    }
    // A copy, since the handler may register commands of its own.
    const Handler handler = found->second;
    protect([&] { handler(notification); });
}

} // namespace

bool IsEnabled() {
    return ZRConfig::isOn("debug_commands"_k);
}

void InitDebugCommands() {
    if (!IsEnabled())
        return;
    Registry::GetInstance().typed = platform::Application::GetInstance().invokeDebugCommand.connect(
        [](const std::string& text) { ProcessText(text); });
}

void RegisterCommand(const std::string& name, const std::string& form, Handler handler) {
    if (!IsEnabled())
        return;
    Registry& registry = Registry::GetInstance();
    if (registry.handlers.contains(name)) {
        log::error("DebugCommand '%s' already defined! Ignoring", name);
        return;
    }
    registry.handlers.emplace(name, std::move(handler));
    matcher().add(name, "^/" + form + "$");
}

void AddGuiCommand(const std::string& displayName, const Value& command) {
    if (!IsEnabled())
        return;
    if (Value prepared = prepareMenuValue(command); prepared.isPresent())
        Registry::GetInstance().menu.set(displayName, prepared);
}

const Value& GetGuiCommands() {
    return Registry::GetInstance().menu;
}

std::optional<std::string> ProcessText(const std::string& text) {
    std::optional<std::string>& lastRun = Registry::GetInstance().lastRun;
    lastRun.reset();
    if (!IsEnabled())
        return std::nullopt;
    const std::optional<platform::DebugCommandMatcher::Match> match = matcher().match(text);
    if (!match)
        return std::nullopt;
    lastRun = match->name;
    handleCommand(notificationOf(*match));
    return match->name;
}

const std::optional<std::string>& LastRun() {
    return Registry::GetInstance().lastRun;
}

bool IsRegistered(const std::string& name) {
    return Registry::GetInstance().handlers.contains(name);
}

std::size_t CommandCount() {
    return Registry::GetInstance().handlers.size();
}

void Clear() {
    Registry& registry = Registry::GetInstance();
    for (const auto& [name, handler] : registry.handlers)
        matcher().remove(name);
    registry.handlers.clear();
    registry.menu = Value::map();
}

} // namespace DebugCommand

} // namespace veldrane
